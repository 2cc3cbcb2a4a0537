#include "sim/UsersFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/UserManager.h"
#include "common/XMLparse/XmlElement.h"
#include "common/codec/Blowfish.h"
#include "link/PacketHeader.h"

bool ReadUsersFile(const std::string& path, std::string_view key, CUserManager& users) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadUsersBytes(bytes.data(), bytes.size(), key, users);
}

bool ReadUsersBytes(const uint8_t* bytes, size_t size, std::string_view key, CUserManager& users) {
  if (size < kPacketHeaderSize) return false;
  const PacketHeader header = PacketHeader::Read(bytes);
  const size_t length = header.m_dwBodyLength;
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
  return element && element->IsTag(u"CUserManager") && users.FromXml(element.get());
}
