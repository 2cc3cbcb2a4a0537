// The settings store kept in one text file, in the form of a registry export:
//   [HKEY_LOCAL_MACHINE\Software\...]
//   "name"="text"          a REG_SZ value
//   "name"=dword:0000001d  a REG_DWORD value
//   "name"=hex(N):31,00    any other type or size, byte by byte
// The file is read once and read again only when it has changed on disk (another program wrote it), and every
// change rewrites it atomically, so other programs that share the file see whole values.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <string>

#include "platform/RegistryBackend.h"

class CFileRegistry : public CRegistryBackend {
 public:
  explicit CFileRegistry(std::string path) : m_path(std::move(path)) {}

  std::optional<RegValue> QueryValue(std::u16string_view keyPath, std::u16string_view name) override;
  bool SetValue(std::u16string_view keyPath, std::u16string_view name, const RegValue& value) override;
  // Rewrites the file once for all of them.
  bool SetValues(const std::vector<RegWrite>& writes) override;

  const std::string& Path() const { return m_path; }
  // How many times the file's content has been read.
  size_t FileReads() const;

 private:
  // What tells one state of the file from another: which file, its size and its times; none when missing.
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& other) const;
  };
  static Stamp StampOf(const struct stat& info);
  // Brings m_keys up to date with the file; false when the file is there but cannot be read.
  bool Refresh();

  std::string m_path;
  mutable std::mutex m_mutex;
  RegKeys m_keys;                // the file's content as last read or written
  std::optional<Stamp> m_stamp;  // unset until read, and after a failed read
  bool m_missing = false;        // m_keys stands for a missing file
  size_t m_reads = 0;
};

// The text form of the file. Lines that do not parse are skipped.
RegKeys ParseRegistryText(std::string_view text);
std::string FormatRegistryText(const RegKeys& keys);
