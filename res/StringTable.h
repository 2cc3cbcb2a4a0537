// The console's string table: id -> UTF-16 text. The program's own (Simplified Chinese) table is built in, each
// id in one of res/strings/*.txt (the build stops on an id given twice); a language file of the same form, loaded
// at start, replaces the texts it holds under the same ids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class CStringTable {
 public:
  // The process-wide table, filled with the built-in texts on first use.
  static CStringTable& Instance();

  // The text of id, or an empty text when the table has none.
  const std::u16string& Get(uint32_t id) const;
  bool Has(uint32_t id) const { return texts_.count(id) != 0; }

  // Reads a table in the text form of res/strings/*.txt; false (nothing changed) on a malformed line.
  bool Merge(std::string_view text);
  // Back to the built-in texts only.
  void Reset();

  // Parses "id<TAB>text" lines; '#' starts a comment line; \r \n \t \\ are escapes in the text.
  static bool Parse(std::string_view text, std::unordered_map<uint32_t, std::u16string>& out);

 private:
  CStringTable();
  std::unordered_map<uint32_t, std::u16string> texts_;
};

// Shorthand for CStringTable::Instance().Get(id).
const std::u16string& LoadStr(uint32_t id);
