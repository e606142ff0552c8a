/*
 * Tests the updater plugin end to end against real tools: openssl serves files over HTTPS on the
 * loopback address, and minisign signs them. For each test the fixture builds a temporary folder
 * with a certificate, two key pairs, a web folder and an installed program, then points a plugin
 * at the server. Tests write raw HTTP responses into the web folder, publish a manifest naming a
 * file and its signature, and call the plugin's check and install commands through the bridge. A
 * check hands out a resource id that an install must present, so checks come first. The outcome is
 * read from the answer text, the error kind, the recorded channel messages and the program file on
 * disk.
 */
#include "plugins/updater/updater_plugin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "plugins/common/test_call.h"

extern char** environ;

namespace pelmora::plugins::updater {
namespace {

using bridge::Json;
using testing::call;
using testing::shown;
namespace stdfs = std::filesystem;

// A file that does not exist gives an empty string, which lets the server's constructor poll a log
// that may not have been created yet.
std::string read_text(const stdfs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void write_text(const stdfs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Starts a program in `folder` with its output going to `output`.
pid_t start(const std::vector<std::string>& arguments, const stdfs::path& folder, const stdfs::path& output) {
  std::vector<char*> argv;
  // The pointers borrow from `arguments`, which must therefore stay alive and unchanged until the
  // spawn call below has returned.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the child in the order added. The folder change comes first, so a relative
  // `output` would be resolved inside `folder`; callers pass absolute paths.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Appending lets several tool runs share one log, so a failure message shows the earlier output
  // too.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Must follow the open above, so that standard error joins the log and not the standard output
  // inherited from the test.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  // Looks the program up on PATH and returns an error number directly instead of setting errno.
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

// Blocks until the program ends and gives its exit code. -1 covers both a program that could not
// be started and one ended by a signal, so comparing with 0 catches every failure.
int run(const std::vector<std::string>& arguments, const stdfs::path& folder, const stdfs::path& output) {
  const pid_t child = start(arguments, folder, output);
  if (child < 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A loopback HTTPS server (openssl s_server) answering each file of its folder, headers included.
class LoopbackServer {
 public:
  explicit LoopbackServer(const stdfs::path& folder) : folder_(folder) {
    const auto log = folder_ / "server.log";
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
    // certificate paths are relative to the served folder, so both files must already exist in its
    // parent.
    pid_ = start({"openssl", "s_server", "-HTTP", "-accept", "0", "-cert", "../cert.pem", "-key", "../key.pem"},
                 folder_, log);
    // Waits for the port it was given; the limit only guards against a hang.
    const std::regex accept_line(R"(ACCEPT .*:(\d+))");
    // Up to 3000 tries with 10 ms pauses, so roughly 30 seconds. If the server never reports a
    // port, `port_` stays 0, which SetUp checks for.
    for (int tries = 0; tries < 3000 && port_ == 0; ++tries) {
      std::smatch match;
      const std::string text = read_text(log);
      if (std::regex_search(text, match, accept_line))
        port_ = std::stoi(match[1]);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~LoopbackServer() {
    // A failed start leaves -1 here, and kill(-1, ...) would signal every process this user may
    // signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Reaps the child, so the server is really gone before the fixture deletes the folder it
      // logs into.
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string url(const std::string& name) const { return "https://127.0.0.1:" + std::to_string(port_) + "/" + name; }
  int port() const { return port_; }

  // Serves `body` under `name`; `announced_length` lets a test promise more bytes than it sends.
  void serve(const std::string& name, const std::string& body, std::optional<std::size_t> announced_length = {}) {
    // The file on disk holds the headers as well as the body, so it is not the byte sequence to
    // sign; tests sign a separate file with the body alone.
    write_text(folder_ / name, "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                   std::to_string(announced_length.value_or(body.size())) + "\r\n\r\n" + body);
  }
  void redirect(const std::string& name, const std::string& location) {
    write_text(folder_ / name, "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
  }

 private:
  stdfs::path folder_;
  pid_t pid_ = 0;
  int port_ = 0;
};

// Keeps each message together with its channel number, in arrival order. `send` takes the lock;
// the tests read `messages` directly after the plugin call has returned.
struct RecordingChannels final : bridge::ChannelSink {
  void send(std::uint32_t channel, const Json& message) override {
    std::lock_guard lock(mutex);
    messages.push_back({{"channel", channel}, {"message", message}});
  }
  std::mutex mutex;
  std::vector<Json> messages;
};

std::string base64(const std::string& text) {
  // The length from sodium counts a terminating zero byte: for 3 input bytes it is 5, four
  // characters plus the zero. The resize below drops that byte, which would otherwise end up
  // inside the JSON strings.
  std::string encoded(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.size() - 1);
  return encoded;
}

constexpr const char* kNewProgram = "#!/bin/sh\necho 'the new program'\n";

class UpdaterPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart; a leftover folder of the same name is
    // removed first.
    root_ = stdfs::temp_directory_path() / ("pelmora-updater-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root_);
    for (const char* folder : {"www", "bin", "keys", "other-keys"}) stdfs::create_directories(root_ / folder);
    const auto log = root_ / "tools.log";
    // This self-signed certificate plays two parts: the server presents it, and make_plugin passes
    // it as the authority to trust. A failed ASSERT leaves SetUp early and skips the test body,
    // but TearDown still runs.
    ASSERT_EQ(run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", "key.pem", "-out", "cert.pem", "-days", "1", "-subj", "/CN=localhost", "-addext",
                   "subjectAltName=IP:127.0.0.1"},
                  root_, log),
              0)
        << read_text(log);
    for (const char* keys : {"keys", "other-keys"}) {
      // -W makes a key without a password, so neither this run nor later signing stops to prompt
      // for one.
      ASSERT_EQ(run({"minisign", "-G", "-W", "-f", "-p", "key.pub", "-s", "key.sec"}, root_ / keys, log), 0)
          << "minisign is needed (scripts/setup.sh installs it): " << read_text(log);
    }
    server_ = std::make_unique<LoopbackServer>(root_ / "www");
    ASSERT_NE(server_->port(), 0) << read_text(root_ / "www/server.log");

    program_ = root_ / "bin/pelmora";
    write_text(program_, "the old program");
    stdfs::permissions(program_, stdfs::perms(0755));
    // Comes last because it needs the server's port, the public key and `program_` to be set.
    plugin_ = make_plugin({server_->url("latest.json")}, read_text(root_ / "keys/key.pub"));
  }
  void TearDown() override {
    // The plugin goes first, then the server, and the folder last, since the server's log and
    // served files live in it.
    plugin_.reset();
    server_.reset();
    stdfs::remove_all(root_);
  }

  std::unique_ptr<UpdaterPlugin> make_plugin(std::vector<std::string> endpoints, const std::string& pubkey_text) {
    // The installed version is 1.1.10 so that number and text order disagree: compared as text,
    // 1.1.9 would look newer.
    UpdaterSettings settings{std::move(endpoints), base64(pubkey_text), "1.1.10", program_,
                             (root_ / "cert.pem").string()};
    return std::make_unique<UpdaterPlugin>(settings, resources_, &channels_);
  }

  // Signs `file_name` in www with the key pair in `keys`; "-l" makes the plain (not prehashed) form.
  std::string sign(const std::string& file_name, const char* keys = "keys", bool prehashed = true) {
    // The trusted comment given with -t is covered by the signature; one test edits exactly this
    // text to prove it is checked.
    std::vector<std::string> arguments{"minisign", "-S",
                                       "-s",       (root_ / keys / "key.sec").string(),
                                       "-m",       (root_ / "www" / file_name).string(),
                                       "-x",       (root_ / "www" / (file_name + ".minisig")).string(),
                                       "-t",       "pelmora 1.2.0"};
    if (!prehashed) arguments.push_back("-l");
    EXPECT_EQ(run(arguments, root_, root_ / "tools.log"), 0) << read_text(root_ / "tools.log");
    return read_text(root_ / "www" / (file_name + ".minisig"));
  }

  void publish(const std::string& version, const std::string& signature, const std::string& file_url) {
    // Overwrites latest.json, the address the default plugin asks. The windows entry has an
    // unusable signature and address, so picking the wrong platform could not lead to a successful
    // install.
    const Json manifest = {{"version", version},
                           {"notes", "تغییرات"},
                           {"pub_date", "2026-12-01T10:00:00Z"},
                           {"platforms",
                            {{"linux-x86_64", {{"signature", base64(signature)}, {"url", file_url}}},
                             {"windows-x86_64", {{"signature", "x"}, {"url", "https://example.invalid/setup.exe"}}}}}};
    server_->serve("latest.json", manifest.dump());
  }

  // Gives the update as JSON text, "null" when there is nothing newer, or "error: ..." on failure.
  std::string check(Json args = Json::object()) { return shown(call(*plugin_, "plugin:updater|check", args)); }
  // The kind of a failed check ("" for an answer or a failure without one).
  std::string check_kind(Json args = Json::object()) { return kind_of(call(*plugin_, "plugin:updater|check", args)); }
  static std::string kind_of(const bridge::Response& response) {
    const auto* error = std::get_if<bridge::Error>(&response);
    return error ? error->kind : "";
  }
  std::string install(const std::string& check_answer, std::string* kind = nullptr) {
    // The answer must describe a found update: an "error: ..." text is not JSON and makes the
    // parse throw.
    const Json update = Json::parse(check_answer);
    const auto response =
        call(*plugin_, "plugin:updater|download_and_install", {{"rid", update["rid"]}, {"onEvent", "__CHANNEL__:9"}});
    if (kind) *kind = kind_of(response);
    return shown(response);
  }
  // Shows that no temporary or backup file is left beside the program, whether the install
  // succeeded or failed.
  bool only_the_program_in_bin() const {
    return std::distance(stdfs::directory_iterator(root_ / "bin"), stdfs::directory_iterator()) == 1;
  }

  stdfs::path root_;
  stdfs::path program_;
  std::unique_ptr<LoopbackServer> server_;
  ResourceTable resources_;
  RecordingChannels channels_;
  std::unique_ptr<UpdaterPlugin> plugin_;
};

TEST_F(UpdaterPluginTest, AGoodUpdateIsInstalledWithProgressInOrder) {
  for (const bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "prehashed signature" : "plain signature");
    // The first pass has already replaced the program and filled the channel, so both are reset
    // for the second signature form.
    write_text(program_, "the old program");
    channels_.messages.clear();
    // The body is 33 + 300000 = 300033 bytes, large enough that it may well arrive in several
    // pieces.
    const std::string body = std::string(kNewProgram) + std::string(300000, '#');
    server_->serve("pelmora-1.2.0", body);
    write_text(root_ / "www/signed", body);
    publish("1.2.0", sign("signed", "keys", prehashed), server_->url("pelmora-1.2.0"));

    const std::string found = check();
    const Json update = Json::parse(found);
    EXPECT_EQ(update["currentVersion"], "1.1.10");
    EXPECT_EQ(update["version"], "1.2.0");
    EXPECT_EQ(update["date"], "2026-12-01T10:00:00Z");
    EXPECT_EQ(update["body"], "تغییرات");
    EXPECT_EQ(update["rawJson"]["version"], "1.2.0");
    EXPECT_EQ(install(found), "null");

    EXPECT_EQ(read_text(program_), body);
    EXPECT_EQ(stdfs::status(program_).permissions() & stdfs::perms::owner_exec, stdfs::perms::owner_exec);
    EXPECT_TRUE(only_the_program_in_bin());
    const auto& messages = channels_.messages;
    // Started, at least one Progress, and Finished. It is an ASSERT because front() and back()
    // need a non-empty vector.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages.front(),
              Json({{"channel", 9}, {"message", {{"event", "Started"}, {"data", {{"contentLength", body.size()}}}}}}));
    EXPECT_EQ(messages.back(), Json({{"channel", 9}, {"message", {{"event", "Finished"}}}}));
    std::size_t received = 0;
    // Skips the first and last message; the chunk lengths in between must add up to the whole
    // body.
    for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
      EXPECT_EQ(messages[i]["message"]["event"], "Progress");
      received += messages[i]["message"]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, body.size());
  }
}

TEST_F(UpdaterPluginTest, AnUpdateThatDoesNotMatchItsSignatureReplacesNothing) {
  write_text(root_ / "www/signed", kNewProgram);
  const std::string good = sign("signed");
  std::string other_comment = good;
  // Old and new text are both 13 characters, so only the comment's content changes and the rest of
  // the signature stays intact.
  other_comment.replace(other_comment.find("pelmora 1.2.0"), 13, "pelmora 9.9.9");
  struct Case {
    const char* name;
    std::string served;
    std::optional<std::size_t> announced;
    std::string signature;
    const char* error;
    const char* kind;
  };
  // The two cut-short cases differ in the announced length. Promising 33 bytes and sending 10
  // fails as a download; announcing the 10 actually sent completes the download, and the signature
  // check then rejects it. Signing with the other key overwrites signed.minisig, but `good` was
  // read into memory before that.
  const Case cases[] = {
      {"a tampered file", std::string(kNewProgram) + "rm -rf ~\n", {}, good, "signature does not match", "signature"},
      {"a file cut short in transit", std::string(kNewProgram).substr(0, 10), std::string(kNewProgram).size(), good,
       "could not fetch", "download"},
      {"a file cut short before signing", std::string(kNewProgram).substr(0, 10), {}, good, "signature does not match",
       "signature"},
      {"another key's signature", kNewProgram, {}, sign("signed", "other-keys"), "signed with another key", "signature"},
      {"a changed trusted comment", kNewProgram, {}, other_comment, "trusted comment does not match", "signature"},
      {"no minisign text at all", kNewProgram, {}, "not a signature", "not in minisign format", "signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->serve("pelmora-1.2.0", c.served, c.announced);
    publish("1.2.0", c.signature, server_->url("pelmora-1.2.0"));
    std::string kind;
    // The check succeeds even for "not a signature", since signatures are verified only during the
    // install.
    const std::string answer = install(check(), &kind);
    EXPECT_NE(answer.find(c.error), std::string::npos) << answer;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(read_text(program_), "the old program");
    EXPECT_TRUE(only_the_program_in_bin());
  }
}

TEST_F(UpdaterPluginTest, ChecksAnswerNothingNewAForeignTargetOrARefusal) {
  server_->serve("pelmora-1.2.0", kNewProgram);
  publish("1.2.0", "signature", server_->url("pelmora-1.2.0"));
  // The manifest does have a windows entry, so the refusal comes from comparing the target with
  // the running platform.
  EXPECT_EQ(check({{"target", "windows-x86_64"}}),
            "error: the update target windows-x86_64 was not found: this program runs on linux-x86_64");
  EXPECT_EQ(check_kind({{"target", "windows-x86_64"}}), "platform");
  EXPECT_NE(check({{"target", "linux-x86_64"}}).find("\"version\":\"1.2.0\""), std::string::npos);
  // None of these is newer than 1.1.10: 9 is less than 10 when compared as a number, a leading "v"
  // makes no difference, and a beta precedes its own release.
  for (const char* version : {"1.1.10", "1.1.9", "1.0.0", "v1.1.10", "1.1.10-beta.1"}) {
    SCOPED_TRACE(version);
    publish(version, "signature", server_->url("pelmora-1.2.0"));
    EXPECT_EQ(check(), "null") << "never the same version again, never a downgrade";
  }
  server_->serve("latest.json",
                 R"({"version": "1.2.0", "platforms": {"darwin-aarch64": {"url": "https://x", "signature": "s"}}})");
  EXPECT_EQ(check(), "error: the platform linux-x86_64 was not found in the update manifest");
  EXPECT_EQ(check_kind(), "platform");

  server_->redirect("moved.json", "http://127.0.0.1:" + std::to_string(server_->port()) + "/latest.json");
  plugin_ = make_plugin({server_->url("moved.json")}, read_text(root_ / "keys/key.pub"));
  EXPECT_NE(check().find("could not fetch"), std::string::npos) << "a redirect to plain http is not followed";
  // Here the configured address itself is plain http, which gives a different error from a failed
  // fetch.
  plugin_ = make_plugin({"http://127.0.0.1:" + std::to_string(server_->port()) + "/latest.json"},
                        read_text(root_ / "keys/key.pub"));
  EXPECT_NE(check().find("only https addresses"), std::string::npos);
}

TEST_F(UpdaterPluginTest, TheNextAddressIsAskedWhenOneFailsAndClosingForgetsTheUpdate) {
  server_->serve("pelmora-1.2.0", kNewProgram);
  publish("1.2.0", "signature", server_->url("pelmora-1.2.0"));
  // No file called missing.json exists in the web folder, so the first address fails and the
  // second must supply the update.
  plugin_ = make_plugin({server_->url("missing.json"), server_->url("latest.json")}, read_text(root_ / "keys/key.pub"));
  const Json update = Json::parse(check());
  EXPECT_EQ(update["version"], "1.2.0");
  // `resources_` is shared with the plugin, so closing the id here withdraws the pending update,
  // and the install below can no longer find it.
  EXPECT_TRUE(resources_.close(update["rid"].get<std::uint32_t>()));
  EXPECT_EQ(install(update.dump()), "error: no pending update with resource id " + update["rid"].dump());
}

TEST_F(UpdaterPluginTest, AFailedCheckNamesItsKindPreferringAServersAnswerToAnUnreachableAddress) {
  const std::string closed = "https://127.0.0.1:1/latest.json";  // nothing listens on port 1
  const std::string pubkey = read_text(root_ / "keys/key.pub");
  server_->serve("broken.json", "{not json");
  // Written directly because `serve` always sends status 200.
  write_text(root_ / "www/failing.json", "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
  write_text(root_ / "www/gone.json", "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> endpoints;
    const char* kind;
  };
  // In the third case the 404 sits between two unreachable addresses, so neither the first nor the
  // last error decides the kind: the server's answer wins.
  const Case cases[] = {
      {"offline", {closed, closed}, "network"},
      {"no manifest published", {server_->url("gone.json")}, "no_update"},
      {"unreachable, then no manifest", {closed, server_->url("gone.json"), closed}, "no_update"},
      {"a server error", {server_->url("failing.json")}, "server"},
      {"a manifest that is not JSON", {server_->url("broken.json")}, "server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plugin_ = make_plugin(c.endpoints, pubkey);
    // The streamed check() runs only when the comparison fails, to show the full error text.
    EXPECT_EQ(check_kind(), c.kind) << check();
  }
  // Without the test authority the loopback server's certificate is not trusted.
  plugin_ = std::make_unique<UpdaterPlugin>(
      UpdaterSettings{{server_->url("latest.json")}, base64(pubkey), "1.1.10", program_, ""}, resources_, &channels_);
  // latest.json is not published in this test; the connection is refused during the TLS handshake,
  // before any file is requested.
  EXPECT_EQ(check_kind(), "certificate") << check();
}

}  // namespace
}  // namespace pelmora::plugins::updater
