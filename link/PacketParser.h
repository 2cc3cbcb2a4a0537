// Frames received bytes into packets: Feed checks each header and queues the packet as it arrived; Pop hands
// them out one at a time, unscrambling, decompressing and splitting the body on the popping thread, so that
// the receiving thread only frames. Feed and Pop may run on different threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/CriticalLock.h"
#include "link/FieldList.h"
#include "link/PacketHeader.h"

class CLzari;

// One decoded packet of a link: its header (body length = the decoded length) and its fields.
struct LinkPacket {
  PacketHeader header;
  FieldList fields;
};

// Decodes packets as the parser queued them: unscrambles, decompresses and splits the body. Holds the coder
// and its scratch, so each decoding thread has its own.
class CPacketDecoder {
 public:
  CPacketDecoder();
  ~CPacketDecoder();
  CPacketDecoder(const CPacketDecoder&) = delete;
  CPacketDecoder& operator=(const CPacketDecoder&) = delete;

  // wire holds one whole packet behind an accepted header; its body is unscrambled in place. header gets the
  // packet's header with the decoded body length, list its fields; a body that cannot be decoded gives an
  // empty list.
  void Decode(std::string& wire, PacketHeader& header, FieldList& list);

 private:
  std::unique_ptr<CLzari> m_lzari;
  std::vector<uint8_t> m_decoded;
};

class CPacketParser {
 public:
  CPacketParser();
  ~CPacketParser();
  CPacketParser(const CPacketParser&) = delete;
  CPacketParser& operator=(const CPacketParser&) = delete;

  // buffer holds count bytes that start at a packet boundary. Every whole packet is queued undecoded and what
  // is left is moved to the start of buffer, its length in remaining. Returns true when a bad header made it
  // give the whole buffer up (remaining 0).
  bool Feed(uint8_t* buffer, size_t count, size_t& remaining);
  size_t HasMessages() const;
  // Packets queued since construction, dropped ones included.
  uint64_t QueuedTotal() const;
  // The next queued packet exactly as it arrived (header and wire body), or false when none is queued.
  bool PopWire(std::string& packet);
  // The next packet decoded, or null: its header (body length = the decoded length), and list holds its
  // fields. A body that cannot be decoded gives an empty list. The header stays valid until the next Pop on
  // this parser. One thread at a time pops.
  const PacketHeader* Pop(FieldList& list);
  // Splits a decoded body into pairs. A piece without ':' ends the list; a last piece without NUL ends at
  // the end of the body.
  static void ParseBody(const char* text, size_t length, FieldList& list);
  // Drops every queued packet; the current packet is kept.
  void Reset();

 private:
  mutable CCriticalLock m_lock;     // covers m_queue and m_queuedTotal
  std::deque<std::string> m_queue;  // whole packets as they arrived
  uint64_t m_queuedTotal = 0;

  // Only Pop uses these.
  CPacketDecoder m_decoder;
  std::string m_wire;
  PacketHeader m_currentHeader;
};
