// The main frame's three button bars (queries, rules, filters), laid out from their tables, each button running
// its command from the command table; the menus take their entries' icons from the same tables.
#include "console/shell/MainFrameBars.h"

#include <QMenu>

#include <algorithm>
#include <vector>

#include "console/controls/ControlId.h"
#include "console/controls/ToolBarEx.h"
#include "console/shell/MainFrame.h"
#include "res/ids/MainFrameIds.h"

namespace {

// The button bars: commands, icon resources and label strings, in button order.
struct BarLayout {
  int id;
  std::vector<int> commands;
  std::vector<int> icons;
  std::vector<uint32_t> labels;
};

const BarLayout& QueryBarLayout() {
  using namespace ids;
  static const BarLayout bar = {IDW_QUERY_BAR,
                                {ID_LOG_QUERY, ID_WARN_QUERY, ID_CHAT_QUERY, ID_MAIL_QUERY, ID_HTTP_FILE_QUERY,
                                 ID_FTP_FILE_QUERY, ID_WEB_PAGE_QUERY, ID_FLUX_QUERY, ID_EXPORT_LOG},
                                {382, 383, 385, 386, 388, 391, 389, 392, 394},
                                {381, 382, 383, 384, 385, 386, 387, 388, 389}};
  return bar;
}

const BarLayout& RuleBarLayout() {
  using namespace ids;
  static const BarLayout bar = {
      IDW_RULE_BAR,
      {ID_IP_RULE, ID_GROUP_RULE, ID_GLOBAL_RULE, ID_ADVANCED_RULE, ID_BACKUP_RULE, ID_PAGE_MONITOR_RULE, ID_FLUX_TOTAL,
       ID_NO_BLOCK_ADDRESSES, ID_IDLE_ADDRESSES, ID_LIBRARY_MANAGER},
      {148, 273, 138, 369, 372, 373, 375, 377, 378, 379},
      {371, 372, 373, 374, 375, 376, 377, 378, 379, 380}};
  return bar;
}

const BarLayout& FilterBarLayout() {
  using namespace ids;
  static const BarLayout bar = {
      IDW_FILTER_BAR,
      {ID_RESTORE_WINDOWS, ID_WINDOW_TILE, ID_FILTER_SEND_MAIL, ID_FILTER_RECEIVE_MAIL, ID_FILTER_FORUM,
       ID_FILTER_QQ_NUMBER, ID_FILTER_MSN, ID_FILTER_YAHOO, ID_FILTER_ICQ, ID_FILTER_QQ_ROOM},
      {357, 359, 399, 398, 360, 361, 363, 364, 366, 367},
      {363, 364, 407, 408, 365, 366, 367, 368, 369, 370}};
  return bar;
}

// The rule bar's bandwidth button drops down the menu bar's bandwidth pop-up.
constexpr int kFluxButton = 6;

}  // namespace

int ButtonIcon(int command) {
  for (const BarLayout* bar : {&QueryBarLayout(), &RuleBarLayout(), &FilterBarLayout()}) {
    const auto at = std::find(bar->commands.begin(), bar->commands.end(), command);
    if (at != bar->commands.end()) return bar->icons[static_cast<size_t>(at - bar->commands.begin())];
  }
  return 0;
}

bool CMainFrame::CreateCommandBars() {
  bool first = true;
  auto make = [this, &first](const BarLayout& layout) -> CToolBarEx* {
    auto* bar = new CToolBarEx(this);
    if (bar->CreateWithIcons(layout.icons, layout.commands, layout.labels) != 1) {
      delete bar;
      return nullptr;
    }
    SetControlId(bar, layout.id);
    connect(bar, &CToolBarEx::CommandTriggered, this, [this](int id) { OnCommand(id); });
    // One row for each bar, so that every button stays in reach.
    if (!first) addToolBarBreak(Qt::TopToolBarArea);
    first = false;
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
  };
  m_queryBar = make(QueryBarLayout());
  m_ruleBar = make(RuleBarLayout());
  m_filterBar = make(FilterBarLayout());
  if (!m_queryBar || !m_ruleBar || !m_filterBar) return false;
  const auto flux = std::find_if(m_popups.begin(), m_popups.end(),
                                 [](QMenu* popup) { return GetControlId(popup) == ids::IDS_MENU_FLUX; });
  return flux != m_popups.end() && m_ruleBar->SetButtonDropDown(kFluxButton, ids::ID_FLUX_TOTAL, *flux);
}
