#pragma once
// Rows written straight into the answer's text, in the very bytes the bridge gives a JSON value (nlohmann's
// dump with every character past ASCII as \uXXXX): a large select never exists as a JSON value as well.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/command.h"

struct sqlite3_stmt;

namespace pelmora::plugins::sql {

// Appends `text` as a JSON string; false, having appended nothing, for text that is not UTF-8.
bool append_json_string(std::string_view text, bridge::Bytes& out);

// A JSON array of rows, one object per row keyed by column name, keys in name order (a name given twice
// keeps its last column), as a JSON object of them would be written.
class RowsText {
 public:
  RowsText();
  // Appends the statement's current row. Throws std::invalid_argument for text that is not UTF-8.
  void add_row(sqlite3_stmt* statement);
  // Ends the rows of a statement: the next statement may have other columns.
  void end_statement() { keys_.clear(); }
  bridge::JsonText finish() &&;

 private:
  void order_columns(sqlite3_stmt* statement);

  bridge::Bytes text_;
  bool first_row_ = true;
  // Each kept column's index and its written key ("\"name\":"), in the order written.
  std::vector<std::pair<int, bridge::Bytes>> keys_;
};

}  // namespace pelmora::plugins::sql
