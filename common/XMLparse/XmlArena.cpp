#include "common/XMLparse/XmlArena.h"

#include <algorithm>
#include <functional>

thread_local const XmlArena* XmlArena::Scope::current_ = nullptr;

XmlArena::XmlArena(size_t bytesHint) : firstBlock_(std::clamp(bytesHint, kMinBlock, kMaxBlock)) {}

void* XmlArena::Allocate(size_t size) {
  constexpr size_t kAlign = alignof(std::max_align_t);
  size = (size + kAlign - 1) & ~(kAlign - 1);
  if (static_cast<size_t>(limit_ - next_) < size) {
    // Each block doubles the last, so even a 20 MiB document needs only a few blocks.
    size_t blockSize = std::max(blocks_.empty() ? firstBlock_ : std::min(blocks_.back().size * 2, kMaxBlock), size);
    blocks_.push_back(Block{std::unique_ptr<std::byte[]>(new std::byte[blockSize]), blockSize});
    next_ = blocks_.back().data.get();
    limit_ = next_ + blockSize;
  }
  void* p = next_;
  next_ += size;
  return p;
}

bool XmlArena::Contains(const void* p) const {
  auto inside = [p](const Block& block) {
    std::less_equal<const void*> le;
    std::less<const void*> lt;
    return le(block.data.get(), p) && lt(p, block.data.get() + block.size);
  };
  if (lastHit_ < blocks_.size() && inside(blocks_[lastHit_])) return true;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (inside(blocks_[i])) {
      lastHit_ = i;
      return true;
    }
  }
  return false;
}
