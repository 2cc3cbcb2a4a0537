#include "console/live/LiveLogView.h"

#include <QDesktopServices>
#include <QMenu>
#include <QRegularExpression>
#include <algorithm>

#include "console/controls/ColumnTreeCtrl.h"
#include "console/controls/ControlId.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "res/ids/LiveIds.h"

namespace {

using T = BodyText;
using namespace ids;

constexpr uint32_t kAllMachines = 117;
// Web, chat behaviour and games; chat content and file transfer; mail.
constexpr LiveRowLayout kLayoutA{3, 6, 7, 8, 9, 10, 11};
constexpr LiveRowLayout kLayoutB{3, 7, 8, 9, 10, 11, 12};
constexpr LiveRowLayout kLayoutC{-1, 8, 9, 10, 11, 12, 13};

QString Wide(const std::u16string& text) { return QString::fromStdU16String(text); }

CLiveLogView::UrlOpener& Opener() {
  static CLiveLogView::UrlOpener opener;
  return opener;
}

}  // namespace

const LiveViewSpec& LiveViewSpec::Web() {
  static const LiveViewSpec spec{kRecordWeb,
                                 IDS_WEB_LOG_CAPTION,
                                 {{kAllMachines, 150},
                                  {IDS_COL_SRC_IP, 80},
                                  {IDS_COL_DST_IP, 1},
                                  {IDS_COL_SERVICE, 80},
                                  {IDS_COL_CONTENT, 200},
                                  {IDS_COL_URL, 150},
                                  {IDS_COL_PROTOCOL, 1},
                                  {IDS_COL_ACTION, 80},
                                  {IDS_COL_DST_PORT, 40},
                                  {IDS_COL_SRC_PORT, 40},
                                  {IDS_COL_SRC_MAC, 1},
                                  {IDS_COL_DST_MAC, 1},
                                  {IDS_COL_REMARK, 100}},
                                 kLayoutA,
                                 {{4, T::Content, {T::Refer}}, {5, T::Refer}, {12, T::Remark, {T::Host, T::Address}}},
                                 5};
  return spec;
}

const LiveViewSpec& LiveViewSpec::Chat() {
  static const LiveViewSpec spec{kRecordChat,
                                 IDS_CHAT_LOG_CAPTION,
                                 {{kAllMachines, 150},
                                  {IDS_COL_SRC_IP, 100},
                                  {IDS_COL_DST_IP, 80},
                                  {IDS_COL_SERVICE, 30},
                                  {IDS_COL_SENDER, 60},
                                  {IDS_COL_RECEIVER, 60},
                                  {IDS_COL_CHAT_CONTENT, 100},
                                  {IDS_COL_PROTOCOL, 30},
                                  {IDS_COL_ACTION, 40},
                                  {IDS_COL_DST_PORT, 40},
                                  {IDS_COL_SRC_PORT, 40},
                                  {IDS_COL_SRC_MAC, 40},
                                  {IDS_COL_DST_MAC, 40},
                                  {IDS_COL_REMARK, 200}},
                                 kLayoutB,
                                 {{4, T::From}, {5, T::To}, {6, T::Message}, {13, T::Remark}},
                                 -1,
                                 true};
  return spec;
}

const LiveViewSpec& LiveViewSpec::QQ() {
  static const LiveViewSpec spec{kRecordQQ,
                                 IDS_QQ_LOG_CAPTION,
                                 {{kAllMachines, 150},
                                  {IDS_COL_SRC_IP, 100},
                                  {IDS_COL_DST_IP, 80},
                                  {IDS_COL_SERVICE, 30},
                                  {IDS_COL_NUMBER, 60},
                                  {IDS_COL_OPERATION, 30},
                                  {IDS_COL_PROTOCOL, 30},
                                  {IDS_COL_ACTION, 40},
                                  {IDS_COL_DST_PORT, 40},
                                  {IDS_COL_SRC_PORT, 40},
                                  {IDS_COL_SRC_MAC, 40},
                                  {IDS_COL_DST_MAC, 40},
                                  {IDS_COL_REMARK, 200}},
                                 kLayoutA,
                                 {{4, T::From}, {5, T::Remark}, {12, T::Remark}}};
  return spec;
}

const LiveViewSpec& LiveViewSpec::Game() {
  static const LiveViewSpec spec{kRecordGame,
                                 IDS_GAME_LOG_CAPTION,
                                 {{kAllMachines, 150},
                                  {IDS_COL_SRC_IP, 100},
                                  {IDS_COL_DST_IP, 80},
                                  {IDS_COL_SERVICE, 100},
                                  {IDS_COL_GAME_NAME, 100},
                                  {IDS_COL_GAME_TYPE, 100},
                                  {IDS_COL_PROTOCOL, 30},
                                  {IDS_COL_ACTION, 40},
                                  {IDS_COL_DST_PORT, 40},
                                  {IDS_COL_SRC_PORT, 40},
                                  {IDS_COL_SRC_MAC, 40},
                                  {IDS_COL_DST_MAC, 40},
                                  {IDS_COL_REMARK, 80}},
                                 kLayoutA,
                                 {{4, T::GameName}, {5, T::GameType}, {12, T::Remark}}};
  return spec;
}

const LiveViewSpec& LiveViewSpec::UpDown() {
  static const LiveViewSpec spec{kRecordFile,
                                 IDS_UPDOWN_CAPTION,
                                 {{kAllMachines, 150},
                                  {IDS_COL_SRC_IP, 100},
                                  {IDS_COL_DST_IP, 80},
                                  {IDS_COL_SERVICE, 80},
                                  {IDS_COL_FILE_NAME, 100},
                                  {IDS_COL_FILE_SIZE, 100},
                                  {IDS_COL_TRANSFER_TYPE, 100},
                                  {IDS_COL_PROTOCOL, 30},
                                  {IDS_COL_ACTION, 40},
                                  {IDS_COL_DST_PORT, 40},
                                  {IDS_COL_SRC_PORT, 40},
                                  {IDS_COL_SRC_MAC, 40},
                                  {IDS_COL_DST_MAC, 40},
                                  {IDS_COL_REMARK, 80}},
                                 kLayoutB,
                                 {{4, T::FileName}, {5, T::FileSize}, {6, T::FileType}, {13, T::Remark}}};
  return spec;
}

const LiveViewSpec& LiveViewSpec::Mail() {
  static const LiveViewSpec spec{kRecordMail,
                                 IDS_MAIL_LOG_CAPTION,
                                 {{kAllMachines, 150},
                                  {IDS_COL_SRC_IP, 100},
                                  {IDS_COL_DST_IP, 80},
                                  {IDS_COL_MAIL_FROM, 150},
                                  {IDS_COL_MAIL_TO, 150},
                                  {IDS_COL_MAIL_CC, 50},
                                  {IDS_COL_MAIL_BCC, 50},
                                  {IDS_COL_MAIL_SUBJECT, 150},
                                  {IDS_COL_PROTOCOL, 40},
                                  {IDS_COL_ACTION, 40},
                                  {IDS_COL_DST_PORT, 40},
                                  {IDS_COL_SRC_PORT, 40},
                                  {IDS_COL_SRC_MAC, 80},
                                  {IDS_COL_DST_MAC, 80},
                                  {IDS_COL_REMARK, 50}},
                                 kLayoutC,
                                 {{3, T::From}, {4, T::To}, {5, T::Cc}, {6, T::Bcc}, {7, T::Subject}, {14, T::Remark}}};
  return spec;
}

CLiveLogView::CLiveLogView(const LiveViewSpec& spec, QWidget* parent) : CLogView(spec.columns, parent), m_spec(spec) {
  // A row shows its record's time in column 0 in full, indented as deep as rows are (root, group, machine).
  constexpr int kRowDepth = 3;
  CColumnTreeCtrl& tree = Tree();
  tree.SetColumnWidth(
      0, std::max(tree.GetColumnWidth(0), tree.LabelWidthAtDepth(QStringLiteral("0000-00-00 00:00:00"), kRowDepth)));
  if (m_spec.pageColumn < 0) return;
  m_menu = new QMenu(this);
  SetControlId(m_menu, IDR_WEBVIEWMENU);
  QAction* open = m_menu->addAction(Str(IDS_MENU_OPEN_PAGE));
  SetControlId(open, ID_OPEN_PAGE);
  connect(open, &QAction::triggered, this, &CLiveLogView::OpenSelectedPage);
  connect(&Tree(), &QWidget::customContextMenuRequested, this, &CLiveLogView::OnContextMenu);
}

CLiveLogView::~CLiveLogView() = default;

bool CLiveLogView::HandleRecord(const PacketHeader& header, const FieldList& fields) {
  RecordTexts texts;
  if (!DecodeRecordBody(m_spec.kind, header, fields, texts)) return false;
  CLiveLogView* target = this;
  if (m_spec.routesChatBehaviour && IsChatBehaviourService(header.m_dwService)) target = m_behaviourView;
  if (target) target->ShowRecord(header, texts);
  return true;
}

CColumnTreeItem* CLiveLogView::ShowRecord(const PacketHeader& header, const RecordTexts& texts) {
  if (!texts.hasTp) return nullptr;
  CColumnTreeCtrl& tree = Tree();
  CColumnTreeItem* machine = tree.FindMachine(header.m_dwIp, header.m_Mac);
  if (!machine) return nullptr;
  const DecodedRecord& d = texts.decoded;
  CColumnTreeItem* row = tree.SetOrInsertRow(Wide(d.time), 0, machine, tree.NextRowSlot(machine));
  if (!row) return nullptr;
  const LiveRowLayout& at = m_spec.layout;
  std::vector<std::pair<int, QString>> cells = {{1, Wide(d.srcIp)},
                                                {2, Wide(d.dstIp)},
                                                {at.protocol, Wide(d.protocol)},
                                                {at.action, Wide(d.action)},
                                                {at.dstPort, Wide(d.dstPort)},
                                                {at.srcPort, Wide(d.srcPort)},
                                                {at.srcMac, Wide(d.srcMac)},
                                                {at.dstMac, Wide(d.dstMac)}};
  if (at.service >= 0) cells.emplace_back(at.service, Wide(d.service));
  for (const LiveColumnFill& fill : m_spec.fills) {
    std::u16string text = texts.body[fill.text];
    if (text.empty()) {
      for (BodyText other : fill.fallback) text += texts.body[other];
    }
    cells.emplace_back(fill.column, Wide(text));
  }
  tree.SetItemTexts(row, cells);
  return row;
}

std::optional<QUrl> CLiveLogView::PageUrl(const QString& text) {
  QString address = text.trimmed();
  if (address.isEmpty()) return std::nullopt;
  if (!address.startsWith(u"http://", Qt::CaseInsensitive) && !address.startsWith(u"https://", Qt::CaseInsensitive)) {
    // Another scheme ("file://", "ftp://") is refused rather than hidden behind "http://".
    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (otherScheme.match(address).hasMatch()) return std::nullopt;
    address.prepend(u"http://");
  }
  QUrl url(address, QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return std::nullopt;
  return url;
}

void CLiveLogView::SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

void CLiveLogView::OpenSelectedPage() {
  if (m_spec.pageColumn < 0) return;
  const CColumnTreeItem* item = CColumnTreeCtrl::ItemOf(Tree().currentItem());
  if (!item) return;
  const std::optional<QUrl> url = PageUrl(item->Text(m_spec.pageColumn));
  if (!url) return;
  const bool opened = Opener() ? Opener()(*url) : QDesktopServices::openUrl(*url);
  if (!opened) {
    ShowMessageBox(this, QString::fromStdU16String(LoadStr(IDS_PAGE_NOT_OPENED))
                             .replace(QStringLiteral("%s"), url->toString(QUrl::FullyEncoded)));
  }
}

void CLiveLogView::OnContextMenu(const QPoint& position) { m_menu->popup(Tree().viewport()->mapToGlobal(position)); }
