/*
 * Works out account names, passwords and export bytes as plain functions that open no window.
 * Names are compared by account key and passwords by their ANSI text, so both sides of a
 * comparison go through the same conversion. For a batch, the start and count are checked first,
 * then the names are built, and random passwords are drawn against the set already in use. The
 * finished rows become one ANSI text that is written as a private file.
 */
#include "editors/admin/core/AccountRules.h"

#include <sys/stat.h>

#include <random>

#include "common/AccountManager.h"
#include "common/AnsiCodec.h"
#include "common/AtomicFile.h"
#include "common/TextHelpers.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"

namespace {

// Both the lower limit and the amount added to small draws, which gives every drawn password five
// digits.
constexpr int32_t kLowestPassword = 10000;
constexpr int32_t kHighestDraw = 32767;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string CutToKey(std::u16string_view name) { return FromAnsi(AnsiPrefix(ToAnsi(name), kAccountNameBytes)); }

}  // namespace

uint32_t CheckAccountName(std::u16string_view name) {
  // A character the code page cannot hold becomes '?' in the key, so two such names would share one account.
  if (!FitsAnsi(name)) return ids::IDS_BAD_NAME;
  // The limit is in bytes: where a character takes two bytes, four characters fill the key and a
  // fifth is refused.
  return ToAnsi(name).size() > kAccountNameBytes ? ids::IDS_ADMIN_ACCOUNT_TOO_LONG : 0;
}

bool FindAccount(const CAccountManager& accounts, std::u16string_view name, AccountEntry& entry) {
  const uint64_t key = AccountNameToKey(name);
  bool found = false;
  // The walk cannot stop early, so a flag records the match; entry stays untouched when no key
  // matches.
  accounts.ForEach([&](uint64_t listed, const std::u16string& password, const std::u16string& remark) {
    if (listed != key) return;
    entry = {password, remark};
    found = true;
  });
  return found;
}

std::unordered_set<std::string> PasswordsInUse(const CAccountManager& accounts) {
  std::unordered_set<std::string> passwords;
  accounts.ForEach(
      [&](uint64_t, const std::u16string& password, const std::u16string&) { passwords.insert(ToAnsi(password)); });
  return passwords;
}

uint32_t CheckBatchEntry(std::u16string_view start, std::u16string_view countText, int32_t& count) {
  if (const uint32_t box = CheckAccountName(start)) return box;
  // count is written even when it is then refused, but not when the start name fails.
  count = LeadingNumber(countText);
  return count < kMinBatchCount || count > kMaxBatchCount ? ids::IDS_ADMIN_BATCH_COUNT : 0;
}

std::vector<std::u16string> BatchAccountNames(std::u16string_view start, int32_t count) {
  std::vector<std::u16string> names;
  if (count < 1) return names;
  size_t digit = 0;
  while (digit < start.size() && !IsDigit(start[digit])) ++digit;
  const std::u16string prefix(start.substr(0, digit));
  // "user5" with a count of 3 gives user5, user6, user7; "pc" gives pc, pc2, pc3. The 64-bit base
  // keeps the addition from overflowing after a large start number.
  const int64_t base = digit < start.size() ? LeadingNumber(start.substr(digit)) : 1;
  if (!start.empty()) names.emplace_back(start);
  for (int32_t i = 1; i < count; ++i) {
    std::u16string name = CutToKey(prefix + FromUtf8(std::to_string(base + i)));
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

PasswordDraw SecurePasswordDraw() {
  // std::function needs a copyable callable and a random_device cannot be copied, so copies of the
  // draw share one device.
  auto device = std::make_shared<std::random_device>();
  auto range = std::make_shared<std::uniform_int_distribution<int32_t>>(0, kHighestDraw);
  return [device, range] { return (*range)(*device); };
}

std::vector<std::u16string> DrawBatchPasswords(size_t count, const std::unordered_set<std::string>& inUse,
                                               const PasswordDraw& draw) {
  std::vector<std::u16string> passwords;
  // Every draw lands in 10000..32767; when all of those are taken, no draw could ever end the loop.
  bool anyFree = false;
  for (int32_t number = kLowestPassword; number <= kHighestDraw && !anyFree; ++number)
    anyFree = !inUse.contains(std::to_string(number));
  if (!anyFree) return passwords;
  while (passwords.size() < count) {
    int32_t number = draw();
    // A draw of 57 becomes 10057, while 20000 stays as it is.
    if (number < kLowestPassword) number += kLowestPassword;
    std::string text = std::to_string(number);
    if (inUse.contains(text)) continue;
    passwords.push_back(FromUtf8(text));
  }
  return passwords;
}

std::string AccountExportBytes(const std::vector<AccountExportRow>& rows) {
  // The two leading spaces are written even without rows.
  std::u16string text = u"  ";
  for (const AccountExportRow& row : rows) text += u"帐号:" + row.name + u"\t密码:" + row.password + u"\r\n";
  return ToAnsi(text);
}

bool WriteAccountExport(const std::string& path, std::string_view bytes) {
  // A new file each time: one that existed may have been readable by others, and a FIFO in its place would
  // hold the dialog in open().
  return WriteFileAtomically(path, bytes, S_IRUSR | S_IWUSR);
}
