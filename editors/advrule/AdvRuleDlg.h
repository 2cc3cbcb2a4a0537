// One page of the advanced-rule sheet: the rules of one rule set by name, adding, renaming and deleting them,
// the time period and weekdays of the selected rule, its part editors, and "保存规则", which sends the whole
// list as request 278. The page changes the console's copy at once; the server learns of it only through the
// save. It keeps the rule set's (type, id) and the current rule's name and looks both up whenever it acts. As a
// property page, it lists its rules and shows the first when it is first shown.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "editors/advrule/core/AdvRuleEdits.h"

class CAdvRule;
class CAdvRuleManager;
class CMachineManager;
class CServerLink;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QShowEvent;
class QTimeEdit;

class CAdvRuleDlg : public QWidget {
  Q_OBJECT

 public:
  // The title is cut to 55 characters. type 50 with id -1 is the whole network's page, type 20 a group's. The
  // save sends through link as the store's logged-in user; store and link must outlive the page.
  CAdvRuleDlg(QWidget* parent, CMachineManager& store, CServerLink& link, std::u16string_view title, int32_t type,
              int32_t id);

  QString Title() const { return m_title; }
  int32_t RuleType() const { return m_nRuleType; }
  int32_t RuleId() const { return m_nRuleId; }
  // Set by every change and by showing a rule; cleared once the list has been handed to the logged-in link.
  bool IsModified() const { return m_bModified; }
  // Whether the page holds a change the user made since the last send, not only a rule shown.
  bool HoldsChange() const { return m_bChanged; }
  // The rule shown and edited, looked up by name; null when there is none.
  CAdvRule* CurrentRule() const;
  void SetClock(CSendInterval::Clock clock) { m_lastSave.SetClock(std::move(clock)); }
  // The sheet is to close: false after box 162 while the page is modified, so that the page stays.
  bool OnClose();

 signals:
  // "取消": the sheet closes.
  void CancelPressed();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The names of the rule set, the first selected and shown.
  void OnInitDialog();
  void MarkChanged();
  CAdvRuleManager* RuleList() const;
  // The current rule, or box 159.
  CAdvRule* RuleOrBox();
  void ShowRule(CAdvRule& rule);
  // The time-period box and the weekday boxes into the rule, the weekdays and times enabled by the first.
  void TakeTimePeriod(CAdvRule& rule);
  void TakeWeekday(CAdvRule& rule, int day);
  void MakeCurrent(const std::string& name);
  QListWidgetItem* SelectedEntry() const;
  QListWidgetItem* AppendEntry(const std::string& name);
  // Box 160 when an entry begins with the name.
  bool IsNameRefused(const std::u16string& name);

  void OnSelChangeRuleList();
  void OnAddRule();
  void OnRenameRule();
  void OnDeleteRule();
  void OnUseTimePeriod();
  void OnWeekday(int day);
  void OnStartTimeChange();
  void OnEndTimeChange();
  // An editor of a part of the current rule; the part editors change the rule in place, so the page is modified
  // whichever button closed them.
  template <typename Editor>
  void OnEditor();
  void OnSaveRule();

  CMachineManager& m_store;
  CServerLink& m_link;
  QString m_title;
  const int32_t m_nRuleType;
  const int32_t m_nRuleId;
  bool m_setUp = false;  // once first shown
  bool m_bModified = false;
  bool m_bChanged = false;
  std::optional<std::string> m_current;  // the current rule's name (ANSI)
  CSendInterval m_lastSave;

  QListWidget* m_names;
  QLineEdit* m_name;
  QCheckBox* m_useTime;
  QCheckBox* m_days[7];
  QTimeEdit* m_start;
  QTimeEdit* m_end;
};
