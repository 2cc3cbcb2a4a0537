#include "logs/records/RecordFileReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "logs/records/DayFolders.h"

namespace {

// A call into the file system, marked for the sink while it lasts.
template <typename Call>
auto MarkedCall(IRecordSink& sink, Call&& call) {
  struct End {
    IRecordSink& sink;
    ~End() { sink.FileCall(false); }
  };
  sink.FileCall(true);
  const End end{sink};
  return call();
}

// The reader's file, closed inside a mark on every way out: on a share close() waits for the server (a flush),
// for good when the share hangs.
struct MarkedClose {
  IRecordSink& sink;
  CFd& file;
  ~MarkedClose() {
    MarkedCall(sink, [this] { return file.Close(); });
  }
};

// The reader's view of the file: a window of bytes from the current position, refilled in large blocks. A
// read that finds nothing more is the end; a file that grows meanwhile is read on.
class BlockFile {
 public:
  static constexpr size_t kBlockSize = 256 * 1024;

  BlockFile(int fd, IRecordSink& sink) : m_fd(fd), m_sink(sink), m_buffer(kBlockSize) {
    const off_t at = MarkedCall(sink, [fd] { return ::lseek(fd, 0, SEEK_CUR); });
    m_base = at > 0 ? static_cast<uint64_t>(at) : 0;
  }

  // Makes at least count bytes available from the current position when the file has them; returns how many
  // are available (fewer only at the end of the file).
  size_t Fill(size_t count) {
    if (Available() >= count) return Available();
    if (m_begin > 0) {
      std::memmove(m_buffer.data(), m_buffer.data() + m_begin, Available());
      m_base += m_begin;
      m_end -= m_begin;
      m_begin = 0;
    }
    while (m_end < count) {
      const ssize_t got =
          MarkedCall(m_sink, [this] { return ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end); });
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      m_end += static_cast<size_t>(got);
    }
    return Available();
  }
  size_t Available() const { return m_end - m_begin; }
  uint8_t* Data() { return m_buffer.data() + m_begin; }
  // Moves the position forward by count bytes, past the end of what was read when need be.
  void Skip(size_t count) {
    if (count <= Available()) {
      m_begin += count;
      return;
    }
    const off_t beyond = static_cast<off_t>(count - Available());
    m_base += m_end + static_cast<uint64_t>(beyond);
    m_begin = m_end = 0;
    MarkedCall(m_sink, [this, beyond] { return ::lseek(m_fd, beyond, SEEK_CUR); });
  }
  // The current position in the file.
  uint64_t Position() const { return m_base + m_begin; }

 private:
  int m_fd;
  IRecordSink& m_sink;
  std::vector<uint8_t> m_buffer;
  uint64_t m_base = 0;  // the file position of the buffer's first byte
  size_t m_begin = 0;   // the current position in the buffer
  size_t m_end = 0;
};

// The search after a damaged header looks this far behind it.
constexpr size_t kResyncBytes = 2954;

bool IsMagicAt(const uint8_t* bytes) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{bytes[i]} << (8 * i);
  return value == kPacketMagic || value == kPacketMagicHelp;
}

// How far to move after a damaged header with window bytes in view (46 + up to 2954): to the first magic behind
// the header's first byte, or, without one, to 3 bytes before the window's end, so that a magic cut by the end
// of the window is found from there.
size_t ResyncStep(const uint8_t* window, size_t size) {
  for (size_t p = 1; p + 4 <= size; ++p) {
    if ((window[p] == 0x4F || window[p] == 0x48) && IsMagicAt(window + p)) return p;
  }
  return size - 3;
}

// Reads into all of bytes from the file position at; fewer only at the end of the file or on an error.
size_t ReadAt(int fd, std::string& bytes, uint64_t at, IRecordSink& sink) {
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = MarkedCall(
        sink, [&] { return ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(at + got)); });
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    got += static_cast<size_t>(count);
  }
  return got;
}

}  // namespace

uint64_t ReadRecordFile(int fd, IRecordSink& sink) {
  BlockFile file(fd, sink);
  while (!sink.StopRequested()) {
    if (file.Fill(kPacketHeaderSize) < kPacketHeaderSize) break;
    const PacketHeader header = PacketHeader::Read(file.Data());
    if (!IsStoredHeader(header)) {
      const size_t window = std::min(file.Fill(kPacketHeaderSize + kResyncBytes), kPacketHeaderSize + kResyncBytes);
      file.Skip(ResyncStep(file.Data(), window));
      continue;
    }
    if (!sink.Match(header)) {
      file.Skip(kPacketHeaderSize + header.m_dwBodyLength);
      continue;
    }
    sink.BeforeBody();
    const size_t size = kPacketHeaderSize + header.m_dwBodyLength;
    if (file.Fill(size) < size) break;
    sink.Record(file.Data(), size);
    file.Skip(size);
  }
  return file.Position();
}

FileRead ReadLogFile(const std::filesystem::path& path, IRecordSink& sink, ReadPoint* point) {
  CFd file = MarkedCall(sink, [&path] { return OpenDayFile(path); });
  if (!file) return FileRead::kNotOpened;
  const MarkedClose close{sink, file};
  if (point && point->offset > 0) {
    std::string here(point->tail.size(), '\0');
    if (ReadAt(file.Get(), here, point->offset - here.size(), sink) != here.size() || here != point->tail)
      return FileRead::kChanged;
    if (MarkedCall(sink, [&] { return ::lseek(file.Get(), static_cast<off_t>(point->offset), SEEK_SET); }) < 0)
      return FileRead::kNotOpened;
  }
  const uint64_t end = ReadRecordFile(file.Get(), sink);
  if (point && end != point->offset) {
    point->tail.resize(static_cast<size_t>(std::min<uint64_t>(end, ReadPoint::kTailBytes)));
    point->tail.resize(ReadAt(file.Get(), point->tail, end - point->tail.size(), sink));
    point->offset = end;
  }
  return FileRead::kRead;
}
