#include "logs/records/FluxStats.h"

#include <arpa/inet.h>

#include <optional>
#include <set>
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
                         const std::function<void(bool begins)>& fileCall) {
  if (fileCall) fileCall(true);
  std::optional<std::string> bytes;
  if (const CFd fd = OpenDayFile(file)) bytes = XmlFileBytes(fd.Get());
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
    const uint32_t ip = ParseIp(row.ip).value_or(kNoAddress);
    uint8_t mac[6] = {};
    StringToMac(mac, std::string_view(row.mac));
    if (!Accepts(ip, MacToKey(mac))) continue;

    const std::u16string_view clicks = Attribute(*element, u"click");
    row.name = ToUtf8(Attribute(*element, u"hname"));
    row.clicksText = ToUtf8(clicks);
    row.clicks = LeadingNumber(clicks);
    row.bytes = LeadingCount(Attribute(*element, u"tbytes"));
    row.onlineMs = LeadingCount(Attribute(*element, u"ontime"));
    row.date = date;
    row.serial = m_serial++;

    const auto [total, added] = m_totals.try_emplace(TotalKey(ip));
    if (added) {
      total->second.name = row.name;
      total->second.mac = row.mac;
    }
    total->second.bytes += row.bytes;
    total->second.onlineMs += row.onlineMs;
    total->second.clicks += row.clicks;
    rows.push_back(std::move(row));
  }
  return true;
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

void CFluxStats::Scan(const BatchSink& days, const BatchSink& totals, const DayWalk& walk) {
  // A day is read whole once its file is there (a transfer renames it into place complete), and never again.
  std::set<std::string> read;
  bool changed = true;
  WalkDayFolders(
      m_folder, m_startText, m_endText, walk,
      [&](const std::string& day) {
        if (read.count(day) != 0) return;
        std::vector<FluxRow> rows;
        if (!ReadDay(DayFilePath(m_folder, day, ".flux"), day, rows, walk.fileCall)) return;
        read.insert(day);
        if (rows.empty()) return;
        days(std::move(rows));
        changed = true;
      },
      [&] {
        if (std::exchange(changed, false)) totals(TotalRows());
      });
}
