/*
 * Turns a field list into a finished packet, reusing one string: it holds the serialised text
 * first, then the header with the coded body. Control runs from PackOrdinary through PackMessage
 * to BuildPacket, and a length of 0 at any stage means there is nothing to send or mark. Edits are
 * marked last, because a mark is made from the complete packet. Threads share the coder, which its
 * lock guards, and the local edits.
 */
#include "link/RequestComposer.h"

#include <cstring>
#include <vector>

#include "common/TextHelpers.h"
#include "common/codec/Lzari.h"
#include "link/BodyScramble.h"
#include "link/MessageTypes.h"
#include "link/PacketHeader.h"

CRequestComposer::CRequestComposer() : m_lzari(std::make_unique<CLzari>()) {}

// Defined here because the header only declares CLzari, and unique_ptr needs the complete type to
// delete it.
CRequestComposer::~CRequestComposer() = default;

size_t CRequestComposer::BuildPacket(std::string& body, uint32_t type, uint32_t service, uint32_t account1,
                                     uint32_t account2, uint32_t ip, const uint8_t* mac, uint32_t flags,
                                     uint64_t time) {
  std::vector<uint8_t> stream;
  bool coded;
  {
    std::lock_guard<std::mutex> hold(m_coderLock);
    // Each coder call starts from a fresh state, so no Reset is needed first.
    coded = m_lzari->CompressString(body, stream);
  }
  // A receiver gives up its whole buffer on a longer body, so such a packet is never sent.
  if (!coded || stream.size() < 4 || stream.size() > kMaxWireBodyLength) {
    body.clear();
    return 0;
  }
  // Scrambling follows compression and covers the body only; the header is added afterwards in
  // plain form.
  ScrambleBytes(stream.data(), stream.size());

  PacketHeader header;
  header.m_dwMagic = kPacketMagic;
  header.m_dwType = type;
  header.m_dwService = service;
  header.SetAccountWords(account1, account2);
  header.m_dwIp = ip;
  if (mac) std::memcpy(header.m_Mac, mac, sizeof header.m_Mac);
  // The low byte goes first: flags 0x05 puts 5 into m_Flags[0].
  for (size_t i = 0; i < sizeof header.m_Flags; ++i) header.m_Flags[i] = static_cast<uint8_t>(flags >> (8 * i));
  header.m_Time = time != 0 ? time : LocalFileTimeNow();
  header.m_dwBodyLength = static_cast<uint32_t>(stream.size());

  body.resize(kPacketHeaderSize + stream.size());
  header.Write(reinterpret_cast<uint8_t*>(body.data()));
  std::memcpy(body.data() + kPacketHeaderSize, stream.data(), stream.size());
  return body.size();
}

size_t CRequestComposer::PackMessage(const FieldList& list, std::string& out, uint32_t type, uint32_t service,
                                     uint32_t account1, uint32_t account2, uint32_t ip, const uint8_t* mac,
                                     uint32_t flags, uint64_t time) {
  SerializeFields(list, out);
  const size_t length = BuildPacket(out, type, service, account1, account2, ip, mac, flags, time);
  if (length != 0) MarkDirectPack(type, list, out);
  return length;
}

size_t CRequestComposer::Marked(const std::string& packet, size_t length, EditedPart part, int64_t target) {
  if (length != 0) m_edits.Mark(packet, part, target);
  return length;
}

// Handles edits packed without a builder; any other type passes through unmarked.
void CRequestComposer::MarkDirectPack(uint32_t type, const FieldList& list, const std::string& packet) {
  if (type == MSG_IDLE_RANGES) {
    m_edits.Mark(packet, EditedPart::kIdleRanges, 0);
    return;
  }
  if (type != MSG_SET_MACHINE_RULE && type != MSG_SET_BACKUP_RULE) return;
  const EditedPart part =
      type == MSG_SET_MACHINE_RULE ? EditedPart::kMachineSwitchMask : EditedPart::kMachineBackupMask;
  // Each "srule" field is "MAC/dotted address/mask".
  std::vector<std::string> parts;
  for (const Field& field : list) {
    if (field.key != "srule") continue;
    parts.clear();
    SplitFields(field.value, parts);
    if (parts.size() < 2) continue;
    if (const std::optional<uint32_t> address = ParseIp(parts[1])) m_edits.Mark(packet, part, *address);
  }
}

// Service 1 and the user id in the first account word make a request ordinary; the other header
// arguments keep their defaults.
size_t CRequestComposer::PackOrdinary(const FieldList& list, uint32_t type, uint32_t id, std::string& out) {
  return PackMessage(list, out, type, 1, id);
}
