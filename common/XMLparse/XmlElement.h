// The program's own small XML document model: elements with a name, a text, attributes and ordered children.
// Every data-model class reads and writes itself as one element; every XML document on the wire or on disk
// passes through XmlParse* and CXmlElement::ToString. All text is UTF-16.
//
// Memory: the nodes of a parsed document, their lists and their text live in the document's arena, which goes
// with the root; nodes made by code come from the free store and own what they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/XMLparse/XmlArena.h"
#include "common/XMLparse/XmlText.h"

class CXmlElement;
struct XmlParseState;

class CXmlNode {
 public:
  enum Kind { kNone = 0, kElement = 1, kAttribute = 2 };

  CXmlNode(int kind, CXmlElement* parent, std::u16string_view name);
  virtual ~CXmlNode() = default;
  CXmlNode(const CXmlNode&) = delete;
  CXmlNode& operator=(const CXmlNode&) = delete;

  // A copy of the text becomes the node's name or value, in the memory its element's document uses.
  void SetName(std::u16string_view text);
  void SetValue(std::u16string_view text);

  // Nodes of a parsed document are made in its arena and never destroyed one by one.
  static void* operator new(size_t size) { return ::operator new(size); }
  static void* operator new(size_t size, XmlArena& arena) { return arena.Allocate(size); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  static void operator delete(void*, XmlArena&) noexcept {}

  int kind;

 private:
  bool inArena_ = false;  // made in a parsed document's arena; never destroyed

 public:
  CXmlElement* parent;  // not owning
  XmlText name;
  XmlText value;

 private:
  friend class CXmlElement;
  CXmlNode(int kind, CXmlElement* parent) noexcept : kind(kind), parent(parent) {}
  // The arena that holds this node's text, or null for the free store.
  XmlArena* TextArena() const noexcept;
  void SetText(XmlText& text, std::u16string_view content);
};

// The children or the attributes of one element: an array in the element's arena, or in the free store.
template <typename Node>
class XmlNodeList {
 public:
  std::span<Node* const> View() const noexcept { return {items_, size_}; }
  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  Node*& operator[](size_t i) noexcept { return items_[i]; }
  Node* operator[](size_t i) const noexcept { return items_[i]; }

  // Makes room for extra more nodes; on failure (an exception) the list is as it was.
  void Reserve(XmlArena* arena, size_t extra) {
    if (capacity_ - size_ < extra) Grow(arena, extra);
  }
  void PushReserved(Node* node) noexcept { items_[size_++] = node; }
  // Gives a free-store list's array back; the nodes are the caller's.
  void Free() noexcept;

 private:
  void Grow(XmlArena* arena, size_t extra);

  Node** items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

class CXmlElement : public CXmlNode {
 public:
  using Position = size_t;  // 0 means "no more children"

  explicit CXmlElement(CXmlElement* parent = nullptr, std::u16string_view name = {});
  ~CXmlElement() override;

  // Takes ownership; returns the child, or null (and drops nothing) when it is null or already has a parent.
  CXmlElement* AddChild(std::unique_ptr<CXmlElement> child);

  // Creates the attribute when absent (name compared ignoring case, kept in the caller's case). A null value
  // leaves an existing value unchanged and a new attribute empty.
  CXmlNode* SetAttribute(std::u16string_view name, const std::u16string* value);
  CXmlNode* SetAttribute(std::u16string_view name, std::u16string_view value);
  CXmlNode* FindAttribute(std::u16string_view name) const;
  std::u16string GetAttribute(std::u16string_view name, std::u16string_view fallback = {}) const;

  // True when the element's name equals name ignoring case; a null element gives false.
  static bool IsTag(const CXmlElement* element, std::u16string_view name);
  bool IsTag(std::u16string_view name) const { return IsTag(this, name); }

  Position GetFirstChildPosition() const { return children_.empty() ? 0 : 1; }
  CXmlElement* GetNextChild(Position& position) const;
  std::span<CXmlElement* const> Children() const { return children_.View(); }
  // Attributes in the writer's order.
  std::span<CXmlNode* const> Attributes() const { return attributes_.View(); }

  // Appends the element, its attributes, children and text to out.
  void ToString(std::u16string& out, bool crlf) const;

  // Reads one element from [cursor, end) into a new root that owns the document's arena; null when the text is
  // not a well-formed element. Text that is pure ASCII is read straight from its bytes.
  static std::unique_ptr<CXmlElement> ParseRoot(const char16_t*& cursor, const char16_t* end);
  static std::unique_ptr<CXmlElement> ParseRoot(const char*& cursor, const char* end);

 private:
  friend class CXmlNode;
  static constexpr size_t kNoAttribute = static_cast<size_t>(-1);
  // Elements with more attributes than this get a hash index; fewer are searched in order, which is faster.
  static constexpr size_t kIndexThreshold = 8;

  // An element of a parsed document, in its arena.
  CXmlElement(CXmlElement* parent, XmlArena& arena) noexcept;

  template <typename Char>
  static std::unique_ptr<CXmlElement> ParseDocumentRoot(const Char*& cursor, const Char* end);
  template <typename Char>
  bool Parse(const Char*& cursor, const Char* end, int depth, XmlParseState& state);
  // Files the parsed attributes of a start tag; a later duplicate replaces the earlier one in its place.
  void TakeAttributes(std::span<CXmlNode* const> parsed);
  size_t FindAttributeIndex(std::u16string_view name) const;
  // Adds node under its name, or puts it in the place of an attribute of the same name; the caller has reserved
  // room in the list.
  void PutAttribute(CXmlNode* node);
  // A new index of the attributes, with room for count of them.
  void RebuildIndex(size_t count);
  void IndexAttribute(size_t position) noexcept;
  // The attribute of that name, made when absent.
  CXmlNode* Attribute(std::u16string_view name);

  XmlNodeList<CXmlElement> children_;
  XmlNodeList<CXmlNode> attributes_;
  XmlArena* arena_ = nullptr;  // of the document this element belongs to; null for the free store
  // Open-addressed: slot i holds an attribute's position + 1, or 0; indexMask_ + 1 slots. Built only once there
  // are many attributes, in the element's memory.
  uint32_t* index_ = nullptr;
  uint32_t indexMask_ = 0;
  bool ownsArena_ = false;  // the root of a parsed document
};

// Deeper nesting makes the parse fail instead of exhausting the stack.
inline constexpr int kXmlMaxDepth = 256;
// Larger files are refused without being read.
inline constexpr uint64_t kXmlMaxFileSize = 0x1400000;

std::unique_ptr<CXmlElement> XmlParseText(std::u16string_view text, bool requireDeclaration = false);
std::unique_ptr<CXmlElement> XmlParseBytes(const void* bytes, size_t length, bool requireDeclaration = false);
std::unique_ptr<CXmlElement> XmlParseFile(const std::string& path, bool requireDeclaration = false);
// The bytes of the regular file open at fd, as XmlParseFile reads them (at most kXmlMaxFileSize); none when it
// is larger or a read fails. The descriptor stays open.
std::optional<std::string> XmlFileBytes(int fd);

void XmlEscape(std::u16string_view text, std::u16string& out);
// Decodes at most length characters at cursor and advances it as far as it decoded.
std::u16string XmlUnescape(const char16_t*& cursor, size_t length);
