/*
 * Opens the .xlsx as a zip archive, unpacks one part at a time and reads its XML. ReadWorkbookPart
 * does the unpacking, and the sheet and cell readers reach it through ReadXmlPart. A part that is
 * absent or unreadable gives an empty result rather than an error, and each call opens the archive
 * anew.
 */
#include "tests/support/WorkbookReader.h"

#include <minizip/unzip.h>

#include <memory>

#include "common/AnsiCodec.h"
#include "common/XMLparse/XmlElement.h"

namespace {

std::unique_ptr<CXmlElement> ReadXmlPart(const std::string& path, const std::string& part) {
  const std::optional<std::string> bytes = ReadWorkbookPart(path, part);
  return bytes ? XmlParseBytes(bytes->data(), bytes->size()) : nullptr;
}

const CXmlElement* Child(const CXmlElement& element, std::u16string_view name) {
  for (const CXmlElement* child : element.Children())
    if (child->IsTag(name)) return child;
  return nullptr;
}

// The text of a string item: its <t>, or the <t> of each of its runs.
std::string ItemText(const CXmlElement& item) {
  std::u16string text;
  for (const CXmlElement* child : item.Children()) {
    if (child->IsTag(u"t")) text += child->value.view();
    // Runs are joined without a separator, so runs holding "Ab" and "c" give "Abc"; children other
    // than t and r add nothing.
    if (const CXmlElement* run = child->IsTag(u"r") ? Child(*child, u"t") : nullptr) text += run->value.view();
  }
  return ToUtf8(text);
}

}  // namespace

std::optional<std::string> ReadWorkbookPart(const std::string& path, const std::string& part) {
  // The deleter closes the archive on every return path, and unique_ptr skips it when unzOpen gave
  // null.
  const std::unique_ptr<void, int (*)(unzFile)> archive(unzOpen(path.c_str()), unzClose);
  // The 1 asks for a case-sensitive match of the part name.
  if (!archive || unzLocateFile(archive.get(), part.c_str(), 1) != UNZ_OK) return std::nullopt;
  if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  int got = 0;
  while ((got = unzReadCurrentFile(archive.get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
  // The loop ends with 0 at the end of the part and a negative value on a read error. Closing
  // after a full read also reports a checksum mismatch, so damaged data is not returned.
  const bool whole = got == 0 && unzCloseCurrentFile(archive.get()) == UNZ_OK;
  if (!whole) return std::nullopt;
  return bytes;
}

std::vector<std::string> WorkbookSheetNames(const std::string& path) {
  std::vector<std::string> names;
  const std::unique_ptr<CXmlElement> workbook = ReadXmlPart(path, "xl/workbook.xml");
  const CXmlElement* sheets = workbook ? Child(*workbook, u"sheets") : nullptr;
  if (!sheets) return names;
  for (const CXmlElement* sheet : sheets->Children()) names.push_back(ToUtf8(sheet->GetAttribute(u"name")));
  return names;
}

std::map<std::string, std::string> WorkbookCells(const std::string& path) {
  std::map<std::string, std::string> cells;
  std::vector<std::string> shared;
  // A workbook with only inline texts may have no such part; shared then stays empty.
  if (const std::unique_ptr<CXmlElement> strings = ReadXmlPart(path, "xl/sharedStrings.xml"))
    for (const CXmlElement* item : strings->Children()) shared.push_back(ItemText(*item));
  const std::unique_ptr<CXmlElement> sheet = ReadXmlPart(path, "xl/worksheets/sheet1.xml");
  const CXmlElement* data = sheet ? Child(*sheet, u"sheetData") : nullptr;
  if (!data) return cells;
  for (const CXmlElement* row : data->Children()) {
    for (const CXmlElement* cell : row->Children()) {
      const std::string reference = ToUtf8(cell->GetAttribute(u"r"));
      const std::u16string type = cell->GetAttribute(u"t");
      if (type == u"inlineStr") {
        if (const CXmlElement* item = Child(*cell, u"is")) cells[reference] = ItemText(*item);
      } else if (const CXmlElement* value = Child(*cell, u"v")) {
        const std::string text = ToUtf8(value->value.view());
        // Type s means the value is a zero-based index into the shared strings: 2 picks the third.
        // Other types keep the value's text as stored, and an index past the end leaves the cell
        // out of the map.
        if (type != u"s") {
          cells[reference] = text;
        } else if (const size_t index = std::stoul(text); index < shared.size()) {
          cells[reference] = shared[index];
        }
      }
    }
  }
  return cells;
}
