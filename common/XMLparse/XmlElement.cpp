// The element model, its writer and the recursive element parser.
#include "common/XMLparse/XmlElement.h"

#include <algorithm>
#include <iterator>

#include "common/XMLparse/XmlArena.h"
#include "common/XMLparse/XmlScan.h"

using xmlscan::EqualsNoCase;
using xmlscan::FoldCase;
using xmlscan::Match;
using xmlscan::ReadName;

namespace {

std::u16string LowerCase(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = FoldCase(c);
  return lower;
}

// The closing tag is "</", the name exactly as read and ">", with no white space inside it.
template <typename Char>
bool MatchClosingTag(const Char*& cursor, const Char* end, std::u16string_view name) {
  const Char* p = xmlscan::SkipBlanks(cursor, end);
  if (static_cast<size_t>(end - p) < name.size() + 3 || p[0] != '<' || p[1] != '/' ||
      !xmlscan::SameUnits(p + 2, name) || p[2 + name.size()] != '>') {
    return false;
  }
  cursor = p + name.size() + 3;
  return true;
}

// name = "value" or name = 'value'; the value runs to the next quote of the same kind.
template <typename Char>
bool ParseAttribute(CXmlNode& node, const Char*& p, const Char* end) {
  if (!ReadName(p, end, node.name) || !Match(p, end, u'=')) return false;
  char16_t quote;
  if (Match(p, end, u'"')) {
    quote = u'"';
  } else if (Match(p, end, u'\'')) {
    quote = u'\'';
  } else {
    return false;
  }
  const Char* close = xmlscan::Find(p, end, quote);
  if (close == end) return false;
  xmlscan::UnescapeAppend(p, close, node.value);
  return Match(p, end, quote);
}

}  // namespace

// Scratch space of one parse, reused by every element so that collecting children and attributes does not
// grow each element's containers step by step.
struct XmlParseState {
  XmlArena& arena;
  std::vector<XmlOwned<CXmlElement>> children;  // finished children of the open elements, innermost last
  std::vector<XmlOwned<CXmlNode>> attributes;   // of the start tag being read
};

void XmlNodeDelete::operator()(CXmlNode* node) const noexcept {
  if (node->pooled_) {
    node->~CXmlNode();  // the memory goes with the arena
  } else {
    delete node;
  }
}

void* XmlPoolAllocate(XmlArena* arena, size_t size) { return arena ? arena->Allocate(size) : ::operator new(size); }

void XmlPoolFree(XmlArena* arena, void* p) noexcept {
  if (!arena) ::operator delete(p);
}

void* CXmlNode::operator new(size_t size) { return ::operator new(size); }

static_assert(alignof(CXmlElement) <= alignof(void*) && alignof(XmlOwned<CXmlNode>) <= alignof(void*));

void* CXmlNode::operator new(size_t size, XmlArena& arena) { return arena.Allocate(size); }

void CXmlNode::operator delete(void* p) noexcept { ::operator delete(p); }

void CXmlNode::operator delete(void*, XmlArena&) noexcept {}

CXmlElement::CXmlElement(CXmlElement* parent, std::u16string name) : CXmlNode(kElement, parent, std::move(name)) {}

CXmlElement::CXmlElement(CXmlElement* parent, XmlArena& arena)
    : CXmlNode(kElement, parent, {}),
      children_(XmlPoolAllocator<XmlOwned<CXmlElement>>(&arena)),
      attributes_(XmlPoolAllocator<XmlOwned<CXmlNode>>(&arena)) {
  pooled_ = true;
}

CXmlElement::~CXmlElement() {
  children_.clear();
  attributes_.clear();
  attributeIndex_.reset();
}

CXmlElement* CXmlElement::AddChild(std::unique_ptr<CXmlElement> child) {
  if (!child || child->parent) return nullptr;
  children_.emplace_back();  // may throw: the child is still the caller's
  child->parent = this;
  children_.back().reset(child.release());
  return children_.back().get();
}

size_t CXmlElement::FindAttributeIndex(std::u16string_view name) const {
  if (attributeIndex_) {
    auto it = attributeIndex_->find(LowerCase(name));
    return it == attributeIndex_->end() ? kNoAttribute : it->second;
  }
  for (size_t i = 0; i < attributes_.size(); ++i) {
    if (EqualsNoCase(attributes_[i]->name, name)) return i;
  }
  return kNoAttribute;
}

void CXmlElement::IndexAttribute(size_t index) {
  if (attributeIndex_) {
    attributeIndex_->emplace(LowerCase(attributes_[index]->name), index);
  } else if (attributes_.size() > kIndexThreshold) {
    attributeIndex_ = std::make_unique<std::unordered_map<std::u16string, size_t>>();
    for (size_t i = 0; i < attributes_.size(); ++i) attributeIndex_->emplace(LowerCase(attributes_[i]->name), i);
  }
}

CXmlNode* CXmlElement::PutAttribute(XmlOwned<CXmlNode> node) {
  size_t index = FindAttributeIndex(node->name);
  if (index != kNoAttribute) {
    attributes_[index] = std::move(node);  // the last duplicate wins, in the earlier one's place
    return attributes_[index].get();
  }
  attributes_.push_back(std::move(node));
  IndexAttribute(attributes_.size() - 1);
  return attributes_.back().get();
}

CXmlNode* CXmlElement::SetAttribute(std::u16string_view name, const std::u16string* value) {
  size_t index = FindAttributeIndex(name);
  CXmlNode* node;
  if (index != kNoAttribute) {
    node = attributes_[index].get();
  } else {
    auto fresh = std::make_unique<CXmlNode>(kAttribute, this, std::u16string(name));
    attributes_.emplace_back();
    attributes_.back().reset(fresh.release());
    IndexAttribute(attributes_.size() - 1);
    node = attributes_.back().get();
  }
  if (value) node->value = *value;
  return node;
}

CXmlNode* CXmlElement::FindAttribute(std::u16string_view name) const {
  size_t index = FindAttributeIndex(name);
  return index == kNoAttribute ? nullptr : attributes_[index].get();
}

std::u16string CXmlElement::GetAttribute(std::u16string_view name, const std::u16string& fallback) const {
  const CXmlNode* node = FindAttribute(name);
  return node ? node->value : fallback;
}

bool CXmlElement::IsTag(const CXmlElement* element, std::u16string_view name) {
  return element && EqualsNoCase(element->name, name);
}

CXmlElement* CXmlElement::GetNextChild(Position& position) const {
  if (position == 0 || position > children_.size()) {
    position = 0;
    return nullptr;
  }
  CXmlElement* child = children_[position - 1].get();
  position = position < children_.size() ? position + 1 : 0;
  return child;
}

void CXmlElement::ToString(std::u16string& out, bool crlf) const {
  out.push_back(u'<');
  out.append(name);
  for (const auto& attribute : attributes_) {
    out.push_back(u' ');
    out.append(attribute->name);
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
  for (const auto& child : children_) child->ToString(out, crlf);
  // The text always follows the children.
  XmlEscape(value, out);
  out.append(u"</");
  out.append(name);
  out.push_back(u'>');
  if (crlf) out.append(u"\r\n");
}

template <typename Char>
bool CXmlElement::ParseRoot(const Char*& cursor, const Char* end, int depth) {
  // Parsed nodes take about eight bytes per character of text.
  if (!arena_) arena_ = std::make_unique<XmlArena>(static_cast<size_t>(end - cursor) * 8);
  XmlParseState state{*arena_, {}, {}};
  return Parse(cursor, end, depth, state);
}

bool CXmlElement::Parse(const char16_t*& cursor, const char16_t* end, int depth) {
  return ParseRoot(cursor, end, depth);
}

bool CXmlElement::Parse(const char*& cursor, const char* end, int depth) { return ParseRoot(cursor, end, depth); }

template <typename Char>
bool CXmlElement::Parse(const Char*& cursor, const Char* end, int depth, XmlParseState& state) {
  if (depth >= kXmlMaxDepth) return false;
  const Char* p = cursor;
  if (!Match(p, end, u'<') || !ReadName(p, end, name)) return false;

  if (!Match(p, end, u'>')) {
    bool empty = false;
    for (;;) {
      if (Match(p, end, u'/')) {
        // An empty element: "/>", white space allowed before and inside it.
        if (!Match(p, end, u'>')) return false;
        empty = true;
        break;
      }
      if (p == end) return false;
      XmlOwned<CXmlNode> attribute(new (state.arena) CXmlNode(kAttribute, this, std::u16string()));
      attribute->pooled_ = true;
      if (!ParseAttribute(*attribute, p, end)) return false;
      state.attributes.push_back(std::move(attribute));
      if (Match(p, end, u'>')) break;
    }
    attributes_.reserve(attributes_.size() + state.attributes.size());
    if (attributes_.empty() && state.attributes.size() <= kIndexThreshold) {
      // Few attributes: duplicates are found by comparing names, no index is built.
      for (auto& attribute : state.attributes) {
        auto same = std::find_if(attributes_.begin(), attributes_.end(),
                                 [&](const auto& earlier) { return EqualsNoCase(earlier->name, attribute->name); });
        if (same == attributes_.end()) {
          attributes_.push_back(std::move(attribute));
        } else {
          *same = std::move(attribute);  // the last duplicate wins, in the earlier one's place
        }
      }
    } else {
      for (auto& attribute : state.attributes) PutAttribute(std::move(attribute));
    }
    state.attributes.clear();
    if (empty) {
      cursor = p;
      return true;
    }
  }

  const size_t firstChild = state.children.size();
  while (p < end) {
    const Char* textEnd = xmlscan::Find(p, end, u'<');
    if (textEnd == end) return false;
    if (textEnd > p) {
      // Text pieces around children join with one space.
      if (!value.empty() && value.back() != u' ') value.push_back(u' ');
      xmlscan::UnescapeAppend(p, textEnd, value);
      if (p != textEnd) return false;
    }
    if (MatchClosingTag(p, end, std::u16string_view(name))) {
      children_.reserve(children_.size() + (state.children.size() - firstChild));
      std::move(state.children.begin() + firstChild, state.children.end(), std::back_inserter(children_));
      state.children.resize(firstChild);
      cursor = p;
      return true;
    }
    if (Match(p, end, u"<!--")) {
      if (!xmlscan::SkipPast(p, end, u"-->")) return false;
      continue;
    }
    XmlOwned<CXmlElement> child(new (state.arena) CXmlElement(this, state.arena));
    if (!child->Parse(p, end, depth + 1, state)) return false;
    state.children.push_back(std::move(child));
  }
  return false;
}
