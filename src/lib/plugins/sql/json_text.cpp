/*
 * Writes SQLite rows directly as the text of one JSON array of objects, without building a JSON
 * tree of the rows first. The constructor opens the array, add_row appends one object per row, and
 * finish closes it and gives the buffer away, so it comes last. Escaped column names are prepared
 * when a row finds keys_ empty and are reused by the rows after it. Names and text values both go
 * through append_json_string, whose false result for malformed UTF-8 becomes
 * std::invalid_argument.
 */
#include "plugins/sql/json_text.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace pelmora::plugins::sql {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void append(bridge::Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void append_unit(bridge::Bytes& out, unsigned unit) {
  const char escaped[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
  out.insert(out.end(), escaped, escaped + 6);
}

// Printable ASCII that goes out as it stands.
bool plain(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }

}  // namespace

// Non-ASCII characters become escapes, so the output is pure ASCII. On malformed input it cuts
// `out` back to its length at entry and returns false, leaving no half-written string.
bool append_json_string(std::string_view text, bridge::Bytes& out) {
  const std::size_t start = out.size();
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    const auto* run = p;
    while (p < end && plain(*p)) ++p;
    out.insert(out.end(), run, p);
    if (p == end) break;
    const unsigned c = *p;
    if (c < 0x80) {
      switch (c) {
        case '"': append(out, "\\\""); break;
        case '\\': append(out, "\\\\"); break;
        case '\b': append(out, "\\b"); break;
        case '\f': append(out, "\\f"); break;
        case '\n': append(out, "\\n"); break;
        case '\r': append(out, "\\r"); break;
        case '\t': append(out, "\\t"); break;
        default: append_unit(out, c);  // the other control characters and DEL
      }
      ++p;
      continue;
    }
    // One UTF-8 sequence: no overlong form, no surrogate, nothing past U+10FFFF.
    int more;
    unsigned code;
    // The lead byte gives the number of continuation bytes and the top bits of the code: for 0xc3
    // 0xa9, 0x03 shifted by six and joined with 0x29 makes 0xe9.
    if (c >= 0xc2 && c <= 0xdf) {
      more = 1, code = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      more = 2, code = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      more = 3, code = c & 0x07;
    } else {
      out.resize(start);
      return false;
    }
    // The distance to `end` includes the lead byte, so it must exceed `more`; this keeps the loop
    // below from reading past the text.
    if (end - p <= more) {
      out.resize(start);
      return false;
    }
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xc0) != 0x80) {
        out.resize(start);
        return false;
      }
      code = (code << 6) | (p[i] & 0x3f);
    }
    if ((more == 2 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff))) || (more == 3 && (code < 0x10000 || code > 0x10ffff))) {
      out.resize(start);
      return false;
    }
    p += more + 1;
    if (code <= 0xffff) {
      append_unit(out, code);
    } else {
      // Codes above 0xffff need a surrogate pair: U+1F600 leaves 0xf600, which gives 0xd83d and
      // 0xde00.
      code -= 0x10000;
      append_unit(out, 0xd800 + (code >> 10));
      append_unit(out, 0xdc00 + (code & 0x3ff));
    }
  }
  out.push_back('"');
  return true;
}

RowsText::RowsText() { text_.push_back('['); }

void RowsText::order_columns(sqlite3_stmt* statement) {
  const int count = sqlite3_column_count(statement);
  std::vector<std::pair<std::string, int>> columns;
  columns.reserve(static_cast<std::size_t>(count));
  for (int column = 0; column < count; ++column) {
    const char* name = sqlite3_column_name(statement, column);
    columns.emplace_back(name ? name : "", column);
  }
  // Stability keeps equal names in column order, so the last of a run is the rightmost: columns
  // id, name, id leave keys for columns 2 and 1.
  std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i + 1 < columns.size() && columns[i + 1].first == columns[i].first) continue;  // a later column of that name wins
    bridge::Bytes key;
    if (!append_json_string(columns[i].first, key)) throw std::invalid_argument("a column name is not UTF-8 text");
    key.push_back(':');
    keys_.emplace_back(columns[i].second, std::move(key));
  }
}

void RowsText::add_row(sqlite3_stmt* statement) {
  if (keys_.empty()) order_columns(statement);
  text_.push_back(first_row_ ? '{' : ',');
  if (!first_row_) text_.push_back('{');
  first_row_ = false;
  bool first_column = true;
  char number[32];
  for (const auto& [column, key] : keys_) {
    if (!first_column) text_.push_back(',');
    first_column = false;
    text_.insert(text_.end(), key.begin(), key.end());
    switch (sqlite3_column_type(statement, column)) {
      case SQLITE_INTEGER: {
        const auto written = std::to_chars(number, number + sizeof number, sqlite3_column_int64(statement, column));
        text_.insert(text_.end(), number, written.ptr);
        break;
      }
      case SQLITE_FLOAT:
        // The JSON library writes infinity as null, which has no JSON number form.
        append(text_, bridge::Json(sqlite3_column_double(statement, column)).dump());
        break;
      case SQLITE_TEXT: {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // Taking the length from SQLite keeps text after an embedded NUL. It is asked for after
        // the text, so it counts the UTF-8 bytes.
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        if (!append_json_string(std::string_view(chars, size), text_)) {
          // The unfinished row stays in text_, so this object must be dropped after the throw.
          throw std::invalid_argument(std::string("the text of column ") + sqlite3_column_name(statement, column) + " is not UTF-8");
        }
        break;
      }
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        // A blob becomes an array of byte values: 00 ff gives [0,255], an empty one [].
        text_.push_back('[');
        for (int i = 0; i < size; ++i) {
          if (i > 0) text_.push_back(',');
          const auto written = std::to_chars(number, number + sizeof number, static_cast<unsigned>(bytes[i]));
          text_.insert(text_.end(), number, written.ptr);
        }
        text_.push_back(']');
        break;
      }
      default:
        append(text_, "null");
    }
  }
  text_.push_back('}');
}

// Without any row the result is [].
bridge::JsonText RowsText::finish() && {
  text_.push_back(']');
  return {std::move(text_)};
}

}  // namespace pelmora::plugins::sql
