#include "plugins/sql/database_pool.h"

#include <sqlite3.h>

namespace pelmora::plugins::sql {
namespace {

Json pair_of(const ExecuteResult& result) { return Json::array({result.rows_affected, result.last_insert_id}); }

// Runs `work` and hands its answer, or the statement's error, to `done`.
void answer(const Done& done, const std::function<Json()>& work) {
  Outcome outcome{Json()};
  try {
    outcome = work();
  } catch (const SqlError& error) {
    outcome = error;
  }
  done(std::move(outcome));
}

}  // namespace

DatabasePool::DatabasePool(std::filesystem::path file, ConnectionHook hook)
    : file_(std::move(file)), hook_(std::move(hook)), writer_(std::make_unique<Connection>(file_)) {
  if (hook_) hook_(writer_->handle());
}

DatabasePool::~DatabasePool() {
  {
    std::lock_guard lock(readers_mutex_);
    stopping_ = true;
  }
  readers_wake_.notify_all();
  for (auto& reader : readers_) reader.join();
}

void DatabasePool::note_transaction_state() { writer_in_transaction_ = writer_->in_transaction(); }

void DatabasePool::run_on_writer(std::function<void(Connection&)> task) {
  writer_queue_.post([this, task = std::move(task)] {
    task(*writer_);
    note_transaction_state();
  });
}

void DatabasePool::run_on_reader(std::function<void(Connection&)> task) {
  std::lock_guard lock(readers_mutex_);
  reader_tasks_.push_back(std::move(task));
  if (idle_readers_ == 0 && readers_.size() + 1 < kMaxConnections) {
    readers_.emplace_back([this] { reader_loop(); });
  } else {
    readers_wake_.notify_one();
  }
}

void DatabasePool::reader_loop() {
  std::unique_ptr<Connection> connection;
  try {
    connection = std::make_unique<Connection>(file_);
    if (hook_) hook_(connection->handle());
  } catch (const SqlError&) {
    connection.reset();  // without a reader of its own, this thread hands its work to the writer
  }
  std::unique_lock lock(readers_mutex_);
  for (;;) {
    ++idle_readers_;
    readers_wake_.wait(lock, [this] { return stopping_ || !reader_tasks_.empty(); });
    --idle_readers_;
    if (reader_tasks_.empty()) return;
    auto task = std::move(reader_tasks_.front());
    reader_tasks_.pop_front();
    lock.unlock();
    if (connection) {
      task(*connection);
    } else {
      run_on_writer(std::move(task));
    }
    lock.lock();
  }
}

void DatabasePool::execute(Statement statement, Done done) {
  run_on_writer([statement = std::move(statement), done = std::move(done)](Connection& writer) {
    answer(done, [&] { return pair_of(writer.execute(statement.query, statement.values)); });
  });
}

void DatabasePool::select(Statement statement, Done done) {
  std::string query = statement.query;
  auto read = [statement = std::move(statement), done = std::move(done)](Connection& connection) {
    answer(done, [&] { return connection.select(statement.query, statement.values); });
  };
  if (writer_in_transaction_) {
    run_on_writer(std::move(read));
    return;
  }
  run_on_reader([this, read = std::move(read), query = std::move(query)](Connection& reader) mutable {
    // A select that changes data (INSERT … RETURNING) takes its turn on the writer like any change.
    if (reader.reads_only(query)) {
      read(reader);
    } else {
      run_on_writer(std::move(read));
    }
  });
}

void DatabasePool::execute_batch(std::vector<Statement> statements, Done done) {
  run_on_writer([statements = std::move(statements), done = std::move(done)](Connection& writer) {
    // A savepoint works both alone and inside a transaction the page opened itself.
    answer(done, [&] {
      writer.execute("SAVEPOINT pelmora_batch", Json::array());
      try {
        Json results = Json::array();
        for (const auto& statement : statements) {
          results.push_back(pair_of(writer.execute(statement.query, statement.values)));
        }
        writer.execute("RELEASE pelmora_batch", Json::array());
        return results;
      } catch (const SqlError&) {
        try {
          writer.execute("ROLLBACK TO pelmora_batch; RELEASE pelmora_batch", Json::array());
        } catch (const SqlError&) {
          // SQLite already undid the whole transaction; the statement's own error is the one to report
        }
        throw;
      }
    });
  });
}

}  // namespace pelmora::plugins::sql
