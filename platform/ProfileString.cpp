/*
 * Changes one key by rewriting the whole INI file. WriteProfileString splits the text into lines,
 * finds the section and then the key, edits the list of lines and hands the joined text to
 * WriteFileAtomically. Section and key names compare without regard to case or surrounding blanks.
 */
#include "platform/ProfileString.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "common/AtomicFile.h"

namespace {

// Carriage returns count as blanks because lines are split at '\n' alone, so a CRLF file leaves
// one at the end of its lines.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

bool SameNoCase(std::string_view a, std::string_view b) {
  // The unsigned char parameters keep bytes above 0x7F from reaching tolower as negative numbers,
  // which is undefined.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trimmed(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return Trimmed(line.substr(1, line.size() - 2));
}

}  // namespace

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  const auto old = ReadWholeFile(path);
  struct stat info {};
  // Without this refusal an unreadable file would be replaced by one that holds just the new
  // entry.
  if (!old && stat(path.c_str(), &info) == 0) return false;  // present but unreadable
  const std::string content = old.value_or("");
  std::vector<std::string> lines;
  for (std::string_view rest = content; !rest.empty();) {
    const size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  const std::string entry = std::string(key) + '=' + std::string(value);
  auto start = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    const auto name = SectionOf(line);
    return name && SameNoCase(*name, section);
  });
  if (start == lines.end()) {
    lines.push_back('[' + std::string(section) + ']');
    lines.push_back(entry);
  } else {
    auto end =
        std::find_if(start + 1, lines.end(), [](const std::string& line) { return SectionOf(line).has_value(); });
    auto found = std::find_if(start + 1, end, [&](const std::string& line) {
      // The name ends at the first '=': "a = b=c" has the key "a".
      const size_t equals = line.find('=');
      return equals != std::string::npos && SameNoCase(Trimmed(std::string_view(line).substr(0, equals)), key);
    });
    if (found != end) {
      *found = entry + (found->ends_with('\r') ? "\r" : "");
    } else {
      // After the section's last non-blank line.
      while (end != start + 1 && Trimmed(*(end - 1)).empty()) --end;
      // With the lines "[A]", "x=1", "" and "[B]", the entry lands between "x=1" and the blank
      // line.
      lines.insert(end, entry);
    }
  }
  std::string text;
  for (const auto& line : lines) text += line + '\n';
  return WriteFileAtomically(path, text, 0644);
}
