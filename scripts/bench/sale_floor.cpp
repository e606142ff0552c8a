// The floor of the in-program sale: the statements each timed sale sent through the bridge (recorded by
// the page), run directly on SQLite with the SQL plugin's connection settings, the writes in one
// transaction. Each sale runs once, as in the program: a sale replayed would find its records in the
// cache, while each sale of the program reads and writes other ones.
//   sale_floor <database> <sales.json> <warm>   prints the median milliseconds of one sale
// sales.json holds one list of calls per sale; the first <warm> sales only warm the connection up, as the
// program's long-open connection is.
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

using Json = nlohmann::json;

namespace {

sqlite3* db = nullptr;

void check(int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// Prepared once per text and kept, as the plugin keeps them.
std::unordered_map<std::string, sqlite3_stmt*> prepared;

// Binds "$N" by name as the plugin does (integral numbers as 64-bit integers), steps and reads every column.
void run(const std::string& query, const Json& values) {
  sqlite3_stmt*& statement = prepared[query];
  if (!statement) check(sqlite3_prepare_v3(db, query.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = sqlite3_bind_parameter_index(statement, ("$" + std::to_string(i + 1)).c_str());
    if (index == 0) continue;
    const Json& value = values[i];
    if (value.is_number_integer()) check(sqlite3_bind_int64(statement, index, value.get<long long>()));
    else if (value.is_number()) check(sqlite3_bind_double(statement, index, value.get<double>()));
    else if (value.is_string()) check(sqlite3_bind_text(statement, index, value.get_ref<const std::string&>().c_str(), -1, SQLITE_TRANSIENT));
    else if (value.is_boolean()) check(sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0));
    else check(sqlite3_bind_null(statement, index));
  }
  int code;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column) sqlite3_column_text(statement, column);
  }
  check(code);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: sale_floor <database> <sales.json> <warm>\n");
    return 2;
  }
  std::ifstream file(argv[2]);
  const Json sales = Json::parse(file);
  const std::size_t warm = std::strtoul(argv[3], nullptr, 10);
  if (sales.size() <= warm) {
    std::fprintf(stderr, "sale_floor: %zu sales, none left to time after %zu to warm up\n", sales.size(), warm);
    return 2;
  }
  check(sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr));
  sqlite3_busy_timeout(db, 5000);
  check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr));
  std::vector<double> times;
  for (std::size_t sale = 0; sale < sales.size(); ++sale) {
    const auto start = std::chrono::steady_clock::now();
    for (const Json& call : sales[sale]) {
      if (call["command"] == "execute_batch") {
        check(sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr));
        std::string query;  // a statement without a text repeats the one before it
        for (const Json& statement : call["statements"]) {
          if (statement.contains("query")) query = statement["query"];
          run(query, statement["values"]);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
      } else {
        run(call["query"], call["values"]);
      }
    }
    if (sale >= warm) times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.3f\n", times[times.size() / 2]);
  for (auto& [query, statement] : prepared) sqlite3_finalize(statement);
  sqlite3_close(db);
  return 0;
}
