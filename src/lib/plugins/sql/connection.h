#pragma once
// One SQLite connection and the statements run on it, with the page's "$N" placeholders and JSON values.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "bridge/command.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pelmora::plugins::sql {

using Json = nlohmann::json;

// A failed statement; what() is SQLite's own error text.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExecuteResult {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

class Connection {
 public:
  // Opens (and creates) the file in WAL mode with a busy timeout and foreign keys on.
  explicit Connection(const std::filesystem::path& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs every statement of `query`, each with the same values; throws SqlError.
  ExecuteResult execute(const std::string& query, const Json& values);
  // Runs `query` and answers its rows as the JSON text of objects keyed by column name, written as they are
  // read; throws SqlError.
  bridge::JsonText select(const std::string& query, const Json& values);
  // Like select, but only when every statement of `query` reads and none begins or ends a transaction (so
  // a reader connection may run it); answers nothing, having run nothing, otherwise. Throws SqlError.
  std::optional<bridge::JsonText> select_if_read_only(const std::string& query, const Json& values);
  bool in_transaction() const;
  // Undoes a transaction left open on this connection.
  void roll_back_if_open();

  sqlite3* handle() const { return db_; }

 private:
  // A statement kept prepared for its next use, and what preparing it showed.
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    bool transaction_control = false;
  };
  // Prepares each statement of `query` in turn, binds `values` and hands it to `step_all`.
  void for_each_statement(const std::string& query, const Json& values,
                          const std::function<void(sqlite3_stmt*)>& step_all);

  void step_rows(sqlite3_stmt* statement, class RowsText& rows);
  static int authorize(void* self, int action, const char*, const char*, const char*, const char*);

  // A single-statement text run again skips SQLite's parse and plan: the page sends the same texts over
  // and over. Kept in least-recently-used order; the oldest is finalized past kCachedStatements.
  static constexpr std::size_t kCachedStatements = 96;
  // Answers the kept statement of `query`. A text of several statements (or none) is not kept: it answers
  // nothing and lends its first statement, already prepared, in `first` (owned by the caller; null for a
  // blank text) and where the next one begins in `rest`.
  sqlite3_stmt* cached(const std::string& query, bool& transaction_control, sqlite3_stmt*& first,
                       const char*& rest);
  void forget_cached();

  sqlite3* db_ = nullptr;
  bool saw_transaction_control_ = false;  // set while a statement is prepared
  std::list<std::pair<std::string, Prepared>> recent_;  // most recently used first
  std::unordered_map<std::string_view, std::list<std::pair<std::string, Prepared>>::iterator> by_text_;
};

}  // namespace pelmora::plugins::sql
