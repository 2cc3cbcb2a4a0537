/*
 * Keeps one entry per machine, holding its keys, label text and user count, so that several trees
 * can name it by number. Acquire finds the entry by IP address or makes one, and Release frees its
 * number for reuse once the last user is gone. Two maps lead from an address and a MAC key to the
 * first entry of a chain linked through the entries. Label changes all pass through Relabel, which
 * tells the observers.
 */
#include "console/controls/core/MachineRows.h"

#include <algorithm>
#include <initializer_list>

#include "common/AnsiCodec.h"
#include "common/MachineControl.h"
#include "common/TextHelpers.h"
#include "res/StringTable.h"
#include "res/ids/ControlsIds.h"

namespace {

// Replaces each "%s" of format in turn with the next argument; surplus markers stay empty, so a language file
// with a wrong count of markers cannot read past the arguments.
std::u16string FormatMarkers(std::u16string_view format, std::initializer_list<std::u16string_view> args) {
  // Markers are filled by position, so a format must keep the order of the arguments. "%s (%s)"
  // with the single argument "a" gives "a ()"; surplus arguments are dropped, and any other "%" is
  // copied as it is.
  std::u16string out;
  size_t length = format.size();
  for (std::u16string_view arg : args) length += arg.size();
  out.reserve(length);
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
      if (next != args.end()) out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// Takes the running hash, so that several fields can be chained into one value.
uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

}  // namespace

void CMachineRows::AddObserver(IObserver* observer) { m_observers.push_back(observer); }

void CMachineRows::RemoveObserver(IObserver* observer) { std::erase(m_observers, observer); }

std::u16string CMachineRows::FormatLabel(const CMachineControl& record) {
  std::u16string mac;
  MacToString(record.m_mac, mac);
  return FormatMarkers(LoadStr(ids::IDS_MACHINE_LABEL), {IpToWide(record.m_dwIp), FromAnsi(record.GetMachineName()),
                                                         FromAnsi(record.GetMarkName()), mac});
}

uint64_t CMachineRows::IdentityOf(const CMachineControl& record) {
  uint64_t hash = 14695981039346656037ull;
  hash = Fnv(hash, &record.m_dwIp, sizeof record.m_dwIp);
  hash = Fnv(hash, record.m_mac, sizeof record.m_mac);
  const std::string& name = record.GetMachineName();
  const std::string& mark = record.GetMarkName();
  hash = Fnv(hash, name.data(), name.size() + 1);  // with its terminator, so that names and marks cannot swap
  hash = Fnv(hash, mark.data(), mark.size());
  // 0 is kept for labels set as plain text (SetLabel), so a record's identity always differs from
  // it and the next Update formats the label anew.
  return hash == 0 ? 1 : hash;
}

uint32_t CMachineRows::FirstWithIp(uint32_t ip) const {
  const uint32_t* entry = m_byIp.Find(ip);
  return entry ? *entry : kNone;
}

uint32_t CMachineRows::FirstWithMac(uint64_t macKey) const {
  if (macKey == 0) return kNone;
  const uint32_t* entry = m_byMac.Find(macKey);
  return entry ? *entry : kNone;
}

// The new entry has no user yet; Acquire counts the first one and sets the label without telling
// observers.
uint32_t CMachineRows::Make(uint32_t ip, uint64_t macKey) {
  uint32_t entry;
  if (!m_free.empty()) {
    entry = m_free.back();
    m_free.pop_back();
    m_entries[entry] = Entry{};
  } else {
    entry = static_cast<uint32_t>(m_entries.size());
    m_entries.emplace_back();
  }
  m_entries[entry].ip = ip;
  m_entries[entry].macKey = macKey;
  Link(entry);
  return entry;
}

// Appends the entry to the chains of its address and its MAC.
void CMachineRows::Link(uint32_t entry) {
  Entry& e = m_entries[entry];
  e.nextSameIp = kNone;
  e.nextSameMac = kNone;
  // When the key is already present the map keeps its first entry, and the new one goes to the
  // chain's end, so lookups go on finding the same entry.
  if (!m_byIp.Insert(e.ip, entry)) {
    uint32_t last = *m_byIp.Find(e.ip);
    while (m_entries[last].nextSameIp != kNone) last = m_entries[last].nextSameIp;
    m_entries[last].nextSameIp = entry;
  }
  // Entries without a MAC stay out of the map; otherwise they would all form one chain of
  // unrelated machines.
  if (e.macKey == 0) return;
  if (!m_byMac.Insert(e.macKey, entry)) {
    uint32_t last = *m_byMac.Find(e.macKey);
    while (m_entries[last].nextSameMac != kNone) last = m_entries[last].nextSameMac;
    m_entries[last].nextSameMac = entry;
  }
}

// Finds the chains by the entry's current keys, so it must run before they change. With a chain 3,
// 7, 9, removing 7 links 3 to 9, while removing 3 makes the map name 7.
void CMachineRows::Unlink(uint32_t entry) {
  Entry& e = m_entries[entry];
  if (uint32_t* first = m_byIp.Find(e.ip)) {
    if (*first == entry) {
      if (e.nextSameIp == kNone) {
        m_byIp.Erase(e.ip);
      } else {
        *first = e.nextSameIp;
      }
    } else {
      for (uint32_t at = *first; at != kNone; at = m_entries[at].nextSameIp) {
        if (m_entries[at].nextSameIp == entry) {
          m_entries[at].nextSameIp = e.nextSameIp;
          break;
        }
      }
    }
  }
  if (e.macKey == 0) return;
  if (uint32_t* first = m_byMac.Find(e.macKey)) {
    if (*first == entry) {
      if (e.nextSameMac == kNone) {
        m_byMac.Erase(e.macKey);
      } else {
        *first = e.nextSameMac;
      }
    } else {
      for (uint32_t at = *first; at != kNone; at = m_entries[at].nextSameMac) {
        if (m_entries[at].nextSameMac == entry) {
          m_entries[at].nextSameMac = e.nextSameMac;
          break;
        }
      }
    }
  }
}

void CMachineRows::Relabel(uint32_t entry, std::u16string label, uint64_t identity) {
  Entry& e = m_entries[entry];
  // Stored even if the text turns out equal, so that the next Update with the same record skips
  // formatting.
  e.identity = identity;
  if (e.label == label) return;
  e.label = std::move(label);
  // An observer must not add or remove observers during this call, because the loop is walking the
  // list.
  for (IObserver* observer : m_observers) observer->OnMachineLabelChanged(entry);
}

uint32_t CMachineRows::Acquire(uint32_t ip, uint64_t macKey, std::u16string_view label) {
  uint32_t entry = FirstWithIp(ip);
  if (entry == kNone) {
    entry = Make(ip, macKey);
    m_entries[entry].label = label;
  } else {
    // The address alone decides the match: an existing entry takes on the caller's MAC and label
    // for all its users.
    SetKeys(entry, ip, macKey);
    SetLabel(entry, label);
  }
  ++m_entries[entry].users;
  return entry;
}

uint32_t CMachineRows::Acquire(const CMachineControl& record) {
  uint32_t entry = FirstWithIp(record.m_dwIp);
  if (entry == kNone) {
    entry = Make(record.m_dwIp, record.MacKey());
    m_entries[entry].identity = IdentityOf(record);
    m_entries[entry].label = FormatLabel(record);
  } else {
    Update(entry, record);
  }
  ++m_entries[entry].users;
  return entry;
}

void CMachineRows::Release(uint32_t entry) {
  // Releasing an entry that is already free does nothing, so its number cannot enter the free list
  // twice.
  if (entry >= m_entries.size() || m_entries[entry].users == 0) return;
  if (--m_entries[entry].users > 0) return;
  Unlink(entry);
  m_entries[entry] = Entry{};
  m_free.push_back(entry);
}

void CMachineRows::Update(uint32_t entry, const CMachineControl& record) {
  SetKeys(entry, record.m_dwIp, record.MacKey());
  const uint64_t identity = IdentityOf(record);
  // Formatting is the costly part, so it runs only when the address, MAC, name or mark gives
  // another hash.
  if (m_entries[entry].identity != identity) Relabel(entry, FormatLabel(record), identity);
}

void CMachineRows::SetKeys(uint32_t entry, uint32_t ip, uint64_t macKey) {
  Entry& e = m_entries[entry];
  // Unchanged keys keep the entry's place; a change of either key moves it to the end of both
  // chains.
  if (e.ip == ip && e.macKey == macKey) return;
  Unlink(entry);
  e.ip = ip;
  e.macKey = macKey;
  Link(entry);
}

void CMachineRows::SetLabel(uint32_t entry, std::u16string_view label) {
  if (m_entries[entry].label == label) return;
  Relabel(entry, std::u16string(label), 0);
}
