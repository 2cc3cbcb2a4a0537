// One row of a record viewer: its fields as narrow texts in the ANSI code page, packed into one block so that
// the 100,000 rows a viewer may hold cost little more than their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class LogRow {
 public:
  LogRow() = default;
  explicit LogRow(std::span<const std::string> fields);

  size_t Size() const { return m_block ? Header()[0] : 0; }
  // The text of field index; empty past the last field.
  std::string_view Field(size_t index) const;

 private:
  // Field count, then the end offset of each field's text, then the texts one after the other.
  const uint32_t* Header() const { return reinterpret_cast<const uint32_t*>(m_block.get()); }
  std::unique_ptr<char[]> m_block;
};
