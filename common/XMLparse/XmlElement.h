// The program's own small XML document model: elements with a name, a text, attributes and ordered children.
// Every data-model class reads and writes itself as one element; every XML document on the wire or on disk
// passes through XmlParse* and CXmlElement::ToString. All strings are UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CXmlElement;
class XmlArena;
struct XmlParseState;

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
  const std::vector<std::unique_ptr<CXmlElement>>& Children() const { return children_; }

  // Appends the element, its attributes, children and text to out.
  void ToString(std::u16string& out, bool crlf) const;

  // Recursive element parser used by XmlParseText; depth counts the open ancestors.
  bool Parse(const char16_t*& cursor, const char16_t* end, int depth);

  // Attributes in the writer's order.
  const std::vector<std::unique_ptr<CXmlNode>>& Attributes() const { return attributes_; }

 private:
  static constexpr size_t kNoAttribute = static_cast<size_t>(-1);
  // Elements with more attributes than this get a hash index; fewer are searched in order, which is faster.
  static constexpr size_t kIndexThreshold = 8;

  bool Parse(const char16_t*& cursor, const char16_t* end, int depth, XmlParseState& state);
  size_t FindAttributeIndex(std::u16string_view name) const;
  // Files the node under its lower-cased name; a node already filed there is replaced and destroyed.
  CXmlNode* PutAttribute(std::unique_ptr<CXmlNode> node);
  void IndexAttribute(size_t index);

  std::vector<std::unique_ptr<CXmlElement>> children_;
  std::vector<std::unique_ptr<CXmlNode>> attributes_;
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
