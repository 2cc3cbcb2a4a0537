// The check-box tree through which rule, message and query dialogs pick machines and groups: the root, the groups
// the console user may manage (or read the logs of) and their machines, each with a three-state box. Items keep
// the group index or the machine's IPv4 address and look the record up in the store when they are read. The
// dialog that owns the tree hands it its store and its find dialog.
#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CMachineItem;
class CMachineManager;
class QMenu;

class CMachineTreeEx : public QTreeWidget {
  Q_OBJECT

 public:
  enum ItemKind { kRootItem = QTreeWidgetItem::UserType + 113, kGroupItem, kMachineItem };
  // Fill modes: the rule right decides in kRuleMode, the log-reading right in any other mode.
  static constexpr int kRuleMode = 1;
  static constexpr int32_t kAllGroups = -1;
  static constexpr uint32_t kAllMachines = 0xFFFFFFFF;  // the address -1
  // Kinds of the find dialog.
  enum FindKind { kFindIp = 0, kFindMac = 1, kFindMachineName = 3, kFindMarkName = 4 };
  // Shows the find dialog; true on OK with the kind and the entered text.
  using FindDialog = std::function<bool(QWidget* parent, int& kind, std::u16string& text)>;

  // store must outlive the tree; without one the tree shows only its root.
  explicit CMachineTreeEx(const CMachineManager* store, QWidget* parent = nullptr);
  ~CMachineTreeEx() override;

  // The dialog behind the context menu's find entry; without one the entry does nothing.
  void SetFindDialog(FindDialog dialog);

  // Filling. Each fill starts from an empty tree with a new root.
  void InitRoot();  // the root only, checked and selected
  void FillGroups(int mode, int32_t group);
  void RebuildAll(int mode, int32_t group, uint32_t address);
  void RebuildFiltered(int mode, int32_t group, uint32_t address);
  // Every group in use with all its machines, without a rights filter.
  void Rebuild();
  // Groups (all permitted ones for kAllGroups) with all their machines, or only the one with address.
  void FillTree(const CMachineManager& manager, int mode, int32_t group, uint32_t address);

  // Checking in advance: the found item is checked, the state propagates and the item is selected.
  void CheckAll();
  void CheckGroup(int32_t group);
  void CheckMachineByIp(uint32_t address);  // network order
  void CheckFirstMachine();

  // Collecting: nothing while the root is unchecked; only checked machines that the store still holds.
  void GetCheckedIps(std::vector<uint32_t>& addresses) const;
  void GetCheckedIpSet(std::unordered_set<uint32_t>& addresses) const;
  void GetCheckedMacSet(std::unordered_set<uint64_t>& keys) const;
  // Fully checked groups only, with their names in the ANSI code page.
  void GetCheckedGroups(std::vector<int32_t>& groups, std::vector<std::string>& names) const;

  // Checks and selects the first machine that matches; false (nothing changed) when none does.
  bool FindMachine(int kind, std::u16string_view text);

  // Propagation of a new state s down the subtree of item and up through its ancestors.
  void SetSubtreeState(QTreeWidgetItem* item, Qt::CheckState s);
  void UpdateAncestorsState(QTreeWidgetItem* item, Qt::CheckState s);

  QTreeWidgetItem* GetRootItem() const { return root_; }
  static bool HasState(const QTreeWidgetItem* item);
  static Qt::CheckState GetState(const QTreeWidgetItem* item);
  // Group items: the group index; machine items: the IPv4 address (network order).
  static uint32_t GetItemKey(const QTreeWidgetItem* item);

 public slots:
  void OnFindMachine();  // command 33119

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class CMachineTreeExItem;

  using MachineVisitor = std::function<void(const QTreeWidgetItem* item)>;

  QTreeWidgetItem* BeginFill();
  QTreeWidgetItem* AddGroupItem(const CMachineManager& manager, int32_t group);
  void AddMachineItem(QTreeWidgetItem* groupItem, const CMachineItem& record);
  // FillTree; without a mode every group in use is listed.
  void Fill(const CMachineManager& manager, const int* mode, int32_t group, uint32_t address);
  bool IsPermitted(const CMachineManager& manager, int mode, int32_t group) const;
  void SetState(QTreeWidgetItem* item, Qt::CheckState s);
  void CheckItem(QTreeWidgetItem* item);
  // A click or the space key asked for state s.
  void OnStateToggled(QTreeWidgetItem* item, Qt::CheckState s);
  // Every checked machine item, in tree order, while the root is checked or partly checked.
  void ForEachCheckedMachine(const MachineVisitor& visit) const;
  QTreeWidgetItem* FindMachineItem(const std::function<bool(const CMachineItem&)>& match) const;

  const CMachineManager* m_store;
  FindDialog m_findDialog;
  QTreeWidgetItem* root_ = nullptr;
  QMenu* menu_ = nullptr;
  QList<QIcon> images_;
  bool settingState_ = false;
};
