/*
 * Turns the page's sql commands into work for pools of connections. Arguments are checked first;
 * load then finds or creates the pool for a database name, while the statement commands look up
 * one that is already loaded. The pool gets the statements together with a callback that carries
 * its outcome back as the reply. Standard exceptions thrown on the way become error replies. One
 * mutex guards the map of pools, and it is not held while statements are handed over.
 */
#include "plugins/sql/sql_plugin.h"

#include <stdexcept>

#include "app_folders.h"

namespace pelmora::plugins::sql {
namespace {

using bridge::Error;
using bridge::Reply;

constexpr std::string_view kScheme = "sqlite:";

std::string text_argument(const Json& args, const char* key) {
  if (!args.is_object() || !args.contains(key) || !args[key].is_string()) {
    throw std::invalid_argument(std::string("missing text argument `") + key + "`");
  }
  return args[key].get<std::string>();
}

// The text is taken first: that check also rejects arguments that are not an object, on which the
// value lookup would throw an error of its own. Missing or null values mean an empty list.
Statement statement_from(const Json& args) {
  Statement statement{text_argument(args, "query"), args.value("values", Json::array())};
  if (statement.values.is_null()) statement.values = Json::array();
  if (!statement.values.is_array()) throw std::invalid_argument("`values` must be a list");
  return statement;
}

// A statement sent without a text repeats the text of the one before it.
std::vector<Statement> statements_from(const Json& args) {
  if (!args.contains("statements") || !args["statements"].is_array()) {
    throw std::invalid_argument("missing list argument `statements`");
  }
  std::vector<Statement> statements;
  for (const auto& entry : args["statements"]) {
    // Only an entry after the first can borrow a text: {query Q, values [1]}, {values [2]} gives Q
    // twice. A first entry without one falls to statement_from, which refuses it.
    if (!statements.empty() && entry.is_object() && !entry.contains("query")) {
      Json values = entry.value("values", Json::array());
      if (values.is_null()) values = Json::array();
      if (!values.is_array()) throw std::invalid_argument("`values` must be a list");
      statements.push_back({statements.back().query, std::move(values)});
    } else {
      statements.push_back(statement_from(entry));
    }
  }
  return statements;
}

// Hands the pool's answer to the page.
Done reply_with(Reply reply) {
  return [reply = std::move(reply)](Outcome outcome) {
    if (auto* error = std::get_if<SqlError>(&outcome)) {
      reply(Error{error->what()});
    } else if (auto* rows = std::get_if<bridge::JsonText>(&outcome)) {
      reply(std::move(*rows));
    } else {
      reply(std::get<Json>(std::move(outcome)));
    }
  };
}

}  // namespace

std::filesystem::path database_file(const std::filesystem::path& folder, const std::string& db) {
  const auto refuse = [&db] {
    throw std::invalid_argument("invalid database " + db + ": expected \"sqlite:\" and a file name");
  };
  if (!db.starts_with(kScheme)) refuse();
  const std::string name = db.substr(kScheme.size());
  // The explicit length 6 keeps the NUL in the set of refused characters. "sqlite:a/b.db" fails on
  // its slash, "sqlite::memory:" on its second colon.
  if (name.empty() || name.size() > 255 || name == "." || name == ".." ||
      name.find_first_of(std::string("/\\:?#\0", 6)) != std::string::npos) {
    refuse();
  }
  return folder / name;
}

SqlPlugin::SqlPlugin(std::filesystem::path folder, ConnectionHook hook)
    : folder_(std::move(folder)), hook_(std::move(hook)) {}

std::shared_ptr<DatabasePool> SqlPlugin::load(const std::string& db) {
  const auto file = database_file(folder_, db);
  std::lock_guard lock(mutex_);
  // A second load of a name shares the first one's pool; looking and adding under one lock keeps
  // two loads from making two.
  if (auto found = pools_.find(db); found != pools_.end()) return found->second;
  std::filesystem::create_directories(folder_);
  auto pool = std::make_shared<DatabasePool>(file, hook_);
  pools_.emplace(db, pool);
  return pool;
}

std::shared_ptr<DatabasePool> SqlPlugin::loaded(const std::string& db) {
  std::lock_guard lock(mutex_);
  if (auto found = pools_.find(db); found != pools_.end()) return found->second;
  throw std::invalid_argument("database " + db + " is not loaded");
}

// Without a text `db`, all pools leave the map; a name that is not loaded is ignored. `closing` is
// declared outside the lock's block, so its pools are released after the mutex.
void SqlPlugin::close(const Json& args) {
  std::map<std::string, std::shared_ptr<DatabasePool>> closing;
  {
    std::lock_guard lock(mutex_);
    if (args.is_object() && args.contains("db") && args["db"].is_string()) {
      if (auto found = pools_.find(args["db"].get<std::string>()); found != pools_.end()) {
        closing.insert(pools_.extract(found));
      }
    } else {
      closing.swap(pools_);
    }
  }
  // The pools finish what was already sent before their connections close (outside the lock).
}

void SqlPlugin::initialise(bridge::PluginHost& host) {
  if (folder_.empty()) folder_ = host.folders().config;
}

// False means an unknown command, with no reply given; true covers failures too, since the catch
// answers them.
bool SqlPlugin::handle(bridge::Request request, Reply& reply) {
  const std::string_view command = bridge::command_of(request.command);
  const Json& args = request.args;
  try {
    if (command == "load") {
      const std::string db = text_argument(args, "db");
      load(db);
      reply(Json(db));
    } else if (command == "execute" || command == "select") {
      auto pool = loaded(text_argument(args, "db"));
      auto statement = statement_from(args);
      // The callback holds a copy of the reply; the original stays usable for the catch below.
      auto done = reply_with(reply);  // nothing below throws
      if (command == "execute") {
        pool->execute(std::move(statement), std::move(done));
      } else {
        pool->select(std::move(statement), std::move(done));
      }
    } else if (command == "execute_batch") {
      auto pool = loaded(text_argument(args, "db"));
      auto statements = statements_from(args);
      pool->execute_batch(std::move(statements), reply_with(reply));
    } else if (command == "close") {
      close(args);
      reply(Json(true));
    } else {
      return false;
    }
  } catch (const std::exception& error) {
    reply(Error{error.what()});
  }
  return true;
}

}  // namespace pelmora::plugins::sql
