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

  void* Allocate(size_t size);
  bool Contains(const void* p) const;

  // The arena whose nodes this thread is destroying or replacing: deleting a node that lies in it gives no
  // memory back, the arena does that as a whole. Scopes nest (a parsed root may be a child of another tree).
  class Scope {
   public:
    explicit Scope(const XmlArena* arena) : saved_(current_) { current_ = arena; }
    ~Scope() { current_ = saved_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    static const XmlArena* Current() { return current_; }

   private:
    const XmlArena* saved_;
    static thread_local const XmlArena* current_;
  };

 private:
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
  mutable size_t lastHit_ = 0;  // nodes die in the order they were made, so the last block hit is likely again
};
