// Memory of one parsed document: its nodes, their lists and their text. A document of 10,000 machines has over
// half a million nodes; taking them from a few large blocks, and releasing the blocks with the root instead of
// destroying node by node, is what keeps reading fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CXmlElement;

class XmlArena {
 public:
  // The first block holds about bytesHint bytes; each further block doubles the last.
  explicit XmlArena(size_t bytesHint);
  ~XmlArena();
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

  // Room for a text of at most units UTF-16 units; Shorten gives back what it did not use.
  char16_t* AllocateUnits(size_t units) { return static_cast<char16_t*>(Allocate(units * sizeof(char16_t))); }
  // Gives back [used, allocatedEnd) of the last allocation, when nothing was allocated after it.
  void Shorten(char16_t* used, char16_t* allocatedEnd) noexcept {
    if (Aligned(allocatedEnd) == next_) next_ = Aligned(used);
  }
  const char16_t* Copy(std::u16string_view text);

  // Makes room to adopt one more element, so that Adopt itself cannot fail.
  void ReserveAdoption();
  // An element from the free store that was added below one of this arena's elements; it is deleted with the
  // arena, since nodes in the arena are never destroyed one by one.
  void Adopt(std::unique_ptr<CXmlElement> element) noexcept;

 private:
  static std::byte* Aligned(char16_t* p) noexcept {
    return reinterpret_cast<std::byte*>((reinterpret_cast<uintptr_t>(p) + kAlign - 1) & ~(kAlign - 1));
  }

  // Nodes and their pointer lists need no more than pointer alignment; more would waste a word per node.
  static constexpr size_t kAlign = alignof(void*);
  void* AllocateBlock(size_t size);

  // Every block starts with this header; the newest block links to the one before it.
  struct Block {
    Block* previous;
    size_t size;  // of the room after the header
  };
  static constexpr size_t kMinBlock = 1024;
  // Blocks of this size are kept for the next document when this one is freed.
  static constexpr size_t kMaxBlock = 1024 * 1024 - sizeof(Block);
  // Full-size blocks of finished documents, kept for the next document.
  static Block* TakeSpare() noexcept;
  static bool GiveSpare(Block* block) noexcept;

  size_t firstBlock_;
  Block* newest_ = nullptr;
  std::byte* next_ = nullptr;
  std::byte* limit_ = nullptr;
  std::vector<std::unique_ptr<CXmlElement>> adopted_;
};
