/*
 * Checks that text written straight into an answer matches, byte for byte, what the JSON library's
 * dump gives for the same values. Strings are compared with the dump directly. Rows are compared
 * by running one query twice: through the plugin's select command, and through a separate SQLite
 * connection on the same file that builds a JSON value first. Text that is not UTF-8 must be
 * refused by the string writer and must turn a whole select into an error.
 */
#include "plugins/sql/json_text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "plugins/common/test_call.h"
#include "plugins/sql/sql_plugin.h"

namespace pelmora::plugins::sql {
namespace {

namespace fs = std::filesystem;

// How the bridge writes a JSON value.
std::string bridge_dump(const bridge::Json& value) { return value.dump(-1, ' ', true); }

// Gives "refused" in place of the output when the writer returns false; accepted text starts with
// a quote mark, so the two cannot be confused.
std::string written(std::string_view text) {
  bridge::Bytes out;
  if (!append_json_string(text, out)) return "refused";
  return std::string(out.begin(), out.end());
}

TEST(JsonText, StringsComeOutAsTheBridgeWritesThem) {
  const char* const texts[] = {
      "",
      "plain ASCII / with a slash",
      "\"quoted\" and back\\slash",
      "\b\f\n\r\t",
      "\x01 \x1f \x7f",
      "کت ۱۲ — ي ك",
      "👗 and 𝄞",
      "mixed: SKU-12 سرمه‌ای\nline",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(written(text), bridge_dump(bridge::Json(text)));
  }
}

TEST(JsonText, TextThatIsNotUtf8IsRefusedWithNothingWritten) {
  const std::string texts[] = {
      "\xff",                      // never a UTF-8 byte
      std::string("\xc0\x80", 2),  // an overlong NUL
      "\xe0\x80\xaf",              // an overlong slash
      "\xed\xa0\x80",              // a surrogate
      "\xf4\x90\x80\x80",          // past U+10FFFF
      "ok \xe2\x82",               // cut short
      "\xe2(\xa1",                 // a continuation missing
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    // Starting with one byte shows both halves of the rule: what was there before stays, and
    // nothing of a valid start, such as "ok ", is left behind it.
    bridge::Bytes out{'x'};
    EXPECT_FALSE(append_json_string(text, out));
    EXPECT_EQ(out, bridge::Bytes{'x'});
    // The dump throws on the same bytes, so both ways of writing refuse them.
    EXPECT_THROW(bridge_dump(bridge::Json(text)), bridge::Json::type_error);
  }
}

class RowsTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("pelmora-rows-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    plugin_ = std::make_unique<SqlPlugin>(folder_);
    // The folder does not exist yet: the load creates it.
    testing::call(*plugin_, "plugin:sql|load", {{"db", "sqlite:rows.db"}});
  }
  void TearDown() override {
    // The plugin goes first, so that it has let go of its pools before their files are deleted.
    plugin_.reset();
    fs::remove_all(folder_);
  }

  bridge::Response send(const char* command, const std::string& query) {
    return testing::call(*plugin_, std::string("plugin:sql|") + command, {{"db", "sqlite:rows.db"}, {"query", query}, {"values", bridge::Json::array()}});
  }

  // The rows as a JSON value of objects built column by column, as the bridge answered them before.
  std::string as_json_value(const std::string& query) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((folder_ / "rows.db").c_str(), &db), SQLITE_OK);
    bridge::Json rows = bridge::Json::array();
    const char* rest = query.c_str();
    // Each prepare moves `rest` past one statement, so a text of two queries puts the rows of both
    // in one array; trailing blanks yield no statement.
    while (*rest) {
      sqlite3_stmt* statement = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db, rest, -1, &statement, &rest), SQLITE_OK) << sqlite3_errmsg(db);
      if (!statement) continue;
      while (sqlite3_step(statement) == SQLITE_ROW) {
        bridge::Json row = bridge::Json::object();
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
          bridge::Json value;
          switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER: value = sqlite3_column_int64(statement, c); break;
            case SQLITE_FLOAT: value = sqlite3_column_double(statement, c); break;
            case SQLITE_TEXT:
              value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)), sqlite3_column_bytes(statement, c));
              break;
            case SQLITE_BLOB: {
              const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, c));
              // A blob becomes an array of numbers: x'00ff10' is [0,255,16] and x'' is [].
              value = bridge::Json(std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement, c)));
              break;
            }
            default: value = nullptr;
          }
          row[sqlite3_column_name(statement, c)] = std::move(value);
        }
        rows.push_back(std::move(row));
      }
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return bridge_dump(rows);
  }

  fs::path folder_;
  std::unique_ptr<SqlPlugin> plugin_;
};

TEST_F(RowsTextTest, SelectAnswersTheBytesOfTheRowsAsAJsonValue) {
  // Three rows go in, and the last id is the smallest 64-bit integer.
  ASSERT_EQ(testing::shown(send("execute",
                                "CREATE TABLE r (id INTEGER PRIMARY KEY, data TEXT, n REAL, b BLOB);"
                                "INSERT INTO r VALUES (1, '{\"title\":\"کت ۱۲\",\"note\":\"a\\\"b\"}', 2.0, x'00ff10');"
                                "INSERT INTO r VALUES (2, '👗\n\t', 0.1, x'');"
                                "INSERT INTO r VALUES (-9223372036854775808, NULL, 1e300, NULL);")),
            "[3,-9223372036854775808]");
  // Some aliases come in an order other than name order, Y and y stay two keys, and the infinity
  // from 1e999 is dumped as null.
  const char* const queries[] = {
      "SELECT * FROM r ORDER BY id",
      "SELECT data AS z, id AS a, n AS m, b, -0.0 AS neg, 1e999 AS inf FROM r",
      "SELECT id AS x, data AS x, n AS Y, 'y' AS y FROM r",  // a name given twice keeps its last column
      "SELECT id FROM r WHERE id > 5",                      // no rows
      "SELECT id FROM r WHERE id = 1; SELECT n AS other FROM r WHERE id = 2",
      "SELECT count(*), sum(n), group_concat(data, '|') FROM r",
  };
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    const auto answer = send("select", query);
    const auto* text = std::get_if<bridge::JsonText>(&answer);
    // A select must answer with ready text; a JSON value or an error fails here.
    ASSERT_NE(text, nullptr) << testing::shown(answer);
    EXPECT_EQ(std::string(text->text.begin(), text->text.end()), as_json_value(query));
  }
}

TEST_F(RowsTextTest, TextThatIsNotUtf8FailsTheSelectWithAnError) {
  // The cast keeps the bytes: o, k and 0xff, which UTF-8 does not allow.
  send("execute", "CREATE TABLE r (t TEXT); INSERT INTO r VALUES (CAST(x'6f6bff' AS TEXT))");
  EXPECT_EQ(testing::shown(send("select", "SELECT t AS note FROM r")), "error: the text of column note is not UTF-8");
}

}  // namespace
}  // namespace pelmora::plugins::sql
