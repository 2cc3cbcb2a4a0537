// Reads one record file of a day folder: a plain sequence of records, each a 46-byte packet header and its body.
// A header counts when its magic is one of the two, its body is at most 1024 bytes and its time is after 0;
// after damage the reader finds its way back to the next magic. Only the bodies of matching records are read
// on; a file that is still being written is read as far as it has come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "link/PacketHeader.h"

inline constexpr uint32_t kMaxStoredBodyLength = 1024;

// What the reader asks of its viewer, on the reader's thread.
class IRecordSink {
 public:
  virtual ~IRecordSink() = default;
  // Polled before each record; the record at hand is always finished.
  virtual bool StopRequested() = 0;
  // On the header alone.
  virtual bool Match(const PacketHeader& header) = 0;
  // Before the body of a matching record is read: where the reader waits while the viewer pauses it.
  virtual void BeforeBody() = 0;
  // A matching record, header and body (size bytes).
  virtual void Record(uint8_t* bytes, size_t size) = 0;
  // Around each call into the file system on the file, from its open to its close (the seeks and the reads
  // between): a hung share may hold any of them for good.
  virtual void FileCall(bool begins) {}
};

// A valid stored header.
inline bool IsStoredHeader(const PacketHeader& header) {
  return (header.m_dwMagic == kPacketMagic || header.m_dwMagic == kPacketMagicHelp) &&
         header.m_dwBodyLength <= kMaxStoredBodyLength && static_cast<int64_t>(header.m_Time) > 0;
}

// Reads the file open at fd from its current position to its end, or until a stop. Returns where the first
// record not read whole begins (the end of the file when every record was): a file that grows is read on from
// there.
uint64_t ReadRecordFile(int fd, IRecordSink& sink);
// The same for a path, from *offset when offset is given, which then receives the position to read on from;
// false when the file cannot be opened or is not a regular file (a FIFO or a device would hold the reader up).
bool ReadLogFile(const std::filesystem::path& path, IRecordSink& sink, uint64_t* offset = nullptr);
