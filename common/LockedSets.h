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

// The shared body of the sets below: one lock and one hash container of values (or of ranges keyed by start).
template <typename Value>
class CLockedSet {
 public:
  void Add(const Value& value);
  void Remove(const Value& value);
  bool Contains(const Value& value) const;
  void GetAll(std::vector<Value>& list) const;  // appends
  void RemoveAll();
  size_t Count() const;

 protected:
  ~CLockedSet() = default;
  // Builds the new content first and swaps it in under one hold of the lock.
  void Replace(std::vector<Value> items);

  mutable CCriticalLock lock_;
  std::unordered_set<Value> values_;
};

template <typename Value>
class CLockedRanges {
 public:
  void Add(Value start, Value end);                                  // an existing start keeps its end
  bool Contains(Value start) const;                                  // a value inside a range does not count
  void GetRanges(std::vector<std::pair<Value, Value>>& list) const;  // appends
  void RemoveAll();
  size_t Count() const;

 protected:
  ~CLockedRanges() = default;
  void Replace(const std::vector<std::pair<Value, Value>>& ranges);
  void Merge(const std::vector<std::pair<Value, Value>>& ranges);

  mutable CCriticalLock lock_;
  std::unordered_map<Value, Value> ranges_;
};

class CIntManager : private CLockedSet<int32_t> {
 public:
  virtual ~CIntManager() = default;
  using CLockedSet::Add;
  using CLockedSet::Contains;
  using CLockedSet::Count;
  using CLockedSet::GetAll;
  using CLockedSet::Remove;
  using CLockedSet::RemoveAll;
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);
};

class CIntSectManager : private CLockedRanges<int32_t> {
 public:
  virtual ~CIntSectManager() = default;
  using CLockedRanges::Add;
  bool Remove(int32_t start, int32_t end);  // removes the range equal to the given one
  using CLockedRanges::Contains;
  void GetAll(std::vector<std::string>& list) const;  // "start/end"
  using CLockedRanges::Count;
  using CLockedRanges::GetRanges;
  using CLockedRanges::RemoveAll;
  virtual bool FromXml(const CXmlElement* element);  // adds to what is held
  virtual std::unique_ptr<CXmlElement> ToXml() const;
};

// Addresses are 32-bit values in network byte order.
class CIPMangager : private CLockedSet<uint32_t> {
 public:
  virtual ~CIPMangager() = default;
  using CLockedSet::Add;
  using CLockedSet::Contains;
  using CLockedSet::Count;
  using CLockedSet::GetAll;
  using CLockedSet::Remove;
  using CLockedSet::RemoveAll;
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);
};

// The text form of an address range: "a.b.c.d/e.f.g.h".
std::string IpRangeText(uint32_t start, uint32_t end);

class CIPSectManager : private CLockedRanges<uint32_t> {
 public:
  virtual ~CIPSectManager() = default;
  using CLockedRanges::Add;
  void Remove(uint32_t start);
  using CLockedRanges::Contains;
  void GetAll(std::vector<std::string>& list) const;  // "a.b.c.d/e.f.g.h"
  using CLockedRanges::Count;
  using CLockedRanges::GetRanges;
  using CLockedRanges::RemoveAll;
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);  // empties first
};

// Narrow (ANSI) strings, compared exactly; the separator is fixed by the owner.
class CStringLib : private CLockedSet<std::string> {
 public:
  explicit CStringLib(char separator = '/') : separator_(separator) {}
  virtual ~CStringLib() = default;
  using CLockedSet::Add;
  using CLockedSet::Contains;
  using CLockedSet::Count;
  using CLockedSet::GetAll;
  using CLockedSet::Remove;
  using CLockedSet::RemoveAll;
  void AddFromString(const std::string& text);
  void ToString(std::string& out) const;
  std::unique_ptr<CXmlElement> ToXml() const;
  bool FromXml(const CXmlElement* element);
  char Separator() const { return separator_; }

 private:
  const char separator_;
};
