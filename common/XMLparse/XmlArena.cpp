#include "common/XMLparse/XmlArena.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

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

// Memory fresh from the system costs a page fault per 4 KiB, more than reading the text that fills it; the
// console reads documents one after another, so the full-size blocks of one wait here for the next, up to
// 64 MiB in all.
constexpr size_t kMaxSpares = 64;

struct Spares {
  std::mutex mutex;
  void* newest = nullptr;  // each spare's first word links to the one given before it
  size_t count = 0;
};

// Never destroyed: documents may still be freed while the program exits.
Spares& TheSpares() {
  static auto* spares = new Spares;
  return *spares;
}

}  // namespace

XmlArena::Block* XmlArena::TakeSpare() noexcept {
  Spares& spares = TheSpares();
  std::lock_guard lock(spares.mutex);
  if (!spares.newest) return nullptr;
  auto* block = static_cast<Block*>(spares.newest);
  LW_UNPOISON(block, sizeof(Block) + kMaxBlock);
  spares.newest = block->previous;
  --spares.count;
  return block;
}

bool XmlArena::GiveSpare(Block* block) noexcept {
  Spares& spares = TheSpares();
  std::lock_guard lock(spares.mutex);
  if (spares.count == kMaxSpares) return false;
  block->previous = static_cast<Block*>(spares.newest);
  spares.newest = block;
  ++spares.count;
  LW_POISON(reinterpret_cast<std::byte*>(block) + sizeof(Block), kMaxBlock);  // no document may still read it
  return true;
}

XmlArena::XmlArena(size_t bytesHint) : firstBlock_(std::clamp(bytesHint, kMinBlock, kMaxBlock)) {}

XmlArena::~XmlArena() {
  adopted_.clear();  // their own memory is their own; only their parents' lists live in the blocks
  for (Block* block = newest_; block;) {
    Block* previous = block->previous;
    if (block->size != kMaxBlock || !GiveSpare(block)) ::operator delete(block);
    block = previous;
  }
}

void* XmlArena::AllocateBlock(size_t size) {
  // Each block doubles the last up to the full size, so even a 20 MiB document needs only a few dozen blocks.
  const size_t room = std::max(newest_ ? std::min(newest_->size * 2, kMaxBlock) : firstBlock_, size);
  Block* block = room == kMaxBlock ? TakeSpare() : nullptr;
  if (!block) block = static_cast<Block*>(::operator new(sizeof(Block) + room));
  block->previous = newest_;
  block->size = room;
  newest_ = block;
  next_ = reinterpret_cast<std::byte*>(block) + sizeof(Block);
  limit_ = next_ + room;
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
