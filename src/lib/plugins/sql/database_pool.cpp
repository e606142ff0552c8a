#include "plugins/sql/database_pool.h"

#include <sqlite3.h>

namespace pelmora::plugins::sql {
namespace {

Json pair_of(const ExecuteResult& result) { return Json::array({result.rows_affected, result.last_insert_id}); }

// The answer of `work`, or the statement's error.
Outcome outcome_of(const std::function<Answer()>& work) {
  try {
    return std::visit([](auto&& answer) -> Outcome { return std::move(answer); }, work());
  } catch (const SqlError& error) {
    return error;
  }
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

void DatabasePool::run_on_writer(Work work, Done done) {
  writer_queue_.post([this, work = std::move(work), done = std::move(done)] {
    Outcome outcome = outcome_of([&] { return work(*writer_); });
    // Known before the page hears the answer, so that its next select joins an open transaction.
    writer_in_transaction_ = writer_->in_transaction();
    done(std::move(outcome));
  });
}

void DatabasePool::run_on_reader(std::function<void(Connection*)> task) {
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
    task(connection.get());
    lock.lock();
  }
}

void DatabasePool::execute(Statement statement, Done done) {
  run_on_writer(
      [statement = std::move(statement)](Connection& writer) -> Answer {
        return pair_of(writer.execute(statement.query, statement.values));
      },
      std::move(done));
}

void DatabasePool::select(Statement statement, Done done) {
  auto shared = std::make_shared<Statement>(std::move(statement));
  Work on_writer = [shared](Connection& writer) -> Answer { return writer.select(shared->query, shared->values); };
  if (writer_in_transaction_) return run_on_writer(std::move(on_writer), std::move(done));
  run_on_reader([this, shared, on_writer = std::move(on_writer), done = std::move(done)](Connection* reader) mutable {
    if (!reader) return run_on_writer(std::move(on_writer), std::move(done));
    std::optional<bridge::JsonText> rows;
    Outcome outcome = outcome_of([&]() -> Answer {
      rows = reader->select_if_read_only(shared->query, shared->values);
      return Json();
    });
    reader->roll_back_if_open();  // a reader never keeps a snapshot between selects
    if (std::holds_alternative<SqlError>(outcome)) return done(std::move(outcome));
    // A select that changes data (INSERT … RETURNING) or a transaction statement takes its turn on the
    // writer like any change.
    if (!rows) return run_on_writer(std::move(on_writer), std::move(done));
    done(std::move(*rows));
  });
}

void DatabasePool::execute_batch(std::vector<Statement> statements, Done done) {
  run_on_writer(
      [statements = std::move(statements)](Connection& writer) -> Answer {
        // A savepoint works both alone and inside a transaction the page opened itself.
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
      },
      std::move(done));
}

}  // namespace pelmora::plugins::sql
