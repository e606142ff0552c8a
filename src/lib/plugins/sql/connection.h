#pragma once
// One SQLite connection and the statements run on it, with the page's "$N" placeholders and JSON values.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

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
  // Runs `query` and answers its rows as objects keyed by column name; throws SqlError.
  Json select(const std::string& query, const Json& values);
  // True when the whole query only reads (so a reader connection may run it).
  bool reads_only(const std::string& query);
  bool in_transaction() const;

  sqlite3* handle() const { return db_; }

 private:
  // Prepares each statement of `query` in turn, binds `values` and hands it to `step_all`.
  void for_each_statement(const std::string& query, const Json& values,
                          const std::function<void(sqlite3_stmt*)>& step_all);

  sqlite3* db_ = nullptr;
};

}  // namespace pelmora::plugins::sql
