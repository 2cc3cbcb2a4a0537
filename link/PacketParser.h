// Frames received bytes into packets: checks each header, unscrambles and decompresses the body and queues
// the packet; Pop hands them out one at a time with their fields. Feed and Pop may run on different threads.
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

class CPacketParser {
 public:
  CPacketParser();
  ~CPacketParser();
  CPacketParser(const CPacketParser&) = delete;
  CPacketParser& operator=(const CPacketParser&) = delete;

  // buffer holds count bytes that start at a packet boundary; the bodies are unscrambled in place. Every
  // whole packet is queued and what is left is moved to the start of buffer, its length in remaining.
  // Returns true when a bad header made it give the whole buffer up (remaining 0).
  bool Feed(uint8_t* buffer, size_t count, size_t& remaining);
  size_t HasMessages() const;
  // The header of the next packet, or null; list then holds its fields. The header stays valid until the
  // next Pop on this parser.
  const PacketHeader* Pop(FieldList& list);
  // Splits a decoded body into pairs. A piece without ':' ends the list; a last piece without NUL ends at
  // the end of the body.
  static void ParseBody(const char* text, size_t length, FieldList& list);
  // Drops every queued packet; the current packet is kept.
  void Reset();

 private:
  // Only Feed uses the coder and its output.
  std::unique_ptr<CLzari> m_lzari;
  std::vector<uint8_t> m_decoded;

  mutable CCriticalLock m_lock;  // covers m_queue
  // Each entry: the 46 header bytes (body length = the decoded length), then the decoded body.
  std::deque<std::string> m_queue;

  std::string m_current;
  PacketHeader m_currentHeader;
};
