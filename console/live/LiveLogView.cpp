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

using namespace ids;

CLiveLogView::UrlOpener& Opener() {
  static CLiveLogView::UrlOpener opener;
  return opener;
}

}  // namespace

CLiveLogView::CLiveLogView(const LiveViewTraits& traits, QWidget* parent)
    : CLogView(traits.columns, parent), m_rows(traits, Tree().Model()) {
  // A row shows its record's time in column 0 in full, indented as deep as rows are (root, group, machine).
  constexpr int kRowDepth = 3;
  CColumnTreeCtrl& tree = Tree();
  tree.SetColumnWidth(
      0, std::max(tree.GetColumnWidth(0), tree.LabelWidthAtDepth(QStringLiteral("0000-00-00 00:00:00"), kRowDepth)));
  if (traits.pageColumn < 0) return;
  m_menu = new QMenu(this);
  SetControlId(m_menu, IDR_WEBVIEWMENU);
  QAction* open = m_menu->addAction(Str(IDS_MENU_OPEN_PAGE));
  SetControlId(open, ID_OPEN_PAGE);
  connect(open, &QAction::triggered, this, &CLiveLogView::OpenSelectedPage);
  connect(&Tree(), &QWidget::customContextMenuRequested, this, &CLiveLogView::OnContextMenu);
}

CLiveLogView::~CLiveLogView() = default;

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
  if (Traits().pageColumn < 0) return;
  const CColumnTreeItem* item = Tree().currentItem();
  if (!item) return;
  const std::optional<QUrl> url = PageUrl(item->Text(Traits().pageColumn));
  if (!url) return;
  const bool opened = Opener() ? Opener()(*url) : QDesktopServices::openUrl(*url);
  if (!opened) {
    ShowMessageBox(this, QString::fromStdU16String(LoadStr(IDS_PAGE_NOT_OPENED))
                             .replace(QStringLiteral("%s"), url->toString(QUrl::FullyEncoded)));
  }
}

void CLiveLogView::OnContextMenu(const QPoint& position) { m_menu->popup(Tree().viewport()->mapToGlobal(position)); }
