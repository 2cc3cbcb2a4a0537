// The program's own small XML document model: elements with a name, a text, attributes and ordered children.
// Every data-model class reads and writes itself as one element; every XML document on the wire or on disk
// passes through XmlParse* and CXmlElement::ToString. All strings are UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CXmlElement;
class CXmlNode;
class XmlArena;
struct XmlParseState;

// Owner of a node: a node of a parsed document lives in the document's arena and is only destroyed, its
// memory goes with the arena; any other node is deleted.
struct XmlNodeDelete {
  void operator()(CXmlNode* node) const noexcept;
};
template <typename Node>
using XmlOwned = std::unique_ptr<Node, XmlNodeDelete>;

void* XmlPoolAllocate(XmlArena* arena, size_t size);
void XmlPoolFree(XmlArena* arena, void* p) noexcept;

// Container memory from an arena (nothing is given back until the arena goes), or from the free store.
template <typename T>
struct XmlPoolAllocator {
  using value_type = T;
  XmlPoolAllocator() = default;
  explicit XmlPoolAllocator(XmlArena* arena) : arena(arena) {}
  template <typename U>
  XmlPoolAllocator(const XmlPoolAllocator<U>& other) : arena(other.arena) {}  // NOLINT: rebinding
  T* allocate(size_t n) { return static_cast<T*>(XmlPoolAllocate(arena, n * sizeof(T))); }
  void deallocate(T* p, size_t) noexcept { XmlPoolFree(arena, p); }
  bool operator==(const XmlPoolAllocator& other) const { return arena == other.arena; }

  XmlArena* arena = nullptr;
};

class CXmlNode {
 public:
  enum Kind { kNone = 0, kElement = 1, kAttribute = 2 };

  CXmlNode(int kind, CXmlElement* parent, std::u16string name) : kind(kind), parent(parent), name(std::move(name)) {}
  virtual ~CXmlNode() = default;
  CXmlNode(const CXmlNode&) = delete;
  CXmlNode& operator=(const CXmlNode&) = delete;

  // Nodes of a parsed document live in its arena; every other node comes from the free store.
  static void* operator new(size_t size);
  static void* operator new(size_t size, XmlArena& arena);
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, XmlArena& arena) noexcept;

  int kind;

 private:
  friend class CXmlElement;
  friend struct XmlNodeDelete;
  bool pooled_ = false;  // lives in a parsed document's arena

 public:
  CXmlElement* parent;  // not owning
  std::u16string name;
  std::u16string value;
};

class CXmlElement : public CXmlNode {
 public:
  using Position = size_t;  // 0 means "no more children"

  explicit CXmlElement(CXmlElement* parent = nullptr, std::u16string name = {});
  ~CXmlElement() override;

  // Takes ownership; returns the child, or null (and drops nothing) when it is null or already has a parent.
  CXmlElement* AddChild(std::unique_ptr<CXmlElement> child);

  // Creates the attribute when absent (name compared ignoring case, kept in the caller's case). A null value
  // leaves an existing value unchanged and a new attribute empty.
  CXmlNode* SetAttribute(std::u16string_view name, const std::u16string* value);
  CXmlNode* SetAttribute(std::u16string_view name, const std::u16string& value) { return SetAttribute(name, &value); }
  CXmlNode* FindAttribute(std::u16string_view name) const;
  std::u16string GetAttribute(std::u16string_view name, const std::u16string& fallback = {}) const;

  // True when the element's name equals name ignoring case; a null element gives false.
  static bool IsTag(const CXmlElement* element, std::u16string_view name);
  bool IsTag(std::u16string_view name) const { return IsTag(this, name); }

  Position GetFirstChildPosition() const { return children_.empty() ? 0 : 1; }
  CXmlElement* GetNextChild(Position& position) const;
  std::span<const XmlOwned<CXmlElement>> Children() const { return {children_.data(), children_.size()}; }

  // Appends the element, its attributes, children and text to out.
  void ToString(std::u16string& out, bool crlf) const;

  // Recursive element parser used by XmlParseText; depth counts the open ancestors. The second form reads
  // text that is pure ASCII straight from its bytes.
  bool Parse(const char16_t*& cursor, const char16_t* end, int depth);
  bool Parse(const char*& cursor, const char* end, int depth);

  // Attributes in the writer's order.
  std::span<const XmlOwned<CXmlNode>> Attributes() const { return {attributes_.data(), attributes_.size()}; }

 private:
  static constexpr size_t kNoAttribute = static_cast<size_t>(-1);
  // Elements with more attributes than this get a hash index; fewer are searched in order, which is faster.
  static constexpr size_t kIndexThreshold = 8;

  // An element of a parsed document, in that document's arena.
  CXmlElement(CXmlElement* parent, XmlArena& arena);

  template <typename Char>
  bool ParseRoot(const Char*& cursor, const Char* end, int depth);
  template <typename Char>
  bool Parse(const Char*& cursor, const Char* end, int depth, XmlParseState& state);
  size_t FindAttributeIndex(std::u16string_view name) const;
  // Files the node under its lower-cased name; a node already filed there is replaced and destroyed.
  CXmlNode* PutAttribute(XmlOwned<CXmlNode> node);
  void IndexAttribute(size_t index);

  std::vector<XmlOwned<CXmlElement>, XmlPoolAllocator<XmlOwned<CXmlElement>>> children_;
  std::vector<XmlOwned<CXmlNode>, XmlPoolAllocator<XmlOwned<CXmlNode>>> attributes_;
  // lower-cased (ASCII) name -> index in attributes_; built only once there are many attributes.
  std::unique_ptr<std::unordered_map<std::u16string, size_t>> attributeIndex_;
  // Holds the nodes that parsing made below this element; destroyed after them.
  std::unique_ptr<XmlArena> arena_;
};

// Deeper nesting makes the parse fail instead of exhausting the stack.
inline constexpr int kXmlMaxDepth = 256;
// Larger files are refused without being read.
inline constexpr uint64_t kXmlMaxFileSize = 0x1400000;

std::unique_ptr<CXmlElement> XmlParseText(std::u16string_view text, bool requireDeclaration = false);
std::unique_ptr<CXmlElement> XmlParseBytes(const void* bytes, size_t length, bool requireDeclaration = false);
std::unique_ptr<CXmlElement> XmlParseFile(const std::string& path, bool requireDeclaration = false);

void XmlEscape(std::u16string_view text, std::u16string& out);
// Decodes at most length characters at cursor and advances it as far as it decoded.
std::u16string XmlUnescape(const char16_t*& cursor, size_t length);
