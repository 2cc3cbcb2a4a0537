/*
 * Keeps the content categories and converts them to and from XML, one CS element for each
 * category. FromXml resets everything first and then lets ItemFromXml fill in the children, so a
 * category without a child ends at the default option with no words.
 */
#include "common/ContentFilterManager.h"

#include <new>
#include <string>

#include "common/XMLparse/XmlElement.h"
#include "common/XmlValues.h"

void CContentFilterManager::Clear() {
  for (Category& category : categories_) {
    category.m_byOption = kDefaultOption;
    category.words.RemoveAll();
  }
}

std::unique_ptr<CXmlElement> CContentFilterManager::ItemToXml(int category) const {
  if (!IsCategory(category)) return nullptr;
  const Category& item = categories_[category];
  try {
    auto element = std::make_unique<CXmlElement>(nullptr, u"CS");
    XmlSetUInt(*element, u"CT", static_cast<unsigned>(category));
    XmlSetUInt(*element, u"CO", item.m_byOption);
    std::string words;
    item.words.ToString(words);
    XmlSetAnsi(*element, u"CV", words);
    return element;
  } catch (const std::bad_alloc&) {
    return nullptr;  // never a category without its words
  }
}

bool CContentFilterManager::ItemFromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CS")) return false;
  const int32_t index = XmlGetInt32(*element, u"CT");
  if (!IsCategory(index)) return false;
  Category& category = categories_[index];
  category.m_byOption = static_cast<uint8_t>(XmlGetInt32(*element, u"CO"));
  // AddFromString only adds, so the old words must go first for the element's list to replace
  // them.
  category.words.RemoveAll();
  category.words.AddFromString(XmlGetAnsi(*element, u"CV"));
  return true;
}

bool CContentFilterManager::FromXml(const CXmlElement* element) {
  if (!CXmlElement::IsTag(element, u"CContentFilterManager")) return false;
  Clear();
  // A refused child is skipped without failing the load; when two name the same category, the
  // later one wins.
  for (const auto& child : element->Children()) ItemFromXml(child);
  return true;
}
