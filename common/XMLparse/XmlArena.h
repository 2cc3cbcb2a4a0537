// Memory for the nodes of one parsed document. A document of 10,000 machines has over half a million nodes;
// taking them from a few large blocks, and releasing the blocks with the root, is what keeps reading fast.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class XmlArena {
 public:
  // The first block holds about bytesHint bytes; each further block doubles the last.
  explicit XmlArena(size_t bytesHint);
  XmlArena(const XmlArena&) = delete;
  XmlArena& operator=(const XmlArena&) = delete;

  // Memory for objects aligned to at most a pointer.
  void* Allocate(size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (static_cast<size_t>(limit_ - next_) < size) return AllocateBlock(size);
    void* p = next_;
    next_ += size;
    return p;
  }

 private:
  // Nodes and their pointer lists need no more than pointer alignment; more would waste a word per node.
  static constexpr size_t kAlign = alignof(void*);
  void* AllocateBlock(size_t size);

  struct Block {
    std::unique_ptr<std::byte[]> data;
    size_t size;
  };
  static constexpr size_t kMinBlock = 1024;
  static constexpr size_t kMaxBlock = 1024 * 1024;

  size_t firstBlock_;
  std::vector<Block> blocks_;
  std::byte* next_ = nullptr;
  std::byte* limit_ = nullptr;
};
