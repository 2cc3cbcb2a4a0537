// The settings store kept in one text file, in the form of a registry export:
//   [HKEY_LOCAL_MACHINE\Software\...]
//   "name"="text"          a REG_SZ value
//   "name"=dword:0000001d  a REG_DWORD value
//   "name"=hex(N):31,00    any other type or size, byte by byte
// Every call reads the file anew, and every change rewrites it atomically, so other programs that share
// the file see whole values.
#pragma once

#include <mutex>
#include <string>

#include "platform/RegistryBackend.h"

class CFileRegistry : public CRegistryBackend {
 public:
  explicit CFileRegistry(std::string path) : m_path(std::move(path)) {}

  std::optional<RegValue> QueryValue(std::u16string_view keyPath, std::u16string_view name) override;
  bool SetValue(std::u16string_view keyPath, std::u16string_view name, const RegValue& value) override;

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  std::mutex m_mutex;
};

// The text form of the file. Lines that do not parse are skipped.
RegKeys ParseRegistryText(std::string_view text);
std::string FormatRegistryText(const RegKeys& keys);
