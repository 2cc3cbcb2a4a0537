// Reads back the workbooks that the exports write: a part of the .xlsx archive by name, the names of its sheets
// and the texts of a sheet's cells, inline or shared.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The part's bytes, or none when the archive or the part cannot be read.
std::optional<std::string> ReadWorkbookPart(const std::string& path, const std::string& part);
// The sheet names of xl/workbook.xml, in order (UTF-8).
std::vector<std::string> WorkbookSheetNames(const std::string& path);
// The cells of the first sheet by reference ("A1", "B2", ...), as UTF-8 text.
std::map<std::string, std::string> WorkbookCells(const std::string& path);
