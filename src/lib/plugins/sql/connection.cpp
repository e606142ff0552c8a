#include "plugins/sql/connection.h"

#include <sqlite3.h>

#include "plugins/sql/json_text.h"

#include <cctype>
#include <limits>
#include <memory>
#include <vector>

namespace pelmora::plugins::sql {
namespace {

constexpr int kBusyTimeoutMs = 5000;

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// A cached statement lent for one run: reset and unbound when the run ends, however it ends.
struct Lent {
  sqlite3_stmt* statement;
  ~Lent() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

bool only_blank(const char* text) {
  for (; *text; ++text) {
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  }
  return true;
}

[[noreturn]] void fail(sqlite3* db) { throw SqlError(sqlite3_errmsg(db)); }

void check(sqlite3* db, int code) {
  if (code != SQLITE_OK) fail(db);
}

// The index into `values` a parameter takes: "$3" takes the third value, a bare "?" its position.
std::size_t value_index_of(sqlite3_stmt* statement, int parameter) {
  const char* name = sqlite3_bind_parameter_name(statement, parameter);
  if (!name) return static_cast<std::size_t>(parameter - 1);
  std::string digits(name + 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
    throw SqlError(std::string("unsupported placeholder ") + name + ": use $1, $2 …");
  }
  const long number = std::stol(digits);
  if (number < 1) throw SqlError(std::string("unsupported placeholder ") + name);
  return static_cast<std::size_t>(number - 1);
}

int bind_value(sqlite3_stmt* statement, int parameter, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return sqlite3_bind_null(statement, parameter);
    case Json::value_t::boolean:
      return sqlite3_bind_int(statement, parameter, value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer:
      return sqlite3_bind_int64(statement, parameter, value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return sqlite3_bind_int64(statement, parameter, static_cast<std::int64_t>(number));
      }
      return sqlite3_bind_double(statement, parameter, static_cast<double>(number));
    }
    case Json::value_t::number_float:
      return sqlite3_bind_double(statement, parameter, value.get<double>());
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(statement, parameter, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default: {  // arrays and objects are stored as their JSON text
      const std::string text = value.dump();
      return sqlite3_bind_text64(statement, parameter, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

void bind_values(sqlite3* db, sqlite3_stmt* statement, const Json& values) {
  const int count = sqlite3_bind_parameter_count(statement);
  for (int parameter = 1; parameter <= count; ++parameter) {
    const std::size_t index = value_index_of(statement, parameter);
    if (!values.is_array() || index >= values.size()) {
      throw SqlError("no value given for placeholder $" + std::to_string(index + 1));
    }
    check(db, bind_value(statement, parameter, values[index]));
  }
}

}  // namespace

Connection::Connection(const std::filesystem::path& file) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw SqlError(message);
  }
  try {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    check(db_, sqlite3_set_authorizer(db_, &Connection::authorize, this));
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    check(db_, sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr));
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

Connection::~Connection() {
  forget_cached();
  sqlite3_close_v2(db_);
}

sqlite3_stmt* Connection::cached(const std::string& query, bool& transaction_control, sqlite3_stmt*& first,
                                 const char*& rest) {
  first = nullptr;
  rest = query.c_str() + query.size();
  if (auto found = by_text_.find(query); found != by_text_.end()) {
    recent_.splice(recent_.begin(), recent_, found->second);
    transaction_control = found->second->second.transaction_control;
    return found->second->second.statement;
  }
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  saw_transaction_control_ = false;
  check(db_, sqlite3_prepare_v3(db_, query.c_str(), static_cast<int>(query.size()), SQLITE_PREPARE_PERSISTENT, &raw, &tail));
  Statement statement(raw);
  transaction_control = saw_transaction_control_;
  // Texts of several statements (or none) run one statement at a time: the caller goes on from `rest`.
  if (!statement || !only_blank(tail)) {
    first = statement.release();
    rest = tail;
    return nullptr;
  }
  recent_.emplace_front(query, Prepared{statement.release(), transaction_control});
  by_text_.emplace(recent_.front().first, recent_.begin());
  if (recent_.size() > kCachedStatements) {
    by_text_.erase(recent_.back().first);
    sqlite3_finalize(recent_.back().second.statement);
    recent_.pop_back();
  }
  return recent_.front().second.statement;
}

void Connection::forget_cached() {
  by_text_.clear();
  for (auto& [text, prepared] : recent_) sqlite3_finalize(prepared.statement);
  recent_.clear();
}

namespace {

// The pragmas the program issues (data_version: FTS5 reads it for the search tables; cache_size and
// shrink_memory: a large restore works with a larger page cache and gives it back); any other
// (writable_schema, temp_store_directory and the like rewrite the schema or move files outside the program's
// folders) is refused.
bool allowed_pragma(const char* name) {
  static constexpr const char* kAllowed[] = {"journal_mode", "foreign_keys", "table_info", "data_version", "cache_size", "shrink_memory"};
  if (!name) return false;
  for (const char* allowed : kAllowed) {
    if (sqlite3_stricmp(name, allowed) == 0) return true;
  }
  return false;
}

// load_extension loads native code; fts3_tokenizer answers a native pointer and, given one, registers it.
bool refused_function(const char* name) {
  return name && (sqlite3_stricmp(name, "load_extension") == 0 || sqlite3_stricmp(name, "fts3_tokenizer") == 0);
}

}  // namespace

// Keeps the page's SQL inside its own database file: no other file is attached (VACUUM INTO attaches its
// target; a plain VACUUM attaches a nameless temporary one, which stays allowed), no extension or native
// pointer reaches it, and only the program's own pragmas run.
int Connection::authorize(void* self, int action, const char* first, const char* second, const char*, const char*) {
  switch (action) {
    case SQLITE_ATTACH:
      return first && *first == '\0' ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
      return refused_function(second) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_PRAGMA:
      return allowed_pragma(first) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      static_cast<Connection*>(self)->saw_transaction_control_ = true;
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

void Connection::for_each_statement(const std::string& query, const Json& values,
                                    const std::function<void(sqlite3_stmt*)>& step_all) {
  bool transaction_control = false;
  sqlite3_stmt* first = nullptr;
  const char* rest = nullptr;
  if (sqlite3_stmt* statement = cached(query, transaction_control, first, rest)) {
    Lent lent{statement};
    bind_values(db_, statement, values);
    return step_all(statement);
  }
  // Each statement is prepared after the one before it ran (it may use a table that one made).
  Statement statement(first);
  const char* end = query.c_str() + query.size();
  for (;;) {
    if (statement) {  // none for blank text or a lone comment
      bind_values(db_, statement.get(), values);
      step_all(statement.get());
      statement.reset();  // finished before the next is prepared
    }
    if (rest >= end) return;
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    check(db_, sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest), &raw, &tail));
    statement.reset(raw);
    rest = tail;
  }
}

ExecuteResult Connection::execute(const std::string& query, const Json& values) {
  const auto changes_before = sqlite3_total_changes64(db_);
  for_each_statement(query, values, [this](sqlite3_stmt* statement) {
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (code != SQLITE_DONE) fail(db_);
  });
  return {sqlite3_total_changes64(db_) - changes_before, sqlite3_last_insert_rowid(db_)};
}

void Connection::step_rows(sqlite3_stmt* statement, RowsText& rows) {
  // Columns are named at the first row: a kept statement re-prepared for a changed table may have more.
  rows.end_statement();
  int code;
  try {
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) rows.add_row(statement);
  } catch (const std::invalid_argument& error) {
    throw SqlError(error.what());
  }
  if (code != SQLITE_DONE) fail(db_);
}

bridge::JsonText Connection::select(const std::string& query, const Json& values) {
  RowsText rows;
  for_each_statement(query, values, [this, &rows](sqlite3_stmt* statement) { step_rows(statement, rows); });
  return std::move(rows).finish();
}

std::optional<bridge::JsonText> Connection::select_if_read_only(const std::string& query, const Json& values) {
  bool transaction_control = false;
  sqlite3_stmt* first = nullptr;
  const char* rest = nullptr;
  if (sqlite3_stmt* statement = cached(query, transaction_control, first, rest)) {
    if (!sqlite3_stmt_readonly(statement) || transaction_control) return std::nullopt;
    Lent lent{statement};
    RowsText rows;
    bind_values(db_, statement, values);
    step_rows(statement, rows);
    return std::move(rows).finish();
  }
  // Every statement is prepared before any runs, and only once.
  std::vector<Statement> statements;
  if (Statement statement(first); statement) {
    if (!sqlite3_stmt_readonly(statement.get()) || transaction_control) return std::nullopt;
    statements.push_back(std::move(statement));
  }
  const char* end = query.c_str() + query.size();
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    saw_transaction_control_ = false;
    check(db_, sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest), &raw, &tail));
    Statement statement(raw);
    rest = tail;
    if (!statement) continue;
    // BEGIN, COMMIT and their kind count as reading, but they belong to the writer's transaction.
    if (!sqlite3_stmt_readonly(statement.get()) || saw_transaction_control_) return std::nullopt;
    statements.push_back(std::move(statement));
  }
  RowsText rows;
  for (auto& statement : statements) {
    bind_values(db_, statement.get(), values);
    step_rows(statement.get(), rows);
  }
  return std::move(rows).finish();
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

void Connection::roll_back_if_open() {
  if (in_transaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace pelmora::plugins::sql
