// The name or value of an XML node, read like a string. A node of a parsed document views text in its
// document's memory; any other node owns its text. Reading a large document then costs no allocation and no
// freeing per string. The nodes set it (CXmlNode::SetName, SetValue), which knows where the text must live.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class XmlText {
 public:
  XmlText() noexcept : size_(0), owned_(0) {}
  XmlText(const XmlText&) = delete;
  XmlText& operator=(const XmlText&) = delete;
  ~XmlText() { Release(); }

  bool empty() const noexcept { return size_ == 0; }
  size_t size() const noexcept { return size_; }
  size_t length() const noexcept { return size_; }
  const char16_t* data() const noexcept { return data_ ? data_ : u""; }
  const char16_t* begin() const noexcept { return data(); }
  const char16_t* end() const noexcept { return data() + size_; }
  char16_t operator[](size_t i) const noexcept { return data_[i]; }
  char16_t back() const noexcept { return data_[size_ - 1]; }

  std::u16string_view view() const noexcept { return {data(), size_}; }
  std::u16string str() const { return std::u16string(view()); }
  operator std::u16string_view() const noexcept { return view(); }  // NOLINT: read as a string
  operator std::u16string() const { return str(); }                 // NOLINT: read as a string

  friend bool operator==(const XmlText& a, const XmlText& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const XmlText& a, std::u16string_view b) noexcept { return a.view() == b; }
  friend std::u16string operator+(std::u16string_view a, const XmlText& b) { return std::u16string(a) += b.view(); }
  friend std::u16string operator+(const XmlText& a, std::u16string_view b) { return a.str() += b; }

 private:
  friend class CXmlNode;
  friend class CXmlElement;
  friend struct XmlParseState;

  // A copy of text of this object's own.
  void Own(std::u16string_view text);
  // Views text that outlives this object (the parsed document's memory).
  void Refer(const char16_t* data, size_t size) noexcept {
    Release();
    data_ = data;
    size_ = size;
    owned_ = 0;
  }
  void Release() noexcept {
    if (owned_) delete[] data_;
  }

  const char16_t* data_ = nullptr;
  size_t size_ : 63;
  size_t owned_ : 1;  // data_ was allocated by this object
};
