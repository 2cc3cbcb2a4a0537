#include "common/XMLparse/XmlArena.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "common/XMLparse/XmlElement.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LW_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define LW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define LW_POISON(p, n) ((void)(p), (void)(n))
#define LW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Full-size blocks of finished documents wait here for the next document. Memory fresh from the system costs a
// page fault per 4 KiB, more than reading the text that fills it; documents are read one after another.
class SpareBlocks {
 public:
  static constexpr size_t kMaxBlocks = 64;

  SpareBlocks() { blocks_.reserve(kMaxBlocks); }

  std::unique_ptr<std::byte[]> Take(size_t size) {
    std::lock_guard lock(mutex_);
    if (blocks_.empty()) return std::unique_ptr<std::byte[]>(new std::byte[size]);
    std::unique_ptr<std::byte[]> block = std::move(blocks_.back());
    blocks_.pop_back();
    LW_UNPOISON(block.get(), size);
    return block;
  }

  void Give(std::unique_ptr<std::byte[]> block, size_t size) noexcept {
    std::lock_guard lock(mutex_);
    if (blocks_.size() == kMaxBlocks) return;  // dropped: the rest goes back to the system
    LW_POISON(block.get(), size);              // no document may still be reading it
    blocks_.push_back(std::move(block));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;  // each XmlArena::kMaxBlock bytes
};

// Never destroyed: documents may still be freed while the program exits.
SpareBlocks& Spares() {
  static auto* spares = new SpareBlocks;
  return *spares;
}

}  // namespace

XmlArena::XmlArena(size_t bytesHint) : firstBlock_(std::clamp(bytesHint, kMinBlock, kMaxBlock)) {}

XmlArena::~XmlArena() {
  adopted_.clear();  // their texts and lists are their own, but their parents' lists are in the blocks
  for (Block& block : blocks_) {
    if (block.size == kMaxBlock) Spares().Give(std::move(block.data), block.size);
  }
}

void* XmlArena::AllocateBlock(size_t size) {
  // Each block doubles the last up to the full size, so even a 20 MiB document needs only a few dozen blocks.
  const size_t blockSize =
      std::max(blocks_.empty() ? firstBlock_ : std::min(blocks_.back().size * 2, kMaxBlock), size);
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<size_t>(8, blocks_.capacity() * 2));
  std::unique_ptr<std::byte[]> data =
      blockSize == kMaxBlock ? Spares().Take(blockSize) : std::unique_ptr<std::byte[]>(new std::byte[blockSize]);
  blocks_.push_back(Block{std::move(data), blockSize});
  next_ = blocks_.back().data.get();
  limit_ = next_ + blockSize;
  void* p = next_;
  next_ += size;
  return p;
}

const char16_t* XmlArena::Copy(std::u16string_view text) {
  if (text.empty()) return nullptr;
  char16_t* copy = AllocateUnits(text.size());
  std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  return copy;
}

void XmlArena::ReserveAdoption() {
  if (adopted_.size() == adopted_.capacity()) adopted_.reserve(std::max<size_t>(8, adopted_.capacity() * 2));
}

void XmlArena::Adopt(std::unique_ptr<CXmlElement> element) noexcept { adopted_.push_back(std::move(element)); }
