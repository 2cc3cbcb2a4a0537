#include "common/XMLparse/XmlArena.h"

#include <algorithm>

XmlArena::XmlArena(size_t bytesHint) : firstBlock_(std::clamp(bytesHint, kMinBlock, kMaxBlock)) {}

void* XmlArena::AllocateBlock(size_t size) {
  // Each block doubles the last, so even a 20 MiB document needs only a few blocks.
  size_t blockSize = std::max(blocks_.empty() ? firstBlock_ : std::min(blocks_.back().size * 2, kMaxBlock), size);
  blocks_.push_back(Block{std::unique_ptr<std::byte[]>(new std::byte[blockSize]), blockSize});
  next_ = blocks_.back().data.get();
  limit_ = next_ + blockSize;
  void* p = next_;
  next_ += size;
  return p;
}
