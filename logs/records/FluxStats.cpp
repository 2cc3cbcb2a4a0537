#include "logs/records/FluxStats.h"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "common/XMLparse/XmlElement.h"
#include "logs/records/DayFolders.h"
#include "logs/records/LogFilter.h"

namespace {

constexpr uint32_t kNoAddress = 0xFFFFFFFF;  // what a text that is no address reads as

std::u16string_view Attribute(const CXmlElement& element, std::u16string_view name) {
  const CXmlNode* attribute = element.FindAttribute(name);
  return attribute ? attribute->value.view() : std::u16string_view();
}

// A decimal 64-bit count: blanks, an optional '+', digits; anything else (a sign '-' included) reads as 0 from
// there on, and a count beyond 64 bits stops at the largest.
uint64_t LeadingCount(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  if (at < text.size() && text[at] == u'+') ++at;
  uint64_t value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    const unsigned digit = text[at] - u'0';
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit;
  }
  return value;
}

// The totals' key: the network-order address read as a little-endian number, so that the totals come in the
// order the server's console has always listed them.
uint32_t TotalKey(uint32_t ipNetworkOrder) { return __builtin_bswap32(ntohl(ipNetworkOrder)); }
uint32_t AddressOfKey(uint32_t key) { return htonl(__builtin_bswap32(key)); }

uint32_t AddressOf(const FluxRow& row) { return ParseIp(row.ip).value_or(kNoAddress); }

}  // namespace

CFluxStats::CFluxStats(const LogCondition& condition)
    : m_folder(condition.folder),
      m_kind(condition.kind),
      m_allMachines((condition.serviceMask >> CLogFilter::kAllMachinesBit & 1) != 0),
      m_ips(condition.ips),
      m_macs(condition.macs),
      m_startText(DayFolderName(condition.start)),
      m_endText(DayFolderName(condition.end)) {}

bool CFluxStats::Accepts(uint32_t ip, uint64_t macKey) const {
  if (m_allMachines) return true;
  return m_kind == LogCondition::kByMac ? m_macs.Contains(macKey) : m_ips.Contains(ip);
}

bool CFluxStats::ReadDay(const std::filesystem::path& file, std::string_view date, std::vector<FluxRow>& rows,
                         FileStamp& copy, const std::function<void(bool begins)>& fileCall) const {
  if (fileCall) fileCall(true);
  std::optional<std::string> bytes;
  if (const CFd fd = OpenDayFile(file)) {
    copy = StampOf(fd.Get()).value_or(FileStamp{});
    bytes = XmlFileBytes(fd.Get());
  }
  if (fileCall) fileCall(false);
  if (!bytes) return false;
  const std::unique_ptr<CXmlElement> root = XmlParseBytes(bytes->data(), bytes->size());
  if (!root) return false;
  for (const CXmlElement* element : root->Children()) {
    if (!element->IsTag(u"StatLog")) continue;
    const int32_t ruleType = LeadingNumber(Attribute(*element, u"ruletype"));
    if (ruleType != 1 && ruleType != 5) continue;
    FluxRow row;
    row.ip = ToUtf8(Attribute(*element, u"ip"));
    row.mac = ToUtf8(Attribute(*element, u"mac"));
    uint8_t mac[6] = {};
    StringToMac(mac, std::string_view(row.mac));
    if (!Accepts(AddressOf(row), MacToKey(mac))) continue;

    const std::u16string_view clicks = Attribute(*element, u"click");
    row.name = ToUtf8(Attribute(*element, u"hname"));
    row.clicksText = ToUtf8(clicks);
    row.clicks = LeadingNumber(clicks);
    row.bytes = LeadingCount(Attribute(*element, u"tbytes"));
    row.onlineMs = LeadingCount(Attribute(*element, u"ontime"));
    row.date = date;
    rows.push_back(std::move(row));
  }
  return true;
}

void CFluxStats::AddToTotals(const FluxRow& row) {
  const auto [total, added] = m_totals.try_emplace(TotalKey(AddressOf(row)));
  if (added) {
    total->second.name = row.name;
    total->second.mac = row.mac;
  }
  total->second.bytes += row.bytes;
  total->second.onlineMs += row.onlineMs;
  total->second.clicks += row.clicks;
}

void CFluxStats::Append(Day& day, bool keep, const DaysSink& days) {
  const auto from = static_cast<size_t>(m_serial);
  for (FluxRow& row : day.rows) {
    row.serial = m_serial++;
    AddToTotals(row);
  }
  days(from, keep ? std::vector<FluxRow>(day.rows) : std::move(day.rows));
}

void CFluxStats::Relist(size_t first, const DaysSink& days) {
  int32_t serial = 0;
  for (size_t day = 0; day < first; ++day) serial += static_cast<int32_t>(m_days[day].rows.size());
  const auto from = static_cast<size_t>(serial);
  std::vector<FluxRow> listed;
  for (size_t day = first; day < m_days.size(); ++day) {
    for (FluxRow& row : m_days[day].rows) {
      row.serial = serial++;
      listed.push_back(row);
    }
  }
  m_serial = serial;
  m_totals.clear();
  for (const Day& day : m_days)
    for (const FluxRow& row : day.rows) AddToTotals(row);
  days(from, std::move(listed));
}

std::vector<FluxRow> CFluxStats::TotalRows() const {
  std::vector<FluxRow> rows;
  rows.reserve(m_totals.size() + 1);
  int32_t serial = m_serial;
  FluxRow& heading = rows.emplace_back();
  heading.kind = FluxRow::Kind::kTotalsHeading;
  heading.serial = serial++;
  const std::string range = m_startText + '~' + m_endText;
  for (const auto& [key, total] : m_totals) {
    FluxRow& row = rows.emplace_back();
    row.kind = FluxRow::Kind::kTotal;
    row.serial = serial++;
    row.ip = IpToString(AddressOfKey(key));
    row.name = total.name;
    row.mac = total.mac;
    row.clicks = total.clicks;
    row.clicksText = std::to_string(total.clicks);
    row.bytes = total.bytes;
    row.onlineMs = total.onlineMs;
    row.date = range;
  }
  return rows;
}

void CFluxStats::Scan(const DaysSink& days, const BatchSink& totals, const DayWalk& walk) {
  // Another copy of a day can be seen only by a later walk, which comes only while a transfer fills the folder:
  // only then are the rows kept, to be listed again.
  const bool keep = walk.following && walk.following->load(std::memory_order_acquire);
  std::map<std::string, size_t> read;  // the days read, by name: their index in m_days
  std::optional<size_t> replaced;      // the first day of the walk whose file is another copy
  bool changed = true;
  WalkDayFolders(
      m_folder, m_startText, m_endText, walk,
      [&](const std::string& name) {
        const std::filesystem::path file = DayFilePath(m_folder, name, ".flux");
        // A day is read once its file is there (a transfer renames each copy into place whole), and again only
        // when the file is another copy than the one read: the old copy's figures are no longer the day's.
        const auto known = read.find(name);
        std::optional<FileStamp> now;
        if (known != read.end()) {
          if (walk.fileCall) walk.fileCall(true);
          now = StampOf(file);
          if (walk.fileCall) walk.fileCall(false);
          if (!now || *now == m_days[known->second].copy) return;
        }
        Day day{name, {}, {}};
        const bool whole = ReadDay(file, name, day.rows, day.copy, walk.fileCall);
        if (known != read.end()) {
          // A copy that cannot be read or parsed gives the day no rows, until another copy comes.
          if (!whole) day.copy = *now;
          m_days[known->second] = std::move(day);
          replaced = std::min(replaced.value_or(known->second), known->second);
          changed = true;
          return;
        }
        if (!whole) return;
        read.emplace(name, m_days.size());
        m_days.push_back(std::move(day));
        if (m_days.back().rows.empty()) return;
        // After a replaced day of this walk it is listed with that day.
        if (!replaced) Append(m_days.back(), keep, days);
        changed = true;
      },
      [&] {
        if (replaced) Relist(*std::exchange(replaced, std::nullopt), days);
        if (std::exchange(changed, false)) totals(TotalRows());
      });
}
