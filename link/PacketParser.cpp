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

CPacketDecoder::CPacketDecoder() : m_lzari(std::make_unique<CLzari>()) {
  m_lzari->SetMaxDecodedLength(CLzari::kDefaultMaxDecodedLength);
}

CPacketDecoder::~CPacketDecoder() = default;

void CPacketDecoder::Decode(std::string& wire, PacketHeader& header, FieldList& list) {
  header = PacketHeader::Read(reinterpret_cast<const uint8_t*>(wire.data()));
  uint8_t* body = reinterpret_cast<uint8_t*>(wire.data()) + kPacketHeaderSize;
  const size_t wireLength = wire.size() - kPacketHeaderSize;
  UnscrambleBytes(body, wireLength);
  // Each coder call starts from a fresh state, so no Reset is needed first.
  if (!m_lzari->DecompressBuffer(body, wireLength, m_decoded)) m_decoded.clear();
  header.m_dwBodyLength = static_cast<uint32_t>(m_decoded.size());
  CPacketParser::ParseBody(reinterpret_cast<const char*>(m_decoded.data()), m_decoded.size(), list);
}

CPacketParser::CPacketParser() = default;

CPacketParser::~CPacketParser() = default;

bool CPacketParser::Feed(uint8_t* buffer, size_t count, size_t& remaining) {
  size_t position = 0;
  while (count - position >= kPacketHeaderSize) {
    const uint8_t* start = buffer + position;
    // Checked before the body has arrived, so that no announced length can stall or derail the framing.
    const PacketHeader header = PacketHeader::Read(start);
    if (!HeaderAcceptable(header)) {
      remaining = 0;
      return true;
    }
    const size_t length = kPacketHeaderSize + header.m_dwBodyLength;
    if (count - position < length) break;
    std::string packet(reinterpret_cast<const char*>(start), length);
    {
      std::lock_guard<CCriticalLock> hold(m_lock);
      m_queue.push_back(std::move(packet));
      ++m_queuedTotal;
    }
    position += length;
  }
  remaining = count - position;
  if (position > 0 && remaining > 0) std::memmove(buffer, buffer + position, remaining);
  return false;
}

size_t CPacketParser::HasMessages() const {
  std::lock_guard<CCriticalLock> hold(m_lock);
  return m_queue.size();
}

uint64_t CPacketParser::QueuedTotal() const {
  std::lock_guard<CCriticalLock> hold(m_lock);
  return m_queuedTotal;
}

bool CPacketParser::PopWire(std::string& packet) {
  std::lock_guard<CCriticalLock> hold(m_lock);
  if (m_queue.empty()) return false;
  packet = std::move(m_queue.front());
  m_queue.pop_front();
  return true;
}

const PacketHeader* CPacketParser::Pop(FieldList& list) {
  if (!PopWire(m_wire)) return nullptr;
  m_decoder.Decode(m_wire, m_currentHeader, list);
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
    list.push_back(
        Field{std::string(piece, keyLength), std::string(piece + keyLength + 1, pieceLength - keyLength - 1)});
    position += pieceLength + 1;
  }
}

void CPacketParser::Reset() {
  std::lock_guard<CCriticalLock> hold(m_lock);
  m_queue.clear();
}
