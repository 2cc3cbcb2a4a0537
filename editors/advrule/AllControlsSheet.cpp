/*
 * Puts one CAdvRuleDlg per manageable rule set into a tabbed dialog and decides whether it may
 * close. The tabs own the pages, and m_pages keeps plain pointers for the search in closeEvent.
 * RunAllControlsSheet builds the sheet first and shows it only if it got a page.
 */
#include "editors/advrule/AllControlsSheet.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/MachineManager.h"
#include "console/controls/ConsoleIcons.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "editors/advrule/AdvRuleDlg.h"
#include "editors/advrule/core/AdvRulePages.h"
#include "link/ServerLink.h"
#include "res/ids/AdvRuleIds.h"
#include "res/ids/LinkGateIds.h"
#include "res/ids/MainFrameIds.h"

CAllControlsSheet::CAllControlsSheet(QWidget* parent, const ConsoleContext& context, int firstPage)
    : QDialog(parent), m_tabs(new QTabWidget(this)) {
  setWindowTitle(Str(ids::IDS_AR_SHEET_CAPTION));
  setWindowIcon(ConsoleIcon(ids::IDR_MAINFRAME));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs);
  BuildPages(context);
  // Runs after BuildPages because it needs the page count; an index out of range leaves the first
  // tab in front.
  if (firstPage >= 0 && firstPage < PageCount()) m_tabs->setCurrentIndex(firstPage);
}

void CAllControlsSheet::BuildPages(const ConsoleContext& context) {
  for (const AdvRulePageKey& key : AdvRulePages(context.m_store)) {
    auto* page = new CAdvRuleDlg(m_tabs, context.m_store, context.m_link, key.title, key.type, key.id);
    // QDialog::reject hides the dialog without a close event, so Cancel does not go through the
    // check in closeEvent.
    connect(page, &CAdvRuleDlg::CancelPressed, this, &QDialog::reject);
    m_tabs->addTab(page, page->Title());
    m_pages.push_back(page);
  }
}

void CAllControlsSheet::closeEvent(QCloseEvent* event) {
  // Every page counts, not only the one shown: an edit on a hidden page would otherwise go unsent unsaid. A page
  // never shown is not modified.
  const auto first = [this](bool changed) {
    const auto found = std::find_if(m_pages.begin(), m_pages.end(), [changed](const CAdvRuleDlg* page) {
      return page->IsModified() && (!changed || page->HoldsChange());
    });
    return found == m_pages.end() ? nullptr : *found;
  };
  // With page 0 only shown and page 2 edited, both are modified, but page 2 comes to the front.
  CAdvRuleDlg* page = first(true);
  if (!page) page = first(false);
  if (page) {
    m_tabs->setCurrentWidget(page);
    if (!page->OnClose()) {
      event->ignore();
      return;
    }
  }
  QDialog::closeEvent(event);
}

void RunAllControlsSheet(const ConsoleContext& context) {
  CAllControlsSheet sheet(context.m_parent, context);
  if (sheet.PageCount() == 0) {
    ShowStringBox(context.m_parent, context.m_link.IsLoggedIn() ? ids::IDS_NO_RIGHT : ids::IDS_NOT_LOGGED_IN);
    return;
  }
  sheet.exec();
}
