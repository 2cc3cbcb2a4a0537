#include "logs/records/RecordFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The reader's view of the file: a window of bytes from the current position, refilled in large blocks. A
// read that finds nothing more is the end; a file that grows meanwhile is read on.
class BlockFile {
 public:
  static constexpr size_t kBlockSize = 256 * 1024;

  BlockFile(int fd, IRecordSink& sink) : m_fd(fd), m_sink(sink), m_buffer(kBlockSize) {}

  // Makes at least count bytes available from the current position when the file has them; returns how many
  // are available (fewer only at the end of the file).
  size_t Fill(size_t count) {
    if (Available() >= count) return Available();
    if (m_begin > 0) {
      std::memmove(m_buffer.data(), m_buffer.data() + m_begin, Available());
      m_end -= m_begin;
      m_begin = 0;
    }
    while (m_end < count) {
      m_sink.FileCall(true);
      const ssize_t got = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
      m_sink.FileCall(false);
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
    m_begin = m_end = 0;
    ::lseek(m_fd, beyond, SEEK_CUR);
  }

 private:
  int m_fd;
  IRecordSink& m_sink;
  std::vector<uint8_t> m_buffer;
  size_t m_begin = 0;  // the current position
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

// Regular files only, opened without blocking (a FIFO's open waits for a writer) and checked on the open handle.
int OpenRegularFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

RecordFileOpener& Opener() {
  static RecordFileOpener opener;
  return opener;
}

}  // namespace

void SetRecordFileOpener(RecordFileOpener opener) { Opener() = std::move(opener); }

void ReadRecordFile(int fd, IRecordSink& sink) {
  BlockFile file(fd, sink);
  while (!sink.StopRequested()) {
    if (file.Fill(kPacketHeaderSize) < kPacketHeaderSize) return;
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
    if (file.Fill(size) < size) return;
    sink.Record(file.Data(), size);
    file.Skip(size);
  }
}

bool ReadLogFile(const std::filesystem::path& path, IRecordSink& sink) {
  sink.FileCall(true);
  const int fd = Opener() ? Opener()(path) : OpenRegularFile(path);
  sink.FileCall(false);
  if (fd < 0) return false;
  ReadRecordFile(fd, sink);
  ::close(fd);
  return true;
}
