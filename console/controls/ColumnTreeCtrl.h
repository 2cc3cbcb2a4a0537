// The multi-column tree of the real-time views: a root, one item per group, the group's machines and, under each
// machine, a ring of eight rows that hold that machine's latest records. Items keep keys (group index, IPv4
// address, MAC key), never a pointer into the policy store; machines are found through indexes by MAC and by IP.
#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class CColumnTreeCtrl;
class CMachineControl;
class CPolicyStore;

// One item of the tree: one text per column (column 0 is the label), its kind and its keys.
class CColumnTreeItem : public QTreeWidgetItem {
 public:
  static constexpr int kItemType = QTreeWidgetItem::UserType + 125;
  static constexpr int kRingSize = 8;
  enum class Kind { Plain, Group, Machine, Row };

  CColumnTreeItem(CColumnTreeCtrl* owner, Kind kind);
  ~CColumnTreeItem() override;

  Kind GetKind() const { return kind_; }
  // Group items: the group index; others: whatever SetItemUserData stored (0 when created).
  int32_t GetUserData() const { return userData_; }
  // Machine items: the IPv4 address (network order) and the MAC key (MacToKey; 0 for an all-zero MAC).
  uint32_t GetIp() const { return ip_; }
  uint64_t GetMacKey() const { return macKey_; }
  // -1 until the first NextRowSlot.
  int GetRingIndex() const { return ringIndex_; }
  int GetImage() const { return image_; }

  const QString& Text(int column) const;  // empty beyond the item's texts
  // Sets one or several texts and repaints the item once.
  void SetText(int column, const QString& text);
  void SetTexts(const std::vector<std::pair<int, QString>>& texts);

  QVariant data(int column, int role) const override;
  void setData(int column, int role, const QVariant& value) override;
  bool operator<(const QTreeWidgetItem& other) const override;

 private:
  friend class CColumnTreeCtrl;
  CColumnTreeCtrl* owner_;
  Kind kind_;
  int32_t userData_ = 0;
  uint32_t ip_ = 0;
  uint64_t macKey_ = 0;
  int ringIndex_ = -1;
  int image_ = -1;
  std::vector<QString> texts_;
};

class CColumnTreeCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  enum Alignment { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };
  // Sort images of the header: 0 ascending, 1 descending, -1 none.
  static constexpr int kImageAscending = 0;
  static constexpr int kImageDescending = 1;

  // The owner view connects customContextMenuRequested for its context menu (a right press selects first).
  explicit CColumnTreeCtrl(QWidget* parent = nullptr);
  ~CColumnTreeCtrl() override;

  // Columns. The title comes from the string table; width is in the pixels of the original interface font,
  // whose digits are 6 pixels wide, and grows with the tree's font (ScaledWidth); -1 keeps the default width;
  // widths as small as one pixel are kept. Returns the column's index. The first column inserted gets the
  // ascending image. A right-aligned or centred text that does not fit its cell is cut on the right.
  int InsertColumn(int index, uint32_t titleStringId, int alignment, int width);
  // partPixels times the font's average digit width over 6 pixels, rounded.
  static int ScaledWidth(int partPixels, const QFont& font);
  // The width column 0 needs to show text in full on an item with an image at depth (0: a top-level item).
  int LabelWidthAtDepth(const QString& text, int depth) const;
  void SetColumnWidth(int column, int width);
  int GetColumnCount() const { return columnCount(); }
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
  // <0, 0, >0: texts with equal prefixes before their first digit compare by the value of that number, the rest
  // (and ties) ignoring case; reversed when not ascending.
  static int CompareItems(const QString& a, const QString& b, bool ascending);

  // Item images by index (0: root, machines and rows; 1: groups, by the views' convention).
  void SetImageList(QList<QIcon> icons);
  QIcon GetImage(int index) const;

  // Insertion; every item is appended after its siblings. parent null: a top-level item.
  CColumnTreeItem* InsertItemFromResource(uint32_t stringId, int image, CColumnTreeItem* parent = nullptr);
  CColumnTreeItem* InsertItemWithImage(const QString& text, int image, CColumnTreeItem* parent = nullptr);
  CColumnTreeItem* InsertItemWithData(const QString& text, CColumnTreeItem* parent, int32_t userData);
  // A group item (user data = group index) under parent (normally the root).
  CColumnTreeItem* InsertGroupItem(const QString& name, CColumnTreeItem* parent, int32_t groupId, int image = 1);
  // A machine item under parent (normally a group item), indexed by IP and, unless the MAC is zero, by MAC.
  CColumnTreeItem* InsertMachineItem(const QString& label, CColumnTreeItem* parent, uint32_t ip, const uint8_t mac[6],
                                     int image = 0);
  // Gives a machine item new keys (after the store changed the machine's MAC or address).
  void SetMachineKeys(CColumnTreeItem* machine, uint32_t ip, const uint8_t mac[6]);
  // Changes an item's image (a machine that goes on or off line).
  void SetItemImage(CColumnTreeItem* item, int image);

  // Row ring: slot := NextRowSlot(machine) (0, 1 ... 7, 0 ...); SetOrInsertRow(text, image, machine, slot)
  // replaces column 0 of the child at that position (its other columns stay until overwritten) or appends a
  // new child. A machine never holds more than eight rows.
  int NextRowSlot(CColumnTreeItem* item);
  CColumnTreeItem* SetOrInsertRow(const QString& text, int image, CColumnTreeItem* parent, int n);
  CColumnTreeItem* GetNthChild(CColumnTreeItem* item, int n) const;

  // Texts and user data; null items and missing columns give empty texts and 0.
  void SetItemText(CColumnTreeItem* item, int column, const QString& text);
  void SetItemTexts(CColumnTreeItem* item, const std::vector<std::pair<int, QString>>& texts);
  QString GetItemText(const CColumnTreeItem* item, int column) const;
  int32_t GetItemUserData(const CColumnTreeItem* item) const;
  void SetItemUserData(CColumnTreeItem* item, int32_t value);

  // The first top-level item ("所有机器" in the views), or null.
  CColumnTreeItem* GetRootItem() const;
  static CColumnTreeItem* ItemOf(QTreeWidgetItem* item);  // null unless item is a CColumnTreeItem

  // Searches through the indexes. Only groups under the root and machines under those groups are found;
  // rows never. An all-zero MAC finds nothing.
  CColumnTreeItem* FindGroupItem(int32_t groupId) const;
  CColumnTreeItem* FindMachineByIp(uint32_t ip) const;
  CColumnTreeItem* FindMachineByMac(const uint8_t mac[6]) const;
  CColumnTreeItem* FindMachineByMacKey(uint64_t macKey) const;
  // By MAC unless it is all zero, falling back to the IP when the MAC finds nothing.
  CColumnTreeItem* FindMachine(uint32_t ip, const uint8_t mac[6]) const;

  // Moves the machine (found by FindMachine with the record's keys) under the group's item, or group 0's when
  // the group has no item. The moved item keeps its label and keys, drops its rows and other columns, and its
  // ring starts again. False when no machine item exists or it already lies under the target. The record
  // itself is not changed: its owner has already set its group.
  bool MoveMachineToGroup(const CMachineControl& record, int32_t groupId);
  bool MoveMachineToGroup(uint32_t ip, const uint8_t mac[6], int32_t groupId);
  bool ExpandGroup(int32_t groupId);

  // Deletion frees the items and their index entries.
  void DeleteItem(CColumnTreeItem* item);
  void DeleteChildren(CColumnTreeItem* item);
  void DeleteAllItems();
  int GetItemCount() const { return itemCount_; }

  // Rebuilds from the store: the root (string rootStringId), one item per group 0 to 98 in use with the
  // machines that the machine tree shows (not deleted, not retired) whose group rule set is that group;
  // group 0 and the root are expanded. Returns the root.
  CColumnTreeItem* RebuildFromStore(const CPolicyStore& store, uint32_t rootStringId = 117);
  // "%s[机器名 %s][标记名 %s][Mac %s]" of the record.
  static QString MachineLabel(const CMachineControl& record);

 private:
  friend class CColumnTreeItem;
  template <typename Key>
  using Index = std::unordered_map<Key, std::vector<CColumnTreeItem*>>;

  CColumnTreeItem* NewItem(CColumnTreeItem::Kind kind, const QString& text, int image, CColumnTreeItem* parent);
  void Unindex(CColumnTreeItem* item);
  void RemoveKeys(CColumnTreeItem* item);
  bool IsGroupOfRoot(const QTreeWidgetItem* item) const;
  bool IsMachineOfRoot(const QTreeWidgetItem* item) const;
  template <typename Key>
  CColumnTreeItem* FindIn(const Index<Key>& index, Key key, bool machine) const;
  void OnSectionClicked(int column);

  std::vector<int> alignments_;  // by column
  QList<QIcon> icons_;
  int sortImageColumn_ = -1;
  int sortImage_ = -1;
  int sortColumn_ = 0;  // the column that operator< compares while sorting
  int itemCount_ = 0;
  Index<int32_t> groups_;
  Index<uint32_t> byIp_;
  Index<uint64_t> byMac_;
};
