// The advanced-rule sheet (caption 121 "高级规则设置"): a modal tabbed dialog with one page per rule set that the
// logged-in console user may manage, the whole network's first. The pages change the console's copy at once
// and send only through their save buttons; closing the sheet leaves unsent changes in the copy.
#pragma once

#include <QDialog>
#include <vector>

#include "console/session/ConsoleContext.h"

class CAdvRuleDlg;
class QCloseEvent;
class QTabWidget;

class CAllControlsSheet : public QDialog {
  Q_OBJECT

 public:
  CAllControlsSheet(QWidget* parent, const ConsoleContext& context, int firstPage = 0);

  int PageCount() const { return static_cast<int>(m_pages.size()); }
  CAdvRuleDlg* Page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
  QTabWidget* Tabs() const { return m_tabs; }

 protected:
  // The close box: a modified page comes to the front with box 162 and keeps the sheet open, the first holding a
  // change of the user's before the first that only shows a rule.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPages(const ConsoleContext& context);

  QTabWidget* m_tabs;
  std::vector<CAdvRuleDlg*> m_pages;  // in the order added; children of the tabs
};

// The command of the main frame: the sheet, shown modally; without a page to show, box 172 when the console is
// not logged in and 143 otherwise, and no sheet.
void RunAllControlsSheet(const ConsoleContext& context);
