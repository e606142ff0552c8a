/*
 * Drives the sql plugin through its commands on a real database file and compares the answers as
 * text. Each test gets a fresh folder, a loaded database and three tables. Calls made with run and
 * select wait for their answer, while send returns a future so that several requests can be under
 * way together. An SQL function named gate() holds a select in the middle of its run, which lets
 * tests prove that other work goes on beside it. The rest covers binding, transactions, batches,
 * refused SQL, statements run again and closing.
 */
#include "plugins/sql/sql_plugin.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>

#include "plugins/common/test_call.h"

namespace pelmora::plugins::sql {
namespace {

using testing::call;
using testing::shown;
namespace fs = std::filesystem;

constexpr const char* kDb = "sqlite:pelmora.db";

// Holds every select that calls gate() until the test opens it, so tests can see work overlap.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  // Counts calls since the fixture was made and never goes down, so a test waits for a total, not
  // for how many are held now.
  int arrived = 0;
  // Once true it stays true: later gate() calls in the same test pass straight through.
  bool open = false;

  void pass() {
    // The arrival is announced before the wait, and the wait gives up the mutex, so the test and
    // further selects can get in. Both conditions share one condition variable, hence notify_all.
    std::unique_lock lock(mutex);
    ++arrived;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  bool wait_for_arrivals(int count) {
    std::unique_lock lock(mutex);
    // Gives false after 30 seconds instead of hanging, so a select that never starts shows up as a
    // failed assertion.
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return arrived >= count; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

// Blocks inside SQLite while the statement is being stepped, then yields 1. The Gate arrives as
// the user data given when the function was registered.
void gate_function(sqlite3_context* context, int, sqlite3_value**) {
  static_cast<Gate*>(sqlite3_user_data(context))->pass();
  sqlite3_result_int(context, 1);
}

class SqlPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep the folders of tests run in parallel processes apart.
    folder_ = fs::temp_directory_path() / ("pelmora-sql-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    // The hook registers gate() with the address of the fixture's Gate, so that Gate must outlive
    // the connections.
    plugin_ = std::make_unique<SqlPlugin>(folder_ / "config", [this](sqlite3* db) {
      sqlite3_create_function(db, "gate", 0, SQLITE_UTF8, &gate_, gate_function, nullptr, nullptr);
    });
    ASSERT_EQ(shown(call(*plugin_, "plugin:sql|load", {{"db", kDb}})), "\"sqlite:pelmora.db\"");
    run("CREATE TABLE items (id INTEGER PRIMARY KEY, a TEXT, b TEXT, n REAL)");
    run("CREATE TABLE parents (id INTEGER PRIMARY KEY)");
    run("CREATE TABLE children (id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL REFERENCES parents(id))");
  }
  void TearDown() override {
    // A test that stopped at a failed assertion may leave selects held in gate(). Opening it first
    // lets them finish; otherwise ending the plugin's pools could wait for them forever.
    gate_.release();
    plugin_.reset();
    fs::remove_all(folder_);
  }

  // A successful execute reads "[rows changed,last inserted id]", a failed one "error: " and the
  // message.
  std::string run(const std::string& query, bridge::Json values = bridge::Json::array()) {
    return shown(call(*plugin_, "plugin:sql|execute", {{"db", kDb}, {"query", query}, {"values", values}}));
  }
  std::string select(const std::string& query, bridge::Json values = bridge::Json::array()) {
    return shown(call(*plugin_, "plugin:sql|select", {{"db", kDb}, {"query", query}, {"values", values}}));
  }
  // Hands the request over without waiting for the answer. The promise sits in a shared_ptr
  // because the reply is copied on its way to the pool, and a promise itself cannot be copied.
  std::future<bridge::Response> send(const std::string& command, const std::string& query) {
    auto promise = std::make_shared<std::promise<bridge::Response>>();
    auto answer = promise->get_future();
    bridge::Request request;
    request.command = command;
    request.args = {{"db", kDb}, {"query", query}, {"values", bridge::Json::array()}};
    bridge::Reply reply = [promise](bridge::Response response) { promise->set_value(std::move(response)); };
    plugin_->handle(std::move(request), reply);
    return answer;
  }

  fs::path folder_;
  // Declared before the plugin, so it is destroyed after it.
  Gate gate_;
  std::unique_ptr<SqlPlugin> plugin_;
};

// Values are JSON text, parsed when the case runs. `afterwards` must not be null: an empty string
// means that the table is not looked at.
struct StatementCase {
  const char* name;
  const char* query;
  const char* values;
  const char* answer;      // of the statement itself
  const char* afterwards;  // "SELECT * FROM items" after it, when given
};

TEST_F(SqlPluginTest, StatementsBindAndAnswerAsThePageExpects) {
  // In the first case $3 takes 7, $2 "second" and $1 "first", so id is 7, a is "second" and b is
  // "first". The id 4611686018427387905 is 2^62 + 1, which a double would round to 2^62. True is
  // bound as 1 and comes back as "1" because column b is TEXT.
  const StatementCase cases[] = {
      {"placeholders bind by number, not by position", "INSERT INTO items (id, a, b) VALUES ($3, $2, $1)",
       R"(["first", "second", 7])", "[1,7]", R"([{"a":"second","b":"first","id":7,"n":null}])"},
      {"a 64-bit id keeps every digit", "INSERT INTO items (id) VALUES ($1)", "[4611686018427387905]",
       "[1,4611686018427387905]", R"([{"a":null,"b":null,"id":4611686018427387905,"n":null}])"},
      {"a fractional id is refused", "INSERT INTO items (id) VALUES ($1)", "[1.5]", "error: datatype mismatch", "[]"},
      {"fractions, null and booleans", "INSERT INTO items (id, a, b, n) VALUES (1, $1, $2, $3)", "[null, true, 2.25]",
       "[1,1]", R"([{"a":null,"b":"1","id":1,"n":2.25}])"},
      {"a missing value is refused", "INSERT INTO items (id, a) VALUES ($1, $2)", "[1]",
       "error: no value given for placeholder $2", "[]"},
      {"SQLite's own error text", "INSERT INTO nowhere VALUES (1)", "[]", "error: no such table: nowhere", ""},
      {"foreign keys are enforced", "INSERT INTO children (id, parent_id) VALUES (1, 99)", "[]",
       "error: FOREIGN KEY constraint failed", ""},
      {"schema statements change no rows", "CREATE INDEX idx_items_a ON items (a)", "[]", "[0,1]", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the table lets cases use the same ids and makes "[]" mean that a refused insert
    // left nothing.
    run("DELETE FROM items");
    EXPECT_EQ(run(c.query, bridge::Json::parse(c.values)), c.answer);
    if (*c.afterwards) {
      EXPECT_EQ(select("SELECT * FROM items ORDER BY id"), c.afterwards);
    }
  }
}

TEST_F(SqlPluginTest, DatabaseNamesOutsideTheConfigurationFolderAreRefused) {
  // The names fail for different reasons: a path separator, nothing after the scheme, the parent
  // folder, a second colon, or no "sqlite:" at the start.
  for (const char* db : {"sqlite:../x.db", "sqlite:/etc/x", "sqlite:", "sqlite:a/b.db", "sqlite:..",
                         "sqlite::memory:", "postgres:pelmora", "pelmora.db"}) {
    SCOPED_TRACE(db);
    // Looking backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(shown(call(*plugin_, "plugin:sql|load", {{"db", db}})).rfind("error: invalid database", 0), 0u);
  }
  EXPECT_TRUE(fs::exists(folder_ / "config" / "pelmora.db"));
  // This is where "sqlite:../x.db" would have ended up, one level above the config folder.
  EXPECT_FALSE(fs::exists(folder_ / "x.db"));
  // A valid name is not enough: a select does not load its database. The request also leaves out
  // `values`, which then count as an empty list.
  EXPECT_EQ(shown(call(*plugin_, "plugin:sql|select", {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}})),
            "error: database sqlite:other.db is not loaded");
}

TEST_F(SqlPluginTest, TransactionsSentThroughExecuteSpanTheStatementsBetween) {
  // The calls arrive one by one, so the open transaction has to live on between them. The select
  // in the middle must read where that transaction is open; elsewhere it would find no rows, as
  // nothing is committed yet.
  run("BEGIN TRANSACTION");
  run("INSERT INTO items (id, a) VALUES (1, 'kept')");
  EXPECT_EQ(select("SELECT a FROM items"), R"([{"a":"kept"}])") << "a unit of work reads its own changes";
  run("COMMIT");
  run("BEGIN TRANSACTION");
  run("INSERT INTO items (id, a) VALUES (2, 'undone')");
  run("UPDATE items SET a = 'changed' WHERE id = 1");
  // Takes back both the new row 2 and the change to row 1, which leaves "kept".
  run("ROLLBACK");
  EXPECT_EQ(select("SELECT id, a FROM items"), R"([{"a":"kept","id":1}])");
}

TEST_F(SqlPluginTest, SqlThatReachesBeyondItsDatabaseFileIsRefused) {
  const std::string outside = (folder_ / "outside").string();
  // The folder really exists, so a missing directory cannot be what stops a file from being
  // written there.
  fs::create_directories(outside);
  struct Case {
    const char* name;
    const char* command;
    std::string query;
    const char* answer;
  };
  const char* attach_refused = "error: not authorized";
  const char* vacuum_refused = "error: authorization denied";
  const char* extension_refused = "error: not authorized to use function: load_extension";
  const char* pragma_refused = "error: not authorized";
  const char* tokenizer_refused = "error: not authorized to use function: fts3_tokenizer";
  // Several statements are tried through both commands, since select and execute can run on
  // different connections and each must refuse. Whole messages are compared: a failure for another
  // reason, such as a missing extension file, would not pass.
  const Case cases[] = {
      {"attaching a file", "plugin:sql|execute", "ATTACH '" + outside + "/other.db' AS other", attach_refused},
      {"attaching a file through select", "plugin:sql|select", "ATTACH '" + outside + "/other.db' AS other",
       attach_refused},
      {"attaching a memory database", "plugin:sql|execute", "ATTACH ':memory:' AS other", attach_refused},
      {"copying the database elsewhere", "plugin:sql|execute", "VACUUM INTO '" + outside + "/copy.db'",
       vacuum_refused},
      {"copying it through select", "plugin:sql|select", "VACUUM INTO '" + outside + "/copy.db'", vacuum_refused},
      {"loading an extension", "plugin:sql|select", "SELECT load_extension('" + outside + "/x.so')",
       extension_refused},
      {"loading an extension inside a write", "plugin:sql|execute",
       "INSERT INTO items (id, a) VALUES (1, load_extension('" + outside + "/x.so'))", extension_refused},
      {"making the schema writable", "plugin:sql|execute", "PRAGMA writable_schema = ON", pragma_refused},
      {"making the schema writable through select", "plugin:sql|select", "PRAGMA writable_schema = 1", pragma_refused},
      {"a pragma the program does not use, as a table", "plugin:sql|select", "SELECT * FROM pragma_index_list('items')",
       pragma_refused},
      {"moving temporary files", "plugin:sql|execute", "PRAGMA temp_store_directory = '" + outside + "'",
       pragma_refused},
      {"moving data files", "plugin:sql|execute", "PRAGMA data_store_directory = '" + outside + "'", pragma_refused},
      {"a pragma the program does not use", "plugin:sql|execute", "PRAGMA cell_size_check = ON", pragma_refused},
      {"reading a tokenizer's pointer", "plugin:sql|select", "SELECT fts3_tokenizer('simple')", tokenizer_refused},
      {"registering a tokenizer", "plugin:sql|execute", "SELECT fts3_tokenizer('mine', x'0100000000000000')",
       tokenizer_refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(call(*plugin_, c.command, {{"db", kDb}, {"query", c.query}})), c.answer);
  }
  // An error message alone would not show that no file was created before the refusal.
  EXPECT_TRUE(fs::is_empty(outside));
  // From here on come the statements that must keep working under the same restrictions.
  EXPECT_EQ(run("VACUUM"), "[0,0]") << "a plain VACUUM uses a nameless temporary file and stays allowed";
  EXPECT_EQ(select("SELECT count(*) AS c FROM items"), R"([{"c":0}])");
  EXPECT_EQ(select("PRAGMA foreign_keys"), R"([{"foreign_keys":1}])") << "the program's own pragmas still run";
  EXPECT_EQ(run("PRAGMA cache_size = -65536").find("error"), std::string::npos) << "a large restore's page cache";
  EXPECT_EQ(run("PRAGMA shrink_memory").find("error"), std::string::npos) << "and giving it back";
  EXPECT_EQ(select("SELECT name FROM pragma_table_info('items') ORDER BY cid LIMIT 1"), R"([{"name":"id"}])");
  // With content='items' the search table keeps only its index, so the row is written to both
  // tables. The trigram tokenizer finds parts of words, here "coa" in "coat". The query asks for
  // the rowid alone, because items has no column named text.
  run("CREATE VIRTUAL TABLE found USING fts5(text, content='items', content_rowid='id', tokenize='trigram')");
  run("INSERT INTO items (id, a) VALUES (5, 'wool coat')");
  run("INSERT INTO found (rowid, text) VALUES (5, 'wool coat')");
  EXPECT_EQ(select("SELECT rowid AS id FROM found WHERE found MATCH 'coa'"), R"([{"id":5}])")
      << "the search tables' own pragma still runs";
}

// Opens and ends transactions with select, changes rows with execute in between, and checks that
// both work on the same transaction. The last update of a case runs after the transaction has
// ended; its value is what all later reads must see.
TEST_F(SqlPluginTest, TransactionStatementsThroughSelectRunOnTheWriter) {
  struct Step {
    const char* command;  // "select" or "execute"
    const char* query;
    const char* answer;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const char* read = "SELECT a FROM items WHERE id = 1";
  // Statements without rows answer "[]" through select. In the last case the BEGIN adds nothing to
  // the answer, so only the row of the SELECT behind it appears, and the transaction stays open
  // until the COMMIT.
  const Case cases[] = {
      {"BEGIN and COMMIT",
       {{"select", "BEGIN", "[]"},
        {"execute", "UPDATE items SET a = 'inside' WHERE id = 1", "[1,1]"},
        {"select", read, R"([{"a":"inside"}])"},
        {"select", "COMMIT", "[]"},
        {"execute", "UPDATE items SET a = 'after' WHERE id = 1", "[1,1]"}}},
      {"BEGIN and ROLLBACK",
       {{"select", "BEGIN IMMEDIATE", "[]"},
        {"execute", "UPDATE items SET a = 'undone' WHERE id = 1", "[1,1]"},
        {"select", "ROLLBACK", "[]"},
        {"execute", "UPDATE items SET a = 'after' WHERE id = 1", "[1,1]"}}},
      {"SAVEPOINT and RELEASE",
       {{"select", "SAVEPOINT page_unit", "[]"},
        {"execute", "UPDATE items SET a = 'inside' WHERE id = 1", "[1,1]"},
        {"select", read, R"([{"a":"inside"}])"},
        {"select", "RELEASE page_unit", "[]"},
        {"execute", "UPDATE items SET a = 'after' WHERE id = 1", "[1,1]"}}},
      {"BEGIN at the head of a text of several statements",
       {{"select", "BEGIN; SELECT a FROM items WHERE id = 1", R"([{"a":"before"}])"},
        {"execute", "UPDATE items SET a = 'inside' WHERE id = 1", "[1,1]"},
        {"select", read, R"([{"a":"inside"}])"},
        {"select", "COMMIT", "[]"},
        {"execute", "UPDATE items SET a = 'after' WHERE id = 1", "[1,1]"}}},
  };
  // Twice: the second round runs every text again, as kept prepared from the first.
  for (int round = 1; round <= 2; ++round)
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(" round ") + std::to_string(round));
    run("DELETE FROM items");
    // Also makes 1 the last inserted id, which is why the updates answer "[1,1]".
    run("INSERT INTO items (id, a) VALUES (1, 'before')");
    for (const auto& step : c.steps) {
      SCOPED_TRACE(step.query);
      // One side is made a std::string so that the characters are compared, not two pointers.
      EXPECT_EQ(step.command == std::string("select") ? select(step.query) : run(step.query), step.answer);
    }
    // Every reader sees the last change: none of them kept a snapshot of its own.
    std::vector<std::future<bridge::Response>> reads;
    // All nine are sent before any answer is awaited, so they can spread over several connections.
    // One still inside an old snapshot would answer "before" or "inside".
    for (int i = 0; i < 9; ++i) reads.push_back(send("plugin:sql|select", read));
    for (auto& answer : reads) EXPECT_EQ(shown(answer.get()), R"([{"a":"after"}])");
  }
}

// Texts are kept prepared between runs: a text run again must answer as if it were new.
TEST_F(SqlPluginTest, TextsRunAgainAnswerAsNewOnes) {
  // The same text is run before and after the table is replaced, and again after many others.
  const std::string shapes = "SELECT * FROM shapes ORDER BY a";
  run("CREATE TABLE shapes (a INTEGER)");
  run("INSERT INTO shapes (a) VALUES (1)");
  EXPECT_EQ(select(shapes), R"([{"a":1}])");
  run("DROP TABLE shapes");
  run("CREATE TABLE shapes (a INTEGER, b TEXT)");
  run("INSERT INTO shapes (a, b) VALUES (2, 'new')");
  // The star was first expanded to one column; the second run has to give two, with the new names
  // as keys.
  EXPECT_EQ(select(shapes), R"([{"a":2,"b":"new"}])") << "a changed table is read in its new shape";

  const std::string insert = "INSERT INTO items (id, a) VALUES ($1, $2)";
  // The first value was already bound when the second was found missing.
  EXPECT_EQ(run(insert, {1}), "error: no value given for placeholder $2");
  EXPECT_EQ(run(insert, {1, "x"}), "[1,1]") << "a run that failed binding leaves nothing bound";
  // The constraint fails while the statement runs, and the next line uses the same text again, so
  // a failed run must leave it ready for new values.
  EXPECT_EQ(run(insert, {1, "y"}), "error: UNIQUE constraint failed: items.id");
  EXPECT_EQ(run(insert, {2, "y"}), "[1,2]");
  // The null has to replace the "y" bound by the run before.
  EXPECT_EQ(run(insert, {3, nullptr}), "[1,3]");
  EXPECT_EQ(select("SELECT id, a FROM items ORDER BY id"), R"([{"a":"x","id":1},{"a":"y","id":2},{"a":null,"id":3}])");

  // A select that fails on its second row, then runs again once that row is gone.
  const std::string failing = "SELECT CASE WHEN id = 2 THEN abs(-9223372036854775807 - 1) ELSE id END AS v FROM items ORDER BY id";
  // The CASE calls abs() on the smallest 64-bit integer, which has no positive counterpart, so row
  // 2 overflows. Row 1 was already read by then, yet the answer is the error alone and not a
  // partial list.
  EXPECT_EQ(select(failing), "error: integer overflow");
  run("DELETE FROM items WHERE id = 2");
  EXPECT_EQ(select(failing), R"([{"v":1},{"v":3}])");
  EXPECT_EQ(run("INSERT INTO items (id, a) VALUES (4, 'written after')"), "[1,4]") << "the failed select holds no lock";

  // More texts than are kept: the first still runs after the others pushed it out.
  for (int i = 0; i < 300; ++i) select("SELECT " + std::to_string(i) + " AS n");
  // The 300 different texts above ran in between; this one and the first of them must both still
  // answer correctly.
  EXPECT_EQ(select(shapes), R"([{"a":2,"b":"new"}])");
  EXPECT_EQ(select("SELECT 0 AS n"), R"([{"n":0}])");
  // The changes of both inserts are added up, 1 + 1, and the id is that of the last one, 6.
  EXPECT_EQ(run("INSERT INTO items (id, a) VALUES (5, 'e'); INSERT INTO items (id, a) VALUES (6, 'f')"), "[2,6]")
      << "a text of several statements runs them all";
  // The insert could not be prepared beforehand, as its table does not exist until the first
  // statement has run. The CREATE adds no changes, hence 1.
  EXPECT_EQ(run("CREATE TABLE later (x INTEGER PRIMARY KEY); INSERT INTO later (x) VALUES (7)"), "[1,7]")
      << "a statement is prepared after the one before it ran";
}

// An INSERT with RETURNING gives rows and also writes. The execute after it shows that the write
// was finished and holds no lock, and the last select that both rows were kept.
TEST_F(SqlPluginTest, ASelectThatWritesTakesItsTurnOnTheWriter) {
  EXPECT_EQ(select("INSERT INTO items (id, a) VALUES ($1, 'returned') RETURNING id, a", bridge::Json::array({9})),
            R"([{"a":"returned","id":9}])");
  EXPECT_EQ(run("INSERT INTO items (id, a) VALUES (10, 'after')"), "[1,10]");
  EXPECT_EQ(select("SELECT id FROM items ORDER BY id"), R"([{"id":9},{"id":10}])");
}

TEST_F(SqlPluginTest, BatchIsAllOrNothing) {
  const auto batch = [this](bridge::Json statements) {
    return shown(call(*plugin_, "plugin:sql|execute_batch", {{"db", kDb}, {"statements", statements}}));
  };
  // A batch answers one pair of changes and last id for each statement. The child refers to parent
  // 5, which the statement before it has just added.
  EXPECT_EQ(batch({{{"query", "INSERT INTO parents (id) VALUES ($1)"}, {"values", {5}}},
                   {{"query", "INSERT INTO children (id, parent_id) VALUES ($1, $2)"}, {"values", {1, 5}}}}),
            "[[1,5],[1,1]]");
  // There is no parent 404, so the second insert fails; one error then stands for the whole batch.
  EXPECT_EQ(batch({{{"query", "INSERT INTO parents (id) VALUES (6)"}},
                   {{"query", "INSERT INTO children (id, parent_id) VALUES (2, 404)"}}}),
            "error: FOREIGN KEY constraint failed");
  EXPECT_EQ(select("SELECT id FROM parents"), R"([{"id":5}])") << "the first statement was undone too";

  // A statement without a text repeats the one before it; the first must have one.
  EXPECT_EQ(batch({{{"query", "INSERT INTO parents (id) VALUES ($1)"}, {"values", {10}}}, {{"values", {11}}}, {{"values", {12}}},
                   {{"query", "INSERT INTO children (id, parent_id) VALUES ($1, $2)"}, {"values", {3, 10}}}, {{"values", {4, 12}}}}),
            "[[1,10],[1,11],[1,12],[1,3],[1,4]]");
  // There is no earlier text to repeat, so the list is refused before a statement reaches the
  // pool.
  EXPECT_EQ(batch({{{"values", {13}}}}), "error: missing text argument `query`");
  // Children go first: foreign keys are enforced, and parents 10 and 12 are still referred to.
  // Parent 5 remains for the check at the end.
  run("DELETE FROM children");
  run("DELETE FROM parents WHERE id >= 10");

  // Inside a transaction the page opened itself, a failed batch undoes only its own statements.
  run("BEGIN");
  // Belongs to the page's transaction and not to the batch, so it must survive the failure below.
  run("INSERT INTO parents (id) VALUES (7)");
  EXPECT_EQ(batch({{{"query", "INSERT INTO parents (id) VALUES (8)"}}, {{"query", "INSERT INTO nowhere VALUES (1)"}}}),
            "error: no such table: nowhere");
  run("COMMIT");
  // Parent 8 is gone with its batch, while 7 was committed by the page.
  EXPECT_EQ(select("SELECT id FROM parents ORDER BY id"), R"([{"id":5},{"id":7}])");
}

TEST_F(SqlPluginTest, TwoSelectsRunSideBySide) {
  auto first = send("plugin:sql|select", "SELECT gate() AS g");
  auto second = send("plugin:sql|select", "SELECT gate() AS g");
  // The first select cannot leave gate() before the release, so a count of two means that both
  // were running at once.
  ASSERT_TRUE(gate_.wait_for_arrivals(2)) << "the second select waited for the first";
  gate_.release();
  EXPECT_EQ(shown(first.get()), R"([{"g":1}])");
  EXPECT_EQ(shown(second.get()), R"([{"g":1}])");
}

TEST_F(SqlPluginTest, AWriteGoesThroughDuringALongSelect) {
  run("INSERT INTO items (id, a) VALUES (1, 'before')");
  auto reading = send("plugin:sql|select", "SELECT a, gate() AS g FROM items");
  // Once gate() is reached the select is reading its row, so the insert below is certain to fall
  // in the middle of it.
  ASSERT_TRUE(gate_.wait_for_arrivals(1));
  EXPECT_EQ(run("INSERT INTO items (id, a) VALUES (2, 'during')"), "[1,2]");
  gate_.release();
  // Row 2 is already written when the select goes on, but it is missing here.
  EXPECT_EQ(shown(reading.get()), R"([{"a":"before","g":1}])") << "the select sees the data as it began";
  EXPECT_EQ(select("SELECT count(*) AS c FROM items"), R"([{"c":2}])");
}

TEST_F(SqlPluginTest, StatementsThroughExecuteRunInTheOrderSent) {
  std::vector<std::future<bridge::Response>> answers;
  for (int i = 1; i <= 200; ++i) {
    // Each row stores how many rows were there before it. Run in order, insert 3 finds two rows
    // and stores 2, which is its id less one; an insert that overtook another would store a
    // different count.
    answers.push_back(send("plugin:sql|execute", "INSERT INTO items (id, a) VALUES (" + std::to_string(i) +
                                                     ", (SELECT count(*) FROM items))"));
  }
  for (auto& answer : answers) answer.get();
  // Column a is TEXT, so SQLite compares the number id - 1 as text too: '2' against '2'.
  EXPECT_EQ(select("SELECT count(*) AS c FROM items WHERE a <> id - 1"), R"([{"c":0}])");
}

TEST_F(SqlPluginTest, CloseEndsThePool) {
  EXPECT_EQ(shown(call(*plugin_, "plugin:sql|close", {{"db", kDb}})), "true");
  EXPECT_EQ(select("SELECT 1"), "error: database sqlite:pelmora.db is not loaded");
  // Closing removed the pool, not the file. After a new load the count works because the parents
  // table made in SetUp is still there.
  EXPECT_EQ(shown(call(*plugin_, "plugin:sql|load", {{"db", kDb}})), "\"sqlite:pelmora.db\"");
  EXPECT_EQ(select("SELECT count(*) AS c FROM parents"), R"([{"c":0}])");
}

}  // namespace
}  // namespace pelmora::plugins::sql
