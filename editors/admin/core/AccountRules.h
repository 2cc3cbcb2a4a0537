// The internet account dialogs' rules without windows: the names an account may take, the names and passwords
// of a batch, and the bytes of the account export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CAccountManager;

inline constexpr size_t kMaxAccounts = 1000;
inline constexpr size_t kAccountNameBytes = 8;  // the account key's width
inline constexpr int32_t kMinBatchCount = 1;
inline constexpr int32_t kMaxBatchCount = 500;

// Box 133 for a name that the ANSI code page cannot hold, 412 for one longer than 8 ANSI bytes, else 0.
uint32_t CheckAccountName(std::u16string_view name);

// The password and remark of the account of name (by key), or nothing when it is not listed.
struct AccountEntry {
  std::u16string password;
  std::u16string remark;
};
bool FindAccount(const CAccountManager& accounts, std::u16string_view name, AccountEntry& entry);

// The passwords of every account as ANSI text, gathered under one hold of the accounts' lock.
std::unordered_set<std::string> PasswordsInUse(const CAccountManager& accounts);

// The batch dialog's OK: box 133 or 412 for a start as for a name, 415 for a count outside 1..500; else 0
// and count.
uint32_t CheckBatchEntry(std::u16string_view start, std::u16string_view countText, int32_t& count);
// The names of a batch of count: the start, then prefix + (base + i) for i = 1 .. count - 1, each cut to 8 ANSI
// bytes at a character boundary. The start splits at its first decimal digit into the prefix before it and the
// base that the digits there make; without a digit the prefix is the start and the base 1. Empty names are left
// out, since Add refuses them.
std::vector<std::u16string> BatchAccountNames(std::u16string_view start, int32_t count);

// One draw of 0..32767.
using PasswordDraw = std::function<int32_t()>;
// Draws from std::random_device: account passwords must not be guessable from the time of the batch.
PasswordDraw SecurePasswordDraw();
// count passwords in decimal: each draw below 10000 is raised by 10000, and a number already in use is drawn
// again (numbers of the same batch may repeat). Empty when every number that a draw can give is in use.
std::vector<std::u16string> DrawBatchPasswords(size_t count, const std::unordered_set<std::string>& inUse,
                                               const PasswordDraw& draw);

// The export file: two spaces, then "帐号:%s\t密码:%s\r\n" per row in list order, in the ANSI code page.
struct AccountExportRow {
  std::u16string name;
  std::u16string password;
};
std::string AccountExportBytes(const std::vector<AccountExportRow>& rows);
// Writes bytes as the file at path, readable and writable by its owner only (it hands out passwords), in place
// of what was there; false when any step fails, with what was there left as it was.
bool WriteAccountExport(const std::string& path, std::string_view bytes);
