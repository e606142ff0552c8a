/*
 * Runs the host's start-up against a recording window runtime, without a display, and checks exit
 * codes, error texts and the options handed to that runtime. The `Start` fixture supplies working
 * StartOptions; a test replaces the piece it is about and calls `run`. What happened is read
 * afterwards from the fixture's log and error stream. The later tests call the plugin list and the
 * print_window handler directly, without a start.
 */
#include "host/start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

namespace pelmora::host {
namespace {

// StartOptions holds only a pointer to the table, so it lives at namespace scope and outlasts
// every run.
const manifest::AssetTable no_assets({}, {});

// A window runtime that records what the start asked of it.
class FakeApplication final : public platform::Application {
 public:
  // Kept outside the application because `run` destroys the application before it returns, while
  // the tests read the log afterwards.
  struct Log {
    std::vector<std::string> windows;
    bool ran = false;
    platform::ApplicationOptions options;
  };
  FakeApplication(Log& log, bool window_fails) : log_(log), window_fails_(window_fails) {}
  void open_window(const manifest::WindowConfig& window) override {
    if (window_fails_) throw std::runtime_error("no window today");
    log_.windows.push_back(window.label);
  }
  int run() override {
    log_.ran = true;
    return 0;
  }
  void request_exit(int) override {}
  void add_page_script(std::string) override {}
  bridge::ChannelSink& channels() override { return channels_; }
  std::vector<std::optional<platform::PrintPage>> printed_pages;
  std::optional<std::string> print(const std::string& label, const std::optional<platform::PrintPage>& page) override {
    // Only "main" exists here; any other label gives the error text that the print_window handler
    // must pass on unchanged.
    if (label != "main") return "window " + label + " not found";
    printed_pages.push_back(page);
    return std::nullopt;
  }
  std::optional<platform::WindowState> window_state(const std::string&) const override { return std::nullopt; }
  bool choose_save_path(const std::string&, const std::string&, const std::filesystem::path&,
                        std::function<void(std::optional<std::filesystem::path>)>) override {
    return false;
  }
  std::filesystem::path downloads_folder() const override { return "/nonexistent/Downloads"; }

 private:
  struct NoChannels final : bridge::ChannelSink {
    void send(std::uint32_t, const bridge::Json&) override {}
  } channels_;
  Log& log_;
  bool window_fails_;
};

class Start : public ::testing::Test {
 protected:
  StartOptions options(bool window_fails = false) {
    StartOptions options;
    options.assets = &no_assets;
    options.errors = &errors_;
    // The factory captures the fixture and copies the options into the log before the application
    // exists, so they can be checked even when opening a window fails later.
    options.create_application = [this, window_fails](platform::ApplicationOptions app_options) {
      log_.options = app_options;
      return std::make_unique<FakeApplication>(log_, window_fails);
    };
    return options;
  }

  std::ostringstream errors_;
  FakeApplication::Log log_;
};

TEST_F(Start, OpensTheMainWindowAndEndsWithZero) {
  StartOptions start = options();
  start.arguments = {"--automation"};
  EXPECT_EQ(run(start), 0);
  EXPECT_EQ(log_.windows, std::vector<std::string>{"main"});
  EXPECT_TRUE(log_.ran);
  EXPECT_TRUE(log_.options.automation);
  EXPECT_EQ(log_.options.version, "1.1.10");
  // Only the end is compared, since the folders are derived from the environment and the start of
  // the path differs between machines.
  EXPECT_TRUE(log_.options.web_view_data.string().ends_with("com.pelmora.app/EBWebView"));
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(Start, AutomationIsOffWithoutTheSwitch) {
  EXPECT_EQ(run(options()), 0);
  EXPECT_FALSE(log_.options.automation);
}

// The print folder is set in the environment for both passes, so the empty folder in the first one
// shows that the switch decides, not the variable.
TEST_F(Start, TestSettingsTakeEffectOnlyInADrivenWindow) {
  ::setenv("PELMORA_PRINT_TO_PDF_DIR", "/tmp/pelmora-prints", 1);
  for (const bool automation : {false, true}) {
    SCOPED_TRACE(automation ? "with --automation" : "without");
    // Both passes share one fixture; without the reset, values from the first could hide something
    // the second failed to set.
    log_ = {};
    StartOptions start = options();
    if (automation) start.arguments = {"--automation"};
    EXPECT_EQ(run(start), 0);
    EXPECT_EQ(log_.options.print_to_pdf_folder, automation ? "/tmp/pelmora-prints" : "");
    const std::string& policy = log_.options.content_security_policy;
    EXPECT_TRUE(policy.starts_with("script-src 'self'")) << policy;
    // The loopback address must be in the policy exactly when automation is on, so the search
    // result is compared with the flag itself.
    EXPECT_EQ(policy.find("http://127.0.0.1:*") != std::string::npos, automation) << policy;
  }
  ::unsetenv("PELMORA_PRINT_TO_PDF_DIR");
}

TEST_F(Start, BuildsTheConfigurationOnANamedThreadWithAnEightMegabyteStack) {
  StartOptions start = options();
  std::size_t stack = 0;
  std::string name;
  // Reads the stack size from the attributes, then starts the real thread with them, so the rest
  // of the start goes on as usual.
  start.start_thread = [&](pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* data) {
    pthread_attr_getstacksize(attributes, &stack);
    return pthread_create(thread, attributes, body, data);
  };
  start.build_configuration = [&](const manifest::AssetTable& assets) {
    // A Linux thread name holds at most 16 bytes with its terminator. "pelmora-context" has 15
    // characters and just fits; a longer name would be rejected by pthread_setname_np and this
    // test would see the old one.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    return manifest::build_shell_configuration(assets);
  };
  EXPECT_EQ(run(start), 0);
  EXPECT_EQ(stack, 8u * 1024 * 1024);
  EXPECT_EQ(name, "pelmora-context");
}

// Each case breaks one stage of the start, in the order `run` reaches them: thread, configuration,
// application, window. The whole error output is compared, so an extra line fails as well as a
// missing one. The version case expects two lines: the exception's text written on the
// configuration thread, then the caller's own line once it finds no context.
TEST_F(Start, EveryFailedStartEndsWith101AndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(StartOptions&)> break_it;
    bool window_fails;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no configuration thread",
       [](StartOptions& o) { o.start_thread = [](auto...) { return EAGAIN; }; },
       false,
       {"unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)"}},
      {"a version that is no semantic version",
       [](StartOptions& o) {
         o.build_configuration = [](const manifest::AssetTable& assets) {
           auto settings = manifest::BuildSettings::built_in();
           settings.version = "1.1";
           return manifest::build_shell_configuration(assets, settings);
         };
       },
       false,
       {"invalid version \"1.1\": not a semantic version", "the generated context panicked during creation"}},
      {"no window runtime",
       [](StartOptions& o) {
         o.create_application = [](platform::ApplicationOptions) -> std::unique_ptr<platform::Application> {
           throw std::runtime_error("cannot open the display");
         };
       },
       false,
       {"error while running pelmora application: cannot open the display"}},
      {"no window", [](StartOptions&) {}, true, {"Failed to setup app: no window today"}},
  };
  for (const auto& c : cases) {
    errors_.str("");
    log_ = {};
    StartOptions start = options(c.window_fails);
    // Applied on top of working options, so that nothing but the broken piece can cause the
    // failure.
    c.break_it(start);
    EXPECT_EQ(run(start), kFailedStart) << c.what;
    std::string expected;
    for (const auto& line : c.lines) expected += line + "\n";
    EXPECT_EQ(errors_.str(), expected) << c.what;
    // Holds for the window case too, where the application already exists: the event loop must not
    // start after a failed window.
    EXPECT_FALSE(log_.ran) << c.what;
  }
}

TEST(Plugins, AreRegisteredInTheirOrder) {
  std::vector<std::string> names;
  for (const auto& plugin : registered_plugins()) names.emplace_back(plugin->name());
  // Stops the test on a shorter list, where `names.begin() + 5` would run past the end. The core
  // command sets that follow are left unchecked.
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"opener", "sql", "fs", "updater", "process"}));
}

TEST(PrintWindow, AnswersNullOrTheErrorTextAndIgnoresOtherNames) {
  FakeApplication::Log log;
  FakeApplication app(log, false);
  auto handler = make_invoke_handler(app);
  // Returns the handler's verdict together with the reply, which stays empty if none was sent. The
  // pair shows that an unknown name is turned down without an answer, leaving the router free to
  // send its own.
  auto ask = [&](std::string command, std::string window, bridge::Json args) {
    bridge::Request request;
    request.command = std::move(command);
    request.window_label = std::move(window);
    request.args = std::move(args);
    std::optional<bridge::Response> answer;
    bridge::Reply reply = [&](bridge::Response response) { answer = std::move(response); };
    const bool handled = handler(request, reply);
    return std::make_pair(handled, answer);
  };
  // An unknown argument must make no difference: both calls print and answer null.
  for (const auto& args : {bridge::Json::object(), bridge::Json{{"anything", 1}}}) {
    auto [handled, answer] = ask("print_window", "main", args);
    EXPECT_TRUE(handled);
    ASSERT_TRUE(answer && std::holds_alternative<bridge::Json>(*answer));
    EXPECT_TRUE(std::get<bridge::Json>(*answer).is_null());
  }
  auto [handled, answer] = ask("print_window", "gone", {});
  ASSERT_TRUE(handled && answer);
  EXPECT_EQ(std::get<bridge::Error>(*answer).message, "window gone not found");
  for (const char* other : {"Print_window", "print_window ", "print"}) {
    auto [other_handled, other_answer] = ask(other, "main", {});
    EXPECT_FALSE(other_handled) << other;
    EXPECT_FALSE(other_answer) << other;
  }
}

TEST(PrintWindow, PrintsOnThePaperThePageAsksFor) {
  FakeApplication::Log log;
  FakeApplication app(log, false);
  auto handler = make_invoke_handler(app);
  auto ask = [&](bridge::Json args) {
    bridge::Request request;
    request.command = "print_window";
    request.args = std::move(args);
    std::optional<bridge::Response> answer;
    bridge::Reply reply = [&](bridge::Response response) { answer = std::move(response); };
    handler(request, reply);
    return *answer;
  };
  EXPECT_TRUE(std::holds_alternative<bridge::Json>(ask({{"page", {{"widthMm", 80}, {"heightMm", 142.5}}}})));
  EXPECT_TRUE(std::holds_alternative<bridge::Json>(ask({{"page", nullptr}})));
  // Both calls reached the printer. The first carries its 80 by 142.5 mm; the second, with a null
  // page, counts as asking for no paper, so an empty optional is recorded.
  ASSERT_EQ(app.printed_pages.size(), 2u);
  ASSERT_TRUE(app.printed_pages[0]);
  EXPECT_DOUBLE_EQ(app.printed_pages[0]->width_mm, 80);
  EXPECT_DOUBLE_EQ(app.printed_pages[0]->height_mm, 142.5);
  EXPECT_FALSE(app.printed_pages[1]);

  // In order: a missing height, a width given as text, a width below 10, a height above 5000, and
  // a page that is no object. All get the same text.
  const bridge::Json refused[] = {
      {{"page", {{"widthMm", 80}}}},
      {{"page", {{"widthMm", "80"}, {"heightMm", 100}}}},
      {{"page", {{"widthMm", 0}, {"heightMm", 100}}}},
      {{"page", {{"widthMm", 80}, {"heightMm", 1e9}}}},
      {{"page", "A4"}},
  };
  for (const auto& args : refused) {
    auto answer = ask(args);
    ASSERT_TRUE(std::holds_alternative<bridge::Error>(answer)) << args.dump();
    EXPECT_EQ(std::get<bridge::Error>(answer).message, "print_window: page must hold widthMm and heightMm between 10 and 5000");
  }
  // Still the two prints from above, so a refused size never reaches the application.
  EXPECT_EQ(app.printed_pages.size(), 2u);
}

}  // namespace
}  // namespace pelmora::host
