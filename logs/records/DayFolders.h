// The day folders of a query folder: Q/YYYYMMDD holds the day's files, each named after the last two characters
// of the folder's name (Q/20240115/15.data). The record viewers and the flux window walk them alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The day folder of a local FILETIME: its calendar date as "%04d%02d%02d".
std::string DayFolderName(uint64_t fileTime);
// start ≤ name ≤ end, compared as text with ASCII case ignored: any name between the bounds counts, date or not.
bool IsNameInRange(std::string_view name, std::string_view start, std::string_view end);
// The sub-folders of folder whose names lie in the range, sorted by name; none when folder cannot be read.
std::vector<std::string> ListDayFolders(const std::filesystem::path& folder, std::string_view start,
                                        std::string_view end);
// folder/name/(the last two characters of name, or the whole name when it is shorter) + extension.
std::filesystem::path DayFilePath(const std::filesystem::path& folder, std::string_view name,
                                  std::string_view extension);
