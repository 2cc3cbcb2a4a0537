// The multi-column tree of the real-time views and of the machine tree: a view over a CColumnTreeModel (a
// root, one item per group, the group's machines and, under each machine, a ring of eight rows that hold that
// machine's latest records). It repaints at most every 100 ms while records flow, and an idle tree shows the
// latest within 100 ms. Machines are found through the machine table that the console's trees share.
#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "console/controls/core/ColumnTreeModel.h"
#include "res/ids/SharedIds.h"

class CMachineControl;
class CPolicyStore;

class CColumnTreeCtrl : public QTreeView, private CColumnTreeModel::IView {
  Q_OBJECT

 public:
  enum Alignment { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };
  // Sort images of the header: 0 ascending, 1 descending, -1 none.
  static constexpr int kImageAscending = 0;
  static constexpr int kImageDescending = 1;
  // The longest the tree waits before it shows what changed.
  static constexpr int kRepaintMs = 100;

  // The owner view connects customContextMenuRequested for its context menu (a right press selects first).
  explicit CColumnTreeCtrl(QWidget* parent = nullptr);
  ~CColumnTreeCtrl() override;

  CColumnTreeModel& Model() const { return *m_model; }
  // The machine table shared with the console's other trees; the machines shown so far move to it.
  void SetMachineRows(std::shared_ptr<CMachineRows> machines);

  // Columns. The title comes from the string table; width is in the pixels of the interface's 6-pixel digit
  // font, and grows with the tree's font (ScaledWidth); -1 keeps the default width;
  // widths as small as one pixel are kept. Returns the column's index. The first column inserted gets the
  // ascending image. A right-aligned or centred text that does not fit its cell is cut on the right.
  int InsertColumn(int index, uint32_t titleStringId, int alignment, int width);
  // designPixels times the font's average digit width over 6 pixels, rounded.
  static int ScaledWidth(int designPixels, const QFont& font);
  // The width column 0 needs to show text in full on an item with an image at depth (0: a top-level item).
  int LabelWidthAtDepth(const QString& text, int depth) const;
  void SetColumnWidth(int column, int width);
  int GetColumnCount() const { return m_model->ColumnCount(); }
  int GetColumnWidth(int column) const;
  int GetColumnAlignment(int column) const;  // kAlignLeft when the column does not exist
  int GetTotalWidth() const;                 // sum of all column widths
  QString GetColumnTitle(int column) const;

  // Header sort images (one column at a time shows one).
  int GetColumnImage(int column) const;
  void SetColumnImage(int column, int image);
  // A click on a column title: ascending unless the column shows the ascending image; every other image is
  // cleared; then groups and machines are sorted by the column. Rows keep their ring positions.
  void OnHeaderClicked(int column);

  // Sorts the children of parent (null: the root's groups) by column. Rows are never sorted: a machine item
  // as parent changes nothing and gives false.
  bool SortByColumn(int column, bool ascending, CColumnTreeItem* parent = nullptr);
  // The groups under the root, and the machines under every group.
  void SortGroupsAndMachines(int column, bool ascending);
  static int CompareItems(const QString& a, const QString& b, bool ascending) {
    return CColumnTreeModel::CompareItems(a, b, ascending);
  }

  // Item images by index (0: root, machines and rows; 1: groups, by the views' convention).
  void SetImageList(QList<QIcon> icons);
  QIcon GetImage(int index) const { return m_model->GetImage(index); }

  // Insertion; every item is appended after its siblings. parent null: a top-level item.
  CColumnTreeItem* InsertItemFromResource(uint32_t stringId, int image, CColumnTreeItem* parent = nullptr);
  CColumnTreeItem* InsertItemWithImage(const QString& text, int image, CColumnTreeItem* parent = nullptr);
  // Image 0; one of the control's insertions, kept though no view of the console inserts this way.
  CColumnTreeItem* InsertItemWithData(const QString& text, CColumnTreeItem* parent, int32_t userData);
  // A group item (user data = group index) under parent (normally the root).
  CColumnTreeItem* InsertGroupItem(const QString& name, CColumnTreeItem* parent, int32_t groupId, int image = 1);
  // A machine item under parent (normally a group item), found by IP and, unless the MAC is zero, by MAC;
  // position -1 appends it.
  CColumnTreeItem* InsertMachineItem(const QString& label, CColumnTreeItem* parent, uint32_t ip, const uint8_t mac[6],
                                     int image = 0, int position = -1);
  // The record's machine with the label the console's trees share.
  CColumnTreeItem* InsertMachineItem(const CMachineControl& record, CColumnTreeItem* parent, int image = 0);
  // Gives a machine item new keys (after the store changed the machine's MAC or address).
  void SetMachineKeys(CColumnTreeItem* machine, uint32_t ip, const uint8_t mac[6]);
  // The machine's keys and label from the record (for every tree that shows it).
  void UpdateMachine(CColumnTreeItem* machine, const CMachineControl& record);
  // Changes an item's image (a machine that goes on or off line).
  void SetItemImage(CColumnTreeItem* item, int image);

  // Row ring: slot := NextRowSlot(machine) (0, 1 ... 7, 0 ...); SetOrInsertRow(text, image, machine, slot)
  // replaces column 0 of the child at that position (its other columns stay until overwritten) or appends a
  // new child. A machine never holds more than eight rows.
  int NextRowSlot(CColumnTreeItem* item) { return m_model->NextRowSlot(item); }
  CColumnTreeItem* SetOrInsertRow(const QString& text, int image, CColumnTreeItem* parent, int n);
  CColumnTreeItem* GetNthChild(CColumnTreeItem* item, int n) const;

  // Texts and user data; null items and missing columns give empty texts and 0.
  void SetItemText(CColumnTreeItem* item, int column, const QString& text);
  void SetItemTexts(CColumnTreeItem* item, const std::vector<std::pair<int, QString>>& texts);
  QString GetItemText(const CColumnTreeItem* item, int column) const;
  int32_t GetItemUserData(const CColumnTreeItem* item) const;
  // Kept as the pair of GetItemUserData in the control's interface, though no view changes an item's data.
  void SetItemUserData(CColumnTreeItem* item, int32_t value);

  // The first top-level item ("所有机器" in the views), or null.
  CColumnTreeItem* GetRootItem() const { return m_model->GetRootItem(); }
  CColumnTreeItem* topLevelItem(int index) const { return m_model->TopLevelItem(index); }
  int topLevelItemCount() const { return m_model->TopLevelItemCount(); }
  static CColumnTreeItem* ItemOf(CColumnTreeItem* item) { return item; }

  // The view's items: under a point, current (and selected), at an index, and an item's place.
  CColumnTreeItem* itemAt(const QPoint& point) const;
  CColumnTreeItem* currentItem() const;
  void setCurrentItem(CColumnTreeItem* item);
  CColumnTreeItem* itemFromIndex(const QModelIndex& index) const { return m_model->ItemFromIndex(index); }
  QModelIndex indexFromItem(const CColumnTreeItem* item, int column = 0) const;
  QRect visualItemRect(const CColumnTreeItem* item) const;  // across the columns shown
  void scrollToItem(const CColumnTreeItem* item);
  void editItem(CColumnTreeItem* item, int column = 0);
  // The item shown as a drop target, in the highlight colour (null: none).
  void SetDropHighlight(CColumnTreeItem* item);

  // Searches. Only groups under the root and machines under those groups are found; rows never. An all-zero
  // MAC finds nothing.
  CColumnTreeItem* FindGroupItem(int32_t groupId) const { return m_model->FindGroupItem(groupId); }
  CColumnTreeItem* FindMachineByIp(uint32_t ip) const { return m_model->FindMachineByIp(ip); }
  CColumnTreeItem* FindMachineByMac(const uint8_t mac[6]) const;
  CColumnTreeItem* FindMachineByMacKey(uint64_t macKey) const { return m_model->FindMachineByMacKey(macKey); }
  // By MAC unless it is all zero, falling back to the IP when the MAC finds nothing.
  CColumnTreeItem* FindMachine(uint32_t ip, const uint8_t mac[6]) const { return m_model->FindMachine(ip, mac); }

  // Moves the machine (found by FindMachine with the record's keys) under the group's item, or group 0's when
  // the group has no item. The moved item keeps its label and keys, drops its rows and other columns, and its
  // ring starts again. False when no machine item exists or it already lies under the target. The record
  // itself is not changed: its owner has already set its group.
  bool MoveMachineToGroup(const CMachineControl& record, int32_t groupId);
  bool MoveMachineToGroup(uint32_t ip, const uint8_t mac[6], int32_t groupId);
  bool ExpandGroup(int32_t groupId);
  // Puts the children of parent in the given order (the same items).
  void ReorderChildren(CColumnTreeItem* parent, const std::vector<CColumnTreeItem*>& order);

  // Deletion frees the items and their keys.
  void DeleteItem(CColumnTreeItem* item) { m_model->DeleteItem(item); }
  void DeleteChildren(CColumnTreeItem* item) { m_model->DeleteChildren(item); }
  void DeleteAllItems() { m_model->DeleteAllItems(); }
  int GetItemCount() const { return m_model->GetItemCount(); }

  // Rebuilds from the store: the root (string rootStringId), one item per group 0 to 98 in use with the
  // machines that the machine tree shows (not deleted, not retired) whose group rule set is that group;
  // group 0 and the root are expanded. Returns the root.
  CColumnTreeItem* RebuildFromStore(const CPolicyStore& store, uint32_t rootStringId = ids::IDS_ALL_MACHINES,
                                    const CColumnTreeModel::RebuildStyle& style = {});
  // "%s[机器名 %s][标记名 %s][Mac %s]" of the record.
  static QString MachineLabel(const CMachineControl& record);

  // Shows at once what waits for the next repaint.
  void FlushUpdates() { m_model->FlushUpdates(); }

 protected:
  // The tree finds items in its layout by a linear search: rows of machines that it does not lay out (a
  // collapsed ancestor) are left out of it.
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool IsExpanded(const QModelIndex& index) const override { return isExpanded(index); }
  void SetExpanded(const QModelIndex& index, bool expanded) override { setExpanded(index, expanded); }
  void BeginRowChanges() override;
  void RowsChanged(const CColumnTreeItem* parent, int first, int last) override;
  void EndRowChanges() override;
  // Whether the tree lays out the item at index: every ancestor is expanded.
  bool InLayout(const QModelIndex& index) const;
  void OnSectionClicked(int column);

  CColumnTreeModel* m_model;
  QTimer m_repaint;
  bool m_repaintAsked = false;  // a repaint of the whole viewport waits
  bool m_rowChanges = false;    // between BeginRowChanges and EndRowChanges
  // The rows on show (parent, position) during row changes, gathered when first needed.
  std::vector<std::pair<const CColumnTreeItem*, int>> m_rowsOnShow;
  bool m_rowsOnShowKnown = false;
  int m_sortImageColumn = -1;
  int m_sortImage = -1;
};
