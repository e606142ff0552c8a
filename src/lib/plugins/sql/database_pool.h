#pragma once
// The connections of one database: one writer that runs every change in the order sent, and up to nine
// readers that answer selects side by side.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "plugins/common/work_queue.h"
#include "plugins/sql/connection.h"

namespace pelmora::plugins::sql {

// Runs on every new connection before it is used (tests register SQL functions with it).
using ConnectionHook = std::function<void(sqlite3*)>;

struct Statement {
  std::string query;
  Json values = Json::array();
};

// A JSON value, or rows already written as JSON text.
using Answer = std::variant<Json, bridge::JsonText>;
// Either the answer or SQLite's error text.
using Outcome = std::variant<Json, bridge::JsonText, SqlError>;
using Done = std::function<void(Outcome)>;
// Work on one connection; throws SqlError.
using Work = std::function<Answer(Connection&)>;

class DatabasePool {
 public:
  static constexpr std::size_t kMaxConnections = 10;

  DatabasePool(std::filesystem::path file, ConnectionHook hook);  // opens the writer; throws SqlError
  ~DatabasePool();                                                // finishes what was sent, then closes
  DatabasePool(const DatabasePool&) = delete;
  DatabasePool& operator=(const DatabasePool&) = delete;

  // Answers [rows affected, last insert id].
  void execute(Statement statement, Done done);
  // Answers the rows; runs beside other selects unless the writer holds an open transaction, so that a
  // unit of work reads its own changes.
  void select(Statement statement, Done done);
  // Runs the statements as one unit: all of them or none. Answers one [rows, id] pair per statement.
  void execute_batch(std::vector<Statement> statements, Done done);

 private:
  void run_on_writer(Work work, Done done);
  // `task` gets the thread's reader, or nothing when it could not be opened.
  void run_on_reader(std::function<void(Connection*)> task);
  void reader_loop();

  std::filesystem::path file_;
  ConnectionHook hook_;
  std::unique_ptr<Connection> writer_;
  std::atomic<bool> writer_in_transaction_{false};

  std::mutex readers_mutex_;
  std::condition_variable readers_wake_;
  std::deque<std::function<void(Connection*)>> reader_tasks_;
  std::vector<std::thread> readers_;
  std::size_t idle_readers_ = 0;
  bool stopping_ = false;

  WorkQueue writer_queue_;  // last member: its thread stops first, before the writer closes
};

}  // namespace pelmora::plugins::sql
