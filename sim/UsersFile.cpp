/*
 * Turns the bytes of an encrypted users file into user records, by checking the packet header,
 * decrypting the body and parsing it as XML; the path form only loads the bytes and calls the byte
 * form.
 */
#include "sim/UsersFile.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "common/AtomicFile.h"
#include "common/UserManager.h"
#include "common/XMLparse/XmlElement.h"
#include "common/codec/Blowfish.h"
#include "link/PacketHeader.h"

bool ReadUsersFile(const std::string& path, std::string_view key, CUserManager& users) {
  // A FIFO or a device in the file's place is refused, not waited on.
  const std::optional<std::string> bytes = ReadWholeFile(path);
  return bytes && ReadUsersBytes(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), key, users);
}

bool ReadUsersBytes(const uint8_t* bytes, size_t size, std::string_view key, CUserManager& users) {
  if (size < kPacketHeaderSize) return false;
  const PacketHeader header = PacketHeader::Read(bytes);
  const size_t length = header.m_dwBodyLength;
  // The size is at least the header's by now, so the subtraction cannot wrap. The body must be
  // whole 8-byte blocks: a length of 20 is refused.
  if (header.m_dwMagic != CUserManager::kFileMagic || length == 0 || length % 8 != 0 ||
      size - kPacketHeaderSize < length) {
    return false;
  }
  const std::string cipherKey(key.substr(0, CUserManager::kCipherKeyBytes));
  const CBlowfish cipher(cipherKey.data(), cipherKey.size(), 0, 0);
  std::vector<uint8_t> body(length);
  if (!cipher.Decrypt(bytes + kPacketHeaderSize, body.data(), length, CBlowfish::kEcb)) return false;
  while (!body.empty() && body.back() == 0) body.pop_back();  // the padding
  const auto element = XmlParseBytes(body.data(), body.size());
  // users is first touched here, after the earlier checks have passed.
  return element && element->IsTag(u"CUserManager") && users.FromXml(element.get());
}
