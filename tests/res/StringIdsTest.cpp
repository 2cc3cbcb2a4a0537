// The string ids of the source tree: each table stands beside the ids header of its name (strings/x.txt beside
// ids/XIds.h), every id that a header names has its text in that header's table, and no id has two names.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// id -> the tables (file stems) that give it.
std::map<long, std::set<std::string>> TableIds(const fs::path& folder) {
  std::map<long, std::set<std::string>> ids;
  const std::regex line(R"((^|\n)(\d+)\t)");
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string text = ReadAll(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
      ids[std::stol((*it)[2])].insert(entry.path().stem().string());
    }
  }
  return ids;
}

struct Name {
  std::string header;  // lower-case, without "Ids": the stem of its table
  std::string name;
};

// id -> the IDS_ names that the headers give it.
std::map<long, std::vector<Name>> HeaderNames(const fs::path& folder) {
  std::map<long, std::vector<Name>> names;
  const std::regex definition(R"(constexpr\s+int\s+(IDS_\w+)\s*=\s*(\d+)\s*;)");
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (file.size() <= 5 || file.substr(file.size() - 5) != "Ids.h") continue;
    const std::string text = ReadAll(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it) {
      names[std::stol((*it)[2])].push_back({Lower(file.substr(0, file.size() - 5)), (*it)[1]});
    }
  }
  return names;
}

TEST(StringIds, EachIdHasOneNameAndStandsInTheTableBesideIt) {
  const fs::path res = LW_RES_FOLDER;
  const auto tables = TableIds(res / "strings");
  const auto names = HeaderNames(res / "ids");
  ASSERT_FALSE(tables.empty());
  ASSERT_FALSE(names.empty());

  std::set<std::string> headers;
  for (const auto& entry : fs::directory_iterator(res / "ids")) {
    const std::string file = entry.path().filename().string();
    if (file.size() > 5 && file.substr(file.size() - 5) == "Ids.h")
      headers.insert(Lower(file.substr(0, file.size() - 5)));
  }
  for (const auto& [id, in] : tables) {
    for (const std::string& table : in) EXPECT_TRUE(headers.count(table)) << table << ".txt has no ids header";
  }
  for (const auto& [id, given] : names) {
    EXPECT_EQ(given.size(), 1u) << "string " << id << " has " << given.size() << " names, " << given[0].name << " and "
                                << given.back().name;
    const auto table = tables.find(id);
    if (table == tables.end()) {
      ADD_FAILURE() << given[0].name << " (" << id << ") has no text";
      continue;
    }
    for (const Name& name : given) {
      EXPECT_TRUE(table->second.count(name.header)) << name.name << " (" << id << ") is named beside " << name.header
                                                    << ".txt but stands in " << *table->second.begin() << ".txt";
    }
  }
}

}  // namespace
