#include "logs/records/LogRow.h"

#include <cstring>

LogRow::LogRow(std::span<const std::string> fields) {
  size_t text = 0;
  for (const std::string& field : fields) text += field.size();
  const size_t header = (fields.size() + 1) * sizeof(uint32_t);
  m_block = std::make_unique_for_overwrite<char[]>(header + text);
  auto* words = reinterpret_cast<uint32_t*>(m_block.get());
  words[0] = static_cast<uint32_t>(fields.size());
  char* out = m_block.get() + header;
  uint32_t end = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::memcpy(out + end, fields[i].data(), fields[i].size());
    end += static_cast<uint32_t>(fields[i].size());
    words[i + 1] = end;
  }
}

std::string_view LogRow::Field(size_t index) const {
  if (index >= Size()) return {};
  const uint32_t* words = Header();
  const uint32_t begin = index == 0 ? 0 : words[index];
  const char* text = m_block.get() + (words[0] + 1) * sizeof(uint32_t);
  return std::string_view(text + begin, words[index + 1] - begin);
}
