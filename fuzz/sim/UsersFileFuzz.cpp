// The console users file of the server stand-in. The first byte picks the form of the rest: 0, the file's bytes
// as they are; otherwise the plain body, which the target pads, encrypts with the default key and puts behind a
// right header, so that the reader's XML side is reached. A file that reads reads again, unchanged, from what the
// user list writes of itself.
#include <cstdint>
#include <string>
#include <vector>

#include "common/AnsiCodec.h"
#include "common/UserManager.h"
#include "common/XMLparse/XmlElement.h"
#include "common/codec/Blowfish.h"
#include "link/PacketHeader.h"
#include "sim/UsersFile.h"

namespace {

std::vector<uint8_t> FileOf(const uint8_t* body, size_t size) {
  std::vector<uint8_t> file(kPacketHeaderSize + (size + 7) / 8 * 8, 0);
  std::copy(body, body + size, file.begin() + kPacketHeaderSize);
  PacketHeader header;
  header.m_dwMagic = CUserManager::kFileMagic;
  header.m_dwBodyLength = static_cast<uint32_t>(file.size() - kPacketHeaderSize);
  header.Write(file.data());
  const std::string_view key = CUserManager::kDefaultUsersFileKey.substr(0, CUserManager::kCipherKeyBytes);
  const CBlowfish cipher(key.data(), key.size(), 0, 0);
  uint8_t* encrypted = file.data() + kPacketHeaderSize;
  cipher.Encrypt(encrypted, encrypted, file.size() - kPacketHeaderSize, CBlowfish::kEcb);
  return file;
}

std::u16string Text(const CUserManager& users) {
  std::u16string text;
  if (const auto element = users.ToXml()) element->ToString(text, true);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t> file =
      data[0] == 0 ? std::vector<uint8_t>(data + 1, data + size) : FileOf(data + 1, size - 1);
  CUserManager users;
  if (!ReadUsersBytes(file.data(), file.size(), CUserManager::kDefaultUsersFileKey, users)) return 0;
  // As CUserManager::WriteFile writes the list.
  const std::u16string first = Text(users);
  const std::string utf8 = ToUtf8(first);
  const std::vector<uint8_t> again = FileOf(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  CUserManager reread;
  if (!ReadUsersBytes(again.data(), again.size(), CUserManager::kDefaultUsersFileKey, reread)) __builtin_trap();
  if (Text(reread) != first) __builtin_trap();
  return 0;
}
