// The floor of the bridge benchmark: the same statements run directly on SQLite, with the same connection
// settings as the SQL plugin. Prints one JSON line of timings.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

sqlite3* db = nullptr;

// Anything but these three success codes ends the program with status 1, so a failed statement
// never leads to a line of timings.
void check(int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// Prepares, binds, steps and finalises, as the plugin does for every statement it is sent.
void run(const char* query, long long id = -1, const char* text = nullptr) {
  sqlite3_stmt* statement = nullptr;
  check(sqlite3_prepare_v2(db, query, -1, &statement, nullptr));
  // Parameters are found by name, not position. A negative id or a null text leaves its parameter
  // unbound, for statements that have none.
  if (id >= 0) check(sqlite3_bind_int64(statement, sqlite3_bind_parameter_index(statement, "$1"), id));
  if (text)
    check(sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, "$2"), text, -1, SQLITE_TRANSIENT));
  int code;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    // Fetching every column puts the cost of reading the values into the timing.
    for (int column = 0; column < sqlite3_column_count(statement); ++column) sqlite3_column_text(statement, column);
  }
  check(code);
  sqlite3_finalize(statement);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bridge_floor <database file> <selects> <inserts>\n");
    return 2;
  }
  const int selects = std::atoi(argv[2]);
  const int inserts = std::atoi(argv[3]);
  check(sqlite3_open(argv[1], &db));
  sqlite3_busy_timeout(db, 5000);
  // sqlite3_exec runs both statements of the text; run() would prepare only the first.
  check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr));
  run("CREATE TABLE IF NOT EXISTS bench (id INTEGER PRIMARY KEY, data TEXT NOT NULL)");
  // Rows from an earlier run on the same file would collide with the fixed ids below.
  run("DELETE FROM bench");
  run("INSERT INTO bench (id, data) VALUES ($1, $2)", 1, "{\"title\":\"one row\"}");
  const std::string data = "{\"title\":\"پیراهن\",\"sku\":\"SH-001\",\"price\":1250000}";

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < selects; ++i) run("SELECT id, data FROM bench WHERE id = $1", 1);
  const double select_seconds = seconds_since(start) / selects;

  start = std::chrono::steady_clock::now();
  // Outside a transaction each insert commits by itself. Ids start at 100000 here and at 200000
  // below, so the two ranges stay apart for up to 100000 inserts.
  for (int i = 0; i < inserts; ++i) run("INSERT INTO bench (id, data) VALUES ($1, $2)", 100000 + i, data.c_str());
  const double one_by_one = seconds_since(start);

  start = std::chrono::steady_clock::now();
  run("BEGIN TRANSACTION");
  for (int i = 0; i < inserts; ++i) run("INSERT INTO bench (id, data) VALUES ($1, $2)", 200000 + i, data.c_str());
  // The commit belongs inside the timing, since it is part of the cost being compared.
  run("COMMIT");
  const double one_transaction = seconds_since(start);

  // "select" is the average of one statement, while the other two are totals for all inserts.
  std::printf("{\"select\": %.9f, \"oneByOne\": %.6f, \"oneTransaction\": %.6f}\n", select_seconds, one_by_one,
              one_transaction);
  sqlite3_close(db);
  return 0;
}
