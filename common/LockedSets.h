// The five locked set containers of the data model. Each guards every operation with its own lock and is
// written as one XML element whose single attribute "V" holds the items as a field text. A reload builds the
// new content first and swaps it in under one hold of the lock, so no reader sees a half-filled set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/CriticalLock.h"

class CXmlElement;

class CIntManager {
 public:
  virtual ~CIntManager() = default;
  void Add(int32_t value);
  void Remove(int32_t value);
  bool Contains(int32_t value) const;
  void GetAll(std::vector<int32_t>& list) const;
  void RemoveAll();
  size_t Count() const;
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);

 private:
  mutable CCriticalLock lock_;
  std::unordered_set<int32_t> values_;
};

class CIntSectManager {
 public:
  virtual ~CIntSectManager() = default;
  void Add(int32_t start, int32_t end);  // an existing start keeps its end
  bool Remove(int32_t start, int32_t end);  // removes the range equal to the given one
  bool Contains(int32_t start) const;
  void GetAll(std::vector<std::string>& list) const;  // "start/end"
  void GetRanges(std::vector<std::pair<int32_t, int32_t>>& list) const;
  void RemoveAll();
  size_t Count() const;
  virtual bool FromXml(const CXmlElement* element);  // adds to what is held
  virtual std::unique_ptr<CXmlElement> ToXml() const;

 private:
  mutable CCriticalLock lock_;
  std::unordered_map<int32_t, int32_t> ranges_;
};

// Addresses are 32-bit values in network byte order.
class CIPMangager {
 public:
  virtual ~CIPMangager() = default;
  void Add(uint32_t address);
  void Remove(uint32_t address);
  bool Contains(uint32_t address) const;
  void GetAll(std::vector<uint32_t>& list) const;
  void RemoveAll();
  size_t Count() const;
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);

 private:
  mutable CCriticalLock lock_;
  std::unordered_set<uint32_t> addresses_;
};

class CIPSectManager {
 public:
  virtual ~CIPSectManager() = default;
  void Add(uint32_t start, uint32_t end);  // an existing start keeps its end
  void Remove(uint32_t start);
  bool Contains(uint32_t start) const;
  void GetAll(std::vector<std::string>& list) const;  // "a.b.c.d/e.f.g.h"
  void GetRanges(std::vector<std::pair<uint32_t, uint32_t>>& list) const;
  void RemoveAll();
  size_t Count() const;
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);

 private:
  mutable CCriticalLock lock_;
  std::unordered_map<uint32_t, uint32_t> ranges_;
};

// Narrow (ANSI) strings, compared exactly; the separator is fixed by the owner.
class CStringLib {
 public:
  explicit CStringLib(char separator = '/') : separator_(separator) {}
  virtual ~CStringLib() = default;
  void Add(const std::string& text);
  void Remove(const std::string& text);
  bool Contains(const std::string& text) const;
  void GetAll(std::vector<std::string>& list) const;
  void RemoveAll();
  size_t Count() const;
  void AddFromString(const std::string& text);
  void ToString(std::string& out) const;
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);
  char Separator() const { return separator_; }

 private:
  mutable CCriticalLock lock_;
  const char separator_;
  std::unordered_set<std::string> entries_;
};
