#include "link/PacketParser.h"

#include <cstring>
#include <mutex>

#include "common/codec/Lzari.h"
#include "link/BodyScramble.h"

namespace {

bool HeaderAcceptable(const PacketHeader& header) {
  return (header.m_dwMagic == kPacketMagic || header.m_dwMagic == kPacketMagicHelp) &&
         header.m_dwBodyLength <= kMaxWireBodyLength && static_cast<int64_t>(header.m_Time) > 0;
}

}  // namespace

CPacketParser::CPacketParser() : m_lzari(std::make_unique<CLzari>()) {
  m_lzari->SetMaxDecodedLength(CLzari::kDefaultMaxDecodedLength);
}

CPacketParser::~CPacketParser() = default;

bool CPacketParser::Feed(uint8_t* buffer, size_t count, size_t& remaining) {
  size_t position = 0;
  while (count - position >= kPacketHeaderSize) {
    uint8_t* start = buffer + position;
    // Checked before the body has arrived, so that no announced length can stall or derail the framing.
    PacketHeader header = PacketHeader::Read(start);
    if (!HeaderAcceptable(header)) {
      remaining = 0;
      return true;
    }
    const size_t wireLength = header.m_dwBodyLength;
    if (count - position - kPacketHeaderSize < wireLength) break;

    uint8_t* body = start + kPacketHeaderSize;
    UnscrambleBytes(body, wireLength);
    // Each coder call starts from a fresh state, so no Reset is needed first.
    if (!m_lzari->DecompressBuffer(body, wireLength, m_decoded)) m_decoded.clear();

    std::string packet;
    packet.reserve(kPacketHeaderSize + m_decoded.size());
    packet.append(reinterpret_cast<const char*>(start), kPacketHeaderSize);
    packet.append(reinterpret_cast<const char*>(m_decoded.data()), m_decoded.size());
    WriteBodyLength(reinterpret_cast<uint8_t*>(packet.data()), static_cast<uint32_t>(m_decoded.size()));
    {
      std::lock_guard<CCriticalLock> hold(m_lock);
      m_queue.push_back(std::move(packet));
    }
    position += kPacketHeaderSize + wireLength;
  }
  remaining = count - position;
  if (position > 0 && remaining > 0) std::memmove(buffer, buffer + position, remaining);
  return false;
}

size_t CPacketParser::HasMessages() const {
  std::lock_guard<CCriticalLock> hold(m_lock);
  return m_queue.size();
}

const PacketHeader* CPacketParser::Pop(FieldList& list) {
  {
    std::lock_guard<CCriticalLock> hold(m_lock);
    if (m_queue.empty()) return nullptr;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
  }
  if (m_current.size() < kPacketHeaderSize) return nullptr;
  m_currentHeader = PacketHeader::Read(reinterpret_cast<const uint8_t*>(m_current.data()));
  if (kPacketHeaderSize + m_currentHeader.m_dwBodyLength != m_current.size()) {
    m_current.clear();
    return nullptr;
  }
  ParseBody(m_current.data() + kPacketHeaderSize, m_currentHeader.m_dwBodyLength, list);
  return &m_currentHeader;
}

void CPacketParser::ParseBody(const char* text, size_t length, FieldList& list) {
  list.clear();
  size_t position = 0;
  while (position < length) {
    const char* piece = text + position;
    const size_t left = length - position;
    const void* nul = std::memchr(piece, '\0', left);
    const size_t pieceLength = nul ? static_cast<const char*>(nul) - piece : left;
    const void* colon = std::memchr(piece, ':', pieceLength);
    if (!colon) break;
    const size_t keyLength = static_cast<const char*>(colon) - piece;
    list.push_back(Field{std::string(piece, keyLength),
                         std::string(piece + keyLength + 1, pieceLength - keyLength - 1)});
    position += pieceLength + 1;
  }
}

void CPacketParser::Reset() {
  std::lock_guard<CCriticalLock> hold(m_lock);
  m_queue.clear();
}
