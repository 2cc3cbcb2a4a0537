// The element model, its writer and the recursive element parser.
#include "common/XMLparse/XmlElement.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/XMLparse/XmlArena.h"
#include "common/XMLparse/XmlScan.h"

using xmlscan::EqualsNoCase;
using xmlscan::FoldCase;
using xmlscan::Match;

namespace {

using namespace std::literals;
constexpr std::u16string_view kCommentStart = u"<!--"sv;
constexpr std::u16string_view kCommentEnd = u"-->"sv;

// A parsed document takes about this many bytes of arena per unit of its text.
constexpr size_t kArenaBytesPerUnit = 6;

// At cursor: "</", the name exactly as the start tag spelled it and ">", with no white space inside.
template <typename Char>
bool MatchClosingTag(const Char*& cursor, const Char* end, const Char* spelling, size_t size) {
  const Char* p = cursor;
  if (static_cast<size_t>(end - p) < size + 3 || p[0] != '<' || p[1] != '/' ||
      !xmlscan::SameRun(p + 2, spelling, size, end) || p[2 + size] != '>') {
    return false;
  }
  cursor = p + size + 3;
  return true;
}

uint32_t HashNoCase(std::u16string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char16_t c : name) hash = (hash ^ FoldCase(c)) * 16777619u;
  return hash;
}

// Lists that every element of a parse shares while it collects its children, attributes and text, so that
// each element's own lists are made once, at their final size.
struct XmlScratch {
  std::vector<CXmlElement*> children;  // finished children of the open elements, innermost last
  std::vector<CXmlNode*> attributes;   // of the start tag being read
  std::u16string text;                 // the text read so far of the open elements, innermost last

  // Empty again; what grew far past the usual is given back.
  void Reset() noexcept {
    constexpr size_t kKept = 4096;
    children.clear();
    attributes.clear();
    text.clear();
    if (children.capacity() > kKept) std::vector<CXmlElement*>().swap(children);
    if (attributes.capacity() > kKept) std::vector<CXmlNode*>().swap(attributes);
    if (text.capacity() > kKept) std::u16string().swap(text);
  }
};

// Kept between the documents read on one thread: reading a small document then allocates nothing for them.
thread_local XmlScratch tScratch;

}  // namespace

// One parse: the document's arena and the scratch lists.
struct XmlParseState {
  XmlArena& arena;
  std::vector<CXmlElement*>& children;
  std::vector<CXmlNode*>& attributes;
  std::u16string& text;

  // Names repeat throughout a document: the last name read of each of a few hash classes is shared, so that
  // most names cost neither memory nor a copy. Names are never changed in place, so sharing is safe.
  struct SharedName {
    const void* spelling = nullptr;  // where it was read, in the document's own code units
    const char16_t* text = nullptr;
    size_t size = 0;
  };
  static constexpr size_t kSharedNames = 32;  // a power of two
  SharedName names[kSharedNames] = {};

  // Reads a name into the arena; first is where it stands in the document.
  template <typename Char>
  bool ReadName(const Char*& p, const Char* end, XmlText& name, const Char*& first) {
    if (!xmlscan::ReadName(p, end, first)) return false;
    const auto size = static_cast<size_t>(p - first);
    SharedName& shared = names[(size * 7 + xmlscan::Unit(first[0]) * 3 + xmlscan::Unit(p[-1])) & (kSharedNames - 1)];
    if (shared.size != size || !xmlscan::SameRun(first, static_cast<const Char*>(shared.spelling), size, end)) {
      char16_t* text = arena.AllocateUnits(size);
      xmlscan::CopyUnits(text, first, p);
      shared = {first, text, size};
    }
    name.Refer(shared.text, size);
    return true;
  }

  // name = "value" or name = 'value'; the value runs to the next quote of the same kind.
  template <typename Char>
  bool ReadAttribute(const Char*& p, const Char* end, XmlText& name, XmlText& value) {
    const Char* spelling;
    if (!ReadName(p, end, name, spelling) || !Match(p, end, u'=')) return false;
    p = xmlscan::SkipBlanks(p, end);
    if (p == end || (*p != '"' && *p != '\'')) return false;
    const char16_t quote = xmlscan::Unit(*p++);
    // Nearly every value is plain text, which decodes to itself: it is copied without decoding.
    const Char* stop = xmlscan::FindSpecial(p, end, quote);
    if (stop < end && xmlscan::Unit(*stop) == quote) {
      char16_t* text = arena.AllocateUnits(static_cast<size_t>(stop - p));
      value.Refer(text, static_cast<size_t>(xmlscan::CopyUnits(text, p, stop) - text));
      p = stop + 1;
      return true;
    }
    const Char* close = xmlscan::Find(stop, end, quote);
    if (close == end) return false;
    char16_t* text = arena.AllocateUnits(static_cast<size_t>(close - p));
    char16_t* textEnd = xmlscan::UnescapeTo(p, close, text);
    arena.Shorten(textEnd, text + (close - p));
    value.Refer(text, static_cast<size_t>(textEnd - text));
    if (p != close) return false;  // stopped at a reference that is not decimal
    ++p;
    return true;
  }
};

// ---- lists

template <typename Node>
void XmlNodeList<Node>::Grow(XmlArena* arena, size_t extra) {
  const size_t capacity = std::max<size_t>(size_ + extra, size_t{capacity_} * 2);
  if (capacity > UINT32_MAX) throw std::bad_alloc();
  const size_t bytes = capacity * sizeof(Node*);
  auto** items = static_cast<Node**>(arena ? arena->Allocate(bytes) : ::operator new(bytes));
  if (size_) std::memcpy(items, items_, size_ * sizeof(Node*));
  if (!arena) ::operator delete(items_);
  items_ = items;
  capacity_ = static_cast<uint32_t>(capacity);
}

template <typename Node>
void XmlNodeList<Node>::Free() noexcept {
  ::operator delete(items_);
  items_ = nullptr;
  size_ = capacity_ = 0;
}

template class XmlNodeList<CXmlElement>;
template class XmlNodeList<CXmlNode>;

// ---- nodes

static_assert(alignof(CXmlElement) <= alignof(void*));

CXmlNode::CXmlNode(int kind, CXmlElement* parent, std::u16string_view name) : kind(kind), parent(parent) {
  this->name.Own(name);
}

XmlArena* CXmlNode::TextArena() const noexcept {
  if (!inArena_) return nullptr;
  return kind == kElement ? static_cast<const CXmlElement*>(this)->arena_ : parent->arena_;
}

void CXmlNode::SetText(XmlText& text, std::u16string_view content) {
  // A node in an arena is never destroyed, so its text must live there too.
  if (XmlArena* arena = TextArena()) {
    text.Refer(arena->Copy(content), content.size());
  } else {
    text.Own(content);
  }
}

void CXmlNode::SetName(std::u16string_view text) { SetText(name, text); }

void CXmlNode::SetValue(std::u16string_view text) { SetText(value, text); }

CXmlElement::CXmlElement(CXmlElement* parent, std::u16string_view name) : CXmlNode(kElement, parent, name) {}

CXmlElement::CXmlElement(CXmlElement* parent, XmlArena& arena) noexcept : CXmlNode(kElement, parent), arena_(&arena) {
  inArena_ = true;
}

CXmlElement::~CXmlElement() {
  if (arena_) {
    // Everything below lives in the arena or was adopted by it.
    if (ownsArena_) delete arena_;
    return;
  }
  for (CXmlElement* child : children_.View()) delete child;
  for (CXmlNode* attribute : attributes_.View()) delete attribute;
  children_.Free();
  attributes_.Free();
  ::operator delete(index_);
}

CXmlElement* CXmlElement::AddChild(std::unique_ptr<CXmlElement> child) {
  if (!child || child->parent) return nullptr;
  // Everything that can fail comes first: the child stays the caller's.
  children_.Reserve(arena_, 1);
  if (arena_) arena_->ReserveAdoption();
  CXmlElement* added = child.get();
  added->parent = this;
  children_.PushReserved(added);
  if (arena_) {
    arena_->Adopt(std::move(child));
  } else {
    child.release();
  }
  return added;
}

// ---- attributes

size_t CXmlElement::FindAttributeIndex(std::u16string_view name) const {
  if (index_) {
    for (uint32_t slot = HashNoCase(name) & indexMask_; index_[slot]; slot = (slot + 1) & indexMask_) {
      if (EqualsNoCase(attributes_[index_[slot] - 1]->name, name)) return index_[slot] - 1;
    }
    return kNoAttribute;
  }
  for (size_t i = 0; i < attributes_.size(); ++i) {
    if (EqualsNoCase(attributes_[i]->name, name)) return i;
  }
  return kNoAttribute;
}

void CXmlElement::RebuildIndex(size_t count) {
  // At most a quarter full, so that probes stay short until the next rebuild.
  size_t slots = 16;
  while (slots < count * 4) slots *= 2;
  const size_t bytes = slots * sizeof(uint32_t);
  auto* index = static_cast<uint32_t*>(arena_ ? arena_->Allocate(bytes) : ::operator new(bytes));
  std::memset(index, 0, bytes);
  if (!arena_) ::operator delete(index_);
  index_ = index;
  indexMask_ = static_cast<uint32_t>(slots - 1);
  for (size_t i = 0; i < attributes_.size(); ++i) IndexAttribute(i);
}

void CXmlElement::IndexAttribute(size_t position) noexcept {
  uint32_t slot = HashNoCase(attributes_[position]->name) & indexMask_;
  while (index_[slot]) slot = (slot + 1) & indexMask_;
  index_[slot] = static_cast<uint32_t>(position + 1);
}

void CXmlElement::PutAttribute(CXmlNode* node) {
  const size_t same = FindAttributeIndex(node->name);
  if (same != kNoAttribute) {
    // The last duplicate wins, in the earlier one's place.
    if (!arena_) delete attributes_[same];
    attributes_[same] = node;
    return;
  }
  const size_t count = attributes_.size() + 1;
  // The only allocation comes before anything changes.
  if (count > kIndexThreshold && (!index_ || count * 2 > size_t{indexMask_} + 1)) RebuildIndex(count);
  attributes_.PushReserved(node);
  if (index_) IndexAttribute(count - 1);
}

void CXmlElement::TakeAttributes(std::span<CXmlNode* const> parsed) {
  attributes_.Reserve(arena_, parsed.size());
  if (index_ || attributes_.size() + parsed.size() > kIndexThreshold) {
    for (CXmlNode* attribute : parsed) PutAttribute(attribute);
    return;
  }
  // Few attributes, as in nearly every element: duplicates are found by comparing names.
  for (CXmlNode* attribute : parsed) {
    size_t same = 0;
    while (same < attributes_.size() && !EqualsNoCase(attributes_[same]->name, attribute->name)) ++same;
    if (same < attributes_.size()) {
      attributes_[same] = attribute;  // the last duplicate wins, in the earlier one's place
    } else {
      attributes_.PushReserved(attribute);
    }
  }
}

CXmlNode* CXmlElement::Attribute(std::u16string_view name) {
  if (const size_t found = FindAttributeIndex(name); found != kNoAttribute) return attributes_[found];
  attributes_.Reserve(arena_, 1);
  if (arena_) {
    auto* node = new (*arena_) CXmlNode(kAttribute, this);
    node->inArena_ = true;
    node->SetName(name);
    PutAttribute(node);
    return node;
  }
  auto node = std::make_unique<CXmlNode>(kAttribute, this, name);
  PutAttribute(node.get());
  return node.release();
}

CXmlNode* CXmlElement::SetAttribute(std::u16string_view name, const std::u16string* value) {
  CXmlNode* node = Attribute(name);
  if (value) node->SetValue(*value);
  return node;
}

CXmlNode* CXmlElement::SetAttribute(std::u16string_view name, std::u16string_view value) {
  CXmlNode* node = Attribute(name);
  node->SetValue(value);
  return node;
}

CXmlNode* CXmlElement::FindAttribute(std::u16string_view name) const {
  const size_t found = FindAttributeIndex(name);
  return found == kNoAttribute ? nullptr : attributes_[found];
}

std::u16string CXmlElement::GetAttribute(std::u16string_view name, std::u16string_view fallback) const {
  const CXmlNode* node = FindAttribute(name);
  return std::u16string(node ? node->value.view() : fallback);
}

bool CXmlElement::IsTag(const CXmlElement* element, std::u16string_view name) {
  return element && EqualsNoCase(element->name, name);
}

CXmlElement* CXmlElement::GetNextChild(Position& position) const {
  if (position == 0 || position > children_.size()) {
    position = 0;
    return nullptr;
  }
  CXmlElement* child = children_[position - 1];
  position = position < children_.size() ? position + 1 : 0;
  return child;
}

// ---- writer

void CXmlElement::ToString(std::u16string& out, bool crlf) const {
  out.push_back(u'<');
  out.append(name.view());
  for (const CXmlNode* attribute : attributes_.View()) {
    out.push_back(u' ');
    out.append(attribute->name.view());
    out.append(u"=\"");
    XmlEscape(attribute->value, out);
    out.push_back(u'"');
  }
  if (children_.empty() && value.empty()) {
    out.append(u"/>");
    if (crlf) out.append(u"\r\n");
    return;
  }
  out.push_back(u'>');
  if (crlf && !children_.empty()) out.append(u"\r\n");
  for (const CXmlElement* child : children_.View()) child->ToString(out, crlf);
  // The text always follows the children.
  XmlEscape(value, out);
  out.append(u"</");
  out.append(name.view());
  out.push_back(u'>');
  if (crlf) out.append(u"\r\n");
}

// ---- reader

template <typename Char>
std::unique_ptr<CXmlElement> CXmlElement::ParseDocumentRoot(const Char*& cursor, const Char* end) {
  auto root = std::make_unique<CXmlElement>();
  root->arena_ = new XmlArena(static_cast<size_t>(end - cursor) * kArenaBytesPerUnit);
  root->ownsArena_ = true;
  struct Lease {
    XmlScratch& scratch;
    ~Lease() { scratch.Reset(); }  // a failed parse leaves its pieces behind
  } lease{tScratch};
  XmlParseState state{*root->arena_, lease.scratch.children, lease.scratch.attributes, lease.scratch.text};
  if (!root->Parse(cursor, end, 0, state)) return nullptr;
  return root;
}

std::unique_ptr<CXmlElement> CXmlElement::ParseRoot(const char16_t*& cursor, const char16_t* end) {
  return ParseDocumentRoot(cursor, end);
}

std::unique_ptr<CXmlElement> CXmlElement::ParseRoot(const char*& cursor, const char* end) {
  return ParseDocumentRoot(cursor, end);
}

template <typename Char>
bool CXmlElement::Parse(const Char*& cursor, const Char* end, int depth, XmlParseState& state) {
  if (depth >= kXmlMaxDepth) return false;
  const Char* p = cursor;
  const Char* spelling;
  if (!Match(p, end, u'<') || !state.ReadName(p, end, name, spelling)) return false;

  // The start tag: ">" ends it, "/" then ">" (white space allowed before both) ends an empty element, anything
  // else is an attribute. No white space is needed between attributes.
  bool empty = false;
  for (;;) {
    p = xmlscan::SkipBlanks(p, end);
    if (p == end) return false;
    if (*p == '>') {
      ++p;
      break;
    }
    if (*p == '/') {
      ++p;
      if (!Match(p, end, u'>')) return false;
      empty = true;
      break;
    }
    auto* attribute = new (state.arena) CXmlNode(kAttribute, this);
    attribute->inArena_ = true;
    if (!state.ReadAttribute(p, end, attribute->name, attribute->value)) return false;
    state.attributes.push_back(attribute);
  }
  if (!state.attributes.empty()) {
    TakeAttributes(state.attributes);
    state.attributes.clear();
  }
  if (empty) {
    cursor = p;
    return true;
  }

  const size_t firstChild = state.children.size();
  std::u16string& text = state.text;
  const size_t textStart = text.size();
  text.append(value.view());
  while (p < end) {
    const Char* textEnd = xmlscan::Find(p, end, u'<');
    if (textEnd == end) return false;
    if (textEnd > p) {
      // Text pieces around children join with one space.
      if (text.size() > textStart && text.back() != u' ') text.push_back(u' ');
      if (xmlscan::AllBlanks(p, textEnd)) {
        p = textEnd;  // decodes to nothing, like the line breaks between elements
      } else {
        const size_t at = text.size();
        text.resize(at + static_cast<size_t>(textEnd - p));
        text.resize(static_cast<size_t>(xmlscan::UnescapeTo(p, textEnd, text.data() + at) - text.data()));
        if (p != textEnd) return false;
      }
    }
    // At a "<": this element's closing tag, a comment or a child. Any other "</" or "<!" fails, as the child's
    // name would.
    const char16_t next = end - p > 1 ? xmlscan::Unit(p[1]) : u'\0';
    if (next == u'/') {
      if (!MatchClosingTag(p, end, spelling, name.size())) return false;
      if (text.size() - textStart != value.size()) {
        const std::u16string_view collected(text.data() + textStart, text.size() - textStart);
        value.Refer(state.arena.Copy(collected), collected.size());
      }
      text.resize(textStart);
      const size_t count = state.children.size() - firstChild;
      if (count) {
        children_.Reserve(arena_, count);
        for (size_t i = firstChild; i < state.children.size(); ++i) children_.PushReserved(state.children[i]);
        state.children.resize(firstChild);
      }
      cursor = p;
      return true;
    }
    if (next == u'!') {
      if (!Match(p, end, kCommentStart) || !xmlscan::SkipPast(p, end, kCommentEnd)) return false;
      continue;
    }
    auto* child = new (state.arena) CXmlElement(this, state.arena);
    if (!child->Parse(p, end, depth + 1, state)) return false;
    state.children.push_back(child);
  }
  return false;
}
