#include "logs/models/FluxModel.h"

#include <QMetaObject>

#include <algorithm>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"
#include "res/StringTable.h"
#include "res/ids/LogExportIds.h"
#include "res/ids/LogViewerIds.h"
#include "res/ids/SharedIds.h"

namespace {

constexpr uint32_t kTotalsText = ids::IDS_FLUX_TOTALS;
constexpr uint32_t kHeadings[CFluxModel::kColumns] = {
    ids::IDS_COLUMN_SERIAL,    ids::IDS_LOG_COL_IP,      ids::IDS_LOG_COL_HOST,    ids::IDS_LOG_COL_MAC,
    ids::IDS_FLUX_COL_TRAFFIC, ids::IDS_FLUX_COL_CLICKS, ids::IDS_FLUX_COL_ONLINE, ids::IDS_LOG_COL_TIME};

enum Column { kSerial, kIp, kName, kMac, kTraffic, kClicks, kOnline, kDate };

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Text with case ignored: ASCII texts byte by byte, any other as Qt compares texts.
int CompareText(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
      const int x = std::tolower(static_cast<unsigned char>(a[i]));
      const int y = std::tolower(static_cast<unsigned char>(b[i]));
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  const int order = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
                        .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive);
  return (order > 0) - (order < 0);
}

template <typename Number>
int CompareNumber(Number a, Number b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool IsHeading(const FluxRow& row) { return row.kind == FluxRow::Kind::kTotalsHeading; }

}  // namespace

CFluxModel::CFluxModel(QObject* parent) : QAbstractTableModel(parent), CReaderOwner(static_cast<QObject&>(*this)) {}

CFluxModel::~CFluxModel() {
  m_stop.store(true, std::memory_order_release);
  if (m_reader.joinable()) m_reader.join();
}

void CFluxModel::StopAndJoin() {
  m_stop.store(true, std::memory_order_release);
  if (m_reader.joinable()) m_reader.join();
  m_reading = false;
}

void CFluxModel::Start(const LogCondition& condition) {
  if (m_reading || m_reader.joinable()) return;
  m_reading = true;
  m_running.store(true, std::memory_order_release);
  m_reader = std::thread([this, stats = CFluxStats(condition)]() mutable {
    // The rows travel in a shared batch, since a queued call's functor is copied.
    auto post = [this](std::vector<FluxRow>&& rows, auto take) {
      auto batch = std::make_shared<std::vector<FluxRow>>(std::move(rows));
      QMetaObject::invokeMethod(
          this, [batch, take] { take(std::move(*batch)); }, Qt::QueuedConnection);
    };
    const DayWalk walk{[this] { return m_stop.load(std::memory_order_acquire); }, &m_following,
                       [this](bool begins) { m_inFileCall.store(begins, std::memory_order_release); }};
    stats.Scan(
        [&](size_t from, std::vector<FluxRow>&& rows) {
          post(std::move(rows), [this, from](std::vector<FluxRow>&& days) { ListDays(from, std::move(days)); });
        },
        [&](std::vector<FluxRow>&& rows) {
          post(std::move(rows), [this](std::vector<FluxRow>&& totals) { ShowTotals(std::move(totals)); });
        },
        walk);
    QMetaObject::invokeMethod(this, &CFluxModel::OnReaderEnded, Qt::QueuedConnection);
    m_running.store(false, std::memory_order_release);
  });
}

void CFluxModel::ListDays(size_t from, std::vector<FluxRow>&& rows) {
  if (Abandoned()) return;
  from = std::min(from, m_totalsAt);
  if (from < m_totalsAt) {
    beginRemoveRows({}, static_cast<int>(from), static_cast<int>(m_totalsAt) - 1);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(from),
                 m_rows.begin() + static_cast<std::ptrdiff_t>(m_totalsAt));
    m_totalsAt = from;
    endRemoveRows();
  }
  if (rows.empty()) return;
  const size_t count = rows.size();
  beginInsertRows({}, static_cast<int>(from), static_cast<int>(from + count) - 1);
  if (m_rows.empty()) {
    m_rows = std::move(rows);
  } else {
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(from), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
  }
  m_totalsAt += count;
  endInsertRows();
}

void CFluxModel::ShowTotals(std::vector<FluxRow>&& rows) {
  if (Abandoned()) return;
  const int first = static_cast<int>(m_totalsAt);
  if (m_rows.size() > m_totalsAt) {
    beginRemoveRows({}, first, static_cast<int>(m_rows.size()) - 1);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(m_totalsAt), m_rows.end());
    endRemoveRows();
  }
  if (rows.empty()) return;
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  endInsertRows();
}

void CFluxModel::OnReaderEnded() {
  if (m_reader.joinable()) m_reader.join();
  m_reading = false;
  if (ReaderEnded()) emit readerEnded();
}

void CFluxModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumns) return;
  const std::string totals = ToUtf8(LoadStr(kTotalsText));
  // The heading row shows no number: it sorts before every number.
  auto compare = [column, &totals](const FluxRow& a, const FluxRow& b) {
    switch (column) {
      case kSerial:
        return CompareNumber(a.serial, b.serial);
      case kIp:
        return CompareText(IsHeading(a) ? totals : a.ip, IsHeading(b) ? totals : b.ip);
      case kName:
        return CompareText(a.name, b.name);
      case kMac:
        return CompareText(a.mac, b.mac);
      case kTraffic:
        if (IsHeading(a) || IsHeading(b)) return CompareNumber(!IsHeading(a), !IsHeading(b));
        return CompareNumber(a.bytes, b.bytes);
      case kClicks:
        return CompareNumber(a.clicks, b.clicks);
      case kOnline:
        if (IsHeading(a) || IsHeading(b)) return CompareNumber(!IsHeading(a), !IsHeading(b));
        return CompareNumber(a.onlineMs, b.onlineMs);
      default:
        return CompareText(a.date, b.date);
    }
  };
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  if (order == Qt::AscendingOrder) {
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const FluxRow& a, const FluxRow& b) { return compare(a, b) < 0; });
  } else {
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const FluxRow& a, const FluxRow& b) { return compare(a, b) > 0; });
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CFluxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CFluxModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant CFluxModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const FluxRow& row = Row(index.row());
  if (index.column() == kSerial) return QString::number(row.serial);
  if (IsHeading(row)) return index.column() == kIp ? QString::fromStdU16String(LoadStr(kTotalsText)) : QString();
  std::u16string text;
  switch (index.column()) {
    case kIp:
      return Utf8(row.ip);
    case kName:
      return Utf8(row.name);
    case kMac:
      return Utf8(row.mac);
    case kTraffic:
      FormatByteSize(row.bytes, text);
      return QString::fromStdU16String(text);
    case kClicks:
      return Utf8(row.clicksText);
    case kOnline:
      FormatDuration(row.onlineMs, text);
      return QString::fromStdU16String(text);
    default:
      return Utf8(row.date);
  }
}

QVariant CFluxModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
  return QString::fromStdU16String(LoadStr(kHeadings[section]));
}
