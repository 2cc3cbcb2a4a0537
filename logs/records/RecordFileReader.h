// Reads one record file of a day folder: a plain sequence of records, each a 46-byte packet header and its body.
// A header counts when its magic is one of the two, its body is at most 1024 bytes and its time is after 0;
// after damage the reader finds its way back to the next magic. Only the bodies of matching records are read
// on; a file that is still being written is read as far as it has come, and read on later from there as long as
// it still holds what was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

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

// Where a reader stands in a file that it reads on as it grows: how far it has read, and the bytes just before
// that point as it read them. A transfer renames a whole new copy over a day's file; the reader reads on in it
// only where the copy holds those bytes at the same place, as a copy of the server's file that has grown does.
struct ReadPoint {
  static constexpr size_t kTailBytes = kPacketHeaderSize + kMaxStoredBodyLength;  // a record at most

  uint64_t offset = 0;
  std::string tail;  // the last bytes before offset, at most kTailBytes
};

enum class FileRead : uint8_t {
  kRead,
  kNotOpened,  // missing, or not a regular file (a FIFO or a device would hold the reader up)
  kChanged,    // the file no longer holds what was read of it (another copy, or cut short): nothing was read
};
// Reads the file at path from its start, or on from point when one is given, which then receives where to read
// on from.
FileRead ReadLogFile(const std::filesystem::path& path, IRecordSink& sink, ReadPoint* point = nullptr);
