// The items of a column tree and the model through which a view shows them: a root, one item per group, the
// group's machines and, under each machine, a ring of eight rows that hold that machine's latest records.
// Machine items name their machine in a machine table that the console's trees share (CMachineRows), so a
// tree adds only its own items and rows. Items keep keys (group index, IPv4 address, MAC key), never a
// pointer into the policy store.
//
// Window-free: the row logic runs without a view. A view learns of changes in batches: appended children
// and changed texts wait until FlushUpdates (updatesPending() says that something waits), which tells the
// view in the order it shows them; every other change is told at once.
#pragma once

#include <QAbstractItemModel>
#include <QBrush>
#include <QIcon>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/controls/core/MachineRows.h"

class CColumnTreeModel;
class CMachineControl;
class CPolicyStore;

// One item of the tree: one text per column (column 0 is the label; a machine's label is its entry's), its
// kind and its keys.
class CColumnTreeItem {
 public:
  static constexpr int kRingSize = 8;
  enum class Kind : uint8_t { Plain, Group, Machine, Row };

  CColumnTreeItem(const CColumnTreeItem&) = delete;
  CColumnTreeItem& operator=(const CColumnTreeItem&) = delete;

  Kind GetKind() const { return m_kind; }
  // Group items: the group index; others: whatever SetItemUserData stored (0 when created).
  int32_t GetUserData() const { return m_userData; }
  // Machine items: the IPv4 address (network order) and the MAC key (MacToKey; 0 for an all-zero MAC).
  uint32_t GetIp() const;
  uint64_t GetMacKey() const;
  // -1 until the first NextRowSlot.
  int GetRingIndex() const { return m_ring; }
  int GetImage() const { return m_image; }

  // The tree's structure; a top-level item has no parent.
  CColumnTreeItem* parent() const;
  CColumnTreeItem* child(int index) const;
  int childCount() const { return static_cast<int>(m_children.size()); }

  QString Text(int column) const;  // empty beyond the item's texts
  QString text(int column) const { return Text(column); }
  std::u16string_view TextView(int column) const;
  void SetText(int column, const QString& text);

  // What the view shows of the item: Qt's display, decoration, alignment and background roles.
  QVariant data(int column, int role) const;
  QIcon icon(int column) const;
  // The view's expansion of the item (false without a view).
  bool isExpanded() const;
  void setExpanded(bool expanded);
  // Qt::ItemIsEditable is the only flag an item may add to the enabled and selectable ones.
  Qt::ItemFlags flags() const;
  void setFlags(Qt::ItemFlags flags);

 private:
  friend class CColumnTreeModel;
  CColumnTreeItem(CColumnTreeModel* model, Kind kind) : m_model(model), m_kind(kind) {}

  CColumnTreeModel* m_model;
  CColumnTreeItem* m_parent = nullptr;
  std::vector<CColumnTreeItem*> m_children;
  // The texts in one block: each one's end (two units), then the texts one after another.
  std::unique_ptr<char16_t[]> m_texts;
  CColumnTreeItem* m_nextSame = nullptr;  // machines: the tree's next item of the same entry
  int32_t m_userData = 0;
  uint32_t m_entry = CMachineRows::kNone;
  int32_t m_row = 0;        // the position under the parent, valid before the parent's m_staleFrom
  int32_t m_published = 0;  // children the view knows of
  int32_t m_staleFrom = 0;  // children from here on may have a wrong m_row
  Kind m_kind;
  int8_t m_image = -1;
  int8_t m_ring = -1;
  bool m_editable = false;
  bool m_pendingChildren = false;  // queued: children beyond m_published
  uint16_t m_textCount = 0;        // texts in m_texts
  uint32_t m_textRoom = 0;         // units m_texts can hold
};

class CColumnTreeModel : public QAbstractItemModel, private CMachineRows::IObserver {
  Q_OBJECT

 public:
  enum Alignment { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };

  // What the model asks of the view that shows it: expansion and the drop highlight's colour.
  class IView {
   public:
    virtual bool IsExpanded(const QModelIndex& index) const = 0;
    virtual void SetExpanded(const QModelIndex& index, bool expanded) = 0;
    // Between these, every dataChanged is of rows, each range told first as RowsChanged: rows under parent
    // (null: the top level) from first to last changed their texts.
    virtual void BeginRowChanges() = 0;
    virtual void RowsChanged(const CColumnTreeItem* parent, int first, int last) = 0;
    virtual void EndRowChanges() = 0;

   protected:
    ~IView() = default;
  };

  // machines: the table shared with other trees (null: one of the tree's own).
  explicit CColumnTreeModel(std::shared_ptr<CMachineRows> machines = nullptr, QObject* parent = nullptr);
  ~CColumnTreeModel() override;

  void SetView(IView* view) { m_view = view; }
  // Moves every machine item to another table (the shared one of the console's trees).
  void SetMachineRows(std::shared_ptr<CMachineRows> machines);
  const std::shared_ptr<CMachineRows>& MachineRows() const { return m_machines; }

  // Columns: alignment per column; the header belongs to the view.
  void InsertColumn(int index, const QString& title, int alignment);
  int ColumnCount() const { return static_cast<int>(m_titles.size()); }
  int ColumnAlignment(int column) const;
  QString ColumnTitle(int column) const;

  // Item images by index (0: root, machines and rows; 1: groups, by the views' convention).
  void SetImageList(QList<QIcon> icons);
  QIcon GetImage(int index) const;
  // The item shown as the target of a drop, or null.
  void SetHighlightedItem(const CColumnTreeItem* item, const QBrush& brush);

  // Insertion; parent null: a top-level item. position -1 appends after the siblings.
  CColumnTreeItem* InsertItem(const QString& text, int image, CColumnTreeItem* parent = nullptr, int32_t userData = 0);
  CColumnTreeItem* InsertGroupItem(const QString& name, CColumnTreeItem* parent, int32_t groupId, int image = 1);
  CColumnTreeItem* InsertMachineItem(const QString& label, CColumnTreeItem* parent, uint32_t ip, const uint8_t mac[6],
                                     int image = 0, int position = -1);
  // A machine item of the record, its label shared with the other trees (formatted only when new there).
  CColumnTreeItem* InsertMachineItem(const CMachineControl& record, CColumnTreeItem* parent, int image = 0);
  // Gives a machine item (and every tree's item of its machine) new keys, or the record's keys and label.
  void SetMachineKeys(CColumnTreeItem* machine, uint32_t ip, const uint8_t mac[6]);
  void UpdateMachine(CColumnTreeItem* machine, const CMachineControl& record);
  void SetItemImage(CColumnTreeItem* item, int image);
  void SetItemUserData(CColumnTreeItem* item, int32_t value);
  void SetItemText(CColumnTreeItem* item, int column, std::u16string text);
  void SetItemTexts(CColumnTreeItem* item, const std::vector<std::pair<int, QString>>& texts);
  void SetItemTexts(CColumnTreeItem* item, std::vector<std::pair<int, std::u16string>>& texts);

  // Row ring: slot := NextRowSlot(machine) (0, 1 ... 7, 0 ...); SetOrInsertRow(text, image, machine, slot)
  // replaces column 0 of the child at that position (its other columns stay until overwritten) or appends a
  // new child. A machine never holds more than eight rows.
  int NextRowSlot(CColumnTreeItem* item);
  CColumnTreeItem* SetOrInsertRow(std::u16string text, int image, CColumnTreeItem* parent, int n);
  // The same with every text of the record at once; cells holds column 0.
  CColumnTreeItem* SetOrInsertRow(std::vector<std::pair<int, std::u16string>>& cells, int image,
                                  CColumnTreeItem* parent, int n);
  using TextCell = std::pair<int, std::u16string_view>;
  CColumnTreeItem* SetOrInsertRow(std::span<const TextCell> cells, int image, CColumnTreeItem* parent, int n);

  // The first top-level item ("所有机器" in the views), or null.
  CColumnTreeItem* GetRootItem() const;
  CColumnTreeItem* TopLevelItem(int index) const;
  int TopLevelItemCount() const { return static_cast<int>(m_top.m_children.size()); }
  int GetItemCount() const { return m_itemCount; }

  // Only groups under the root and machines under those groups are found; rows never. An all-zero MAC finds
  // nothing.
  CColumnTreeItem* FindGroupItem(int32_t groupId) const;
  CColumnTreeItem* FindMachineByIp(uint32_t ip) const;
  CColumnTreeItem* FindMachineByMacKey(uint64_t macKey) const;
  // By MAC unless it is all zero, falling back to the IP when the MAC finds nothing.
  CColumnTreeItem* FindMachine(uint32_t ip, const uint8_t mac[6]) const;
  // Starts reading from memory what FindMachine reads first, so that a lookup after other work waits less.
  void PrefetchMachine(uint32_t ip, const uint8_t mac[6]) const;

  // See CColumnTreeCtrl.
  bool MoveMachineToGroup(uint32_t ip, const uint8_t mac[6], int32_t groupId);
  void DeleteItem(CColumnTreeItem* item);
  void DeleteChildren(CColumnTreeItem* item);
  void DeleteAllItems();
  // The images of a rebuilt tree and whether its group labels can be edited.
  struct RebuildStyle {
    int root = 0;
    int group = 1;
    int online = 0;  // a machine whose online flag is 1
    int offline = 0;
    bool editableGroups = false;
  };
  // The root (rootText), one item per group 0 to 98 in use with the machines that the machine tree shows (not
  // deleted, not retired) whose group rule set is that group; group 0 and the root are expanded.
  CColumnTreeItem* RebuildFromStore(const CPolicyStore& store, const QString& rootText, const RebuildStyle& style);

  // Puts the children of parent in the order of order (the same items, rearranged).
  void ReorderChildren(CColumnTreeItem* parent, const std::vector<CColumnTreeItem*>& order);
  // Sorts the children of parent by the texts of a column (CompareItems).
  void SortChildren(CColumnTreeItem* parent, int column, bool ascending);
  // <0, 0, >0: texts with equal prefixes before their first digit compare by the value of that number, the rest
  // (and ties) ignoring case; reversed when not ascending.
  static int CompareItems(const QString& a, const QString& b, bool ascending);

  // Tells the view what waits: appended children in the order the view shows them, then changed texts.
  void FlushUpdates();
  bool HasPendingUpdates() const { return !m_pendingChildren.empty() || !m_pendingTexts.empty(); }

  // Items and indexes; an index of an item the view does not know yet makes it known first.
  CColumnTreeItem* ItemFromIndex(const QModelIndex& index) const;
  QModelIndex IndexOf(const CColumnTreeItem* item, int column = 0);

  // QAbstractItemModel.
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // Something waits for FlushUpdates; sent once until the next flush.
  void updatesPending();

 private:
  friend class CColumnTreeItem;

  CColumnTreeItem* NewItem(CColumnTreeItem::Kind kind, int image, CColumnTreeItem* parent, int position = -1);
  void AttachMachine(CColumnTreeItem* machine, uint32_t entry);
  void DetachMachine(CColumnTreeItem* machine);
  // Removes the subtree's items from the indexes and queues, and frees them.
  void FreeSubtree(CColumnTreeItem* item);
  void RemoveChildren(CColumnTreeItem* parent, int first, int last);
  int RowOf(const CColumnTreeItem* item) const;
  // Whether the view knows the item (its ancestors' children up to it are published).
  bool IsKnown(const CColumnTreeItem* item) const;
  QModelIndex IndexKnown(const CColumnTreeItem* item, int column = 0) const;
  // The view learns of the children it does not know yet (and the item's ancestors first).
  void Publish(CColumnTreeItem* item);
  void PublishChildren(CColumnTreeItem* parent);
  void QueueChildren(CColumnTreeItem* parent);
  void QueueText(CColumnTreeItem* item);
  // Tells the view of the changed texts now: before rows move or go, which the queue names by position.
  void FlushTexts();
  void Queued();
  // The item's position from the top, as far down as the tree goes: sorts in the order the view shows items.
  using Path = std::array<int32_t, 4>;
  Path PathOf(const CColumnTreeItem* item) const;
  bool IsGroupOfRoot(const CColumnTreeItem* item) const;
  bool IsMachineOfRoot(const CColumnTreeItem* item) const;
  CColumnTreeItem* FirstOfRoot(uint32_t entry) const;
  void Unqueue(CColumnTreeItem* item);
  // Cells: pairs of a column and a text that converts to std::u16string_view.
  template <typename Cells>
  void Pack(CColumnTreeItem* item, const Cells& cells);
  void OnMachineLabelChanged(uint32_t entry) override;

  std::shared_ptr<CMachineRows> m_machines;
  IView* m_view = nullptr;
  mutable CColumnTreeItem m_top{this, CColumnTreeItem::Kind::Plain};  // the invisible parent of top-level items
  std::vector<QString> m_titles;
  std::vector<int> m_alignments;
  QList<QIcon> m_icons;
  const CColumnTreeItem* m_highlighted = nullptr;
  QBrush m_highlightBrush;
  int m_itemCount = 0;
  std::unordered_map<int32_t, std::vector<CColumnTreeItem*>> m_groups;
  std::vector<CColumnTreeItem*> m_byEntry;  // the first machine item of each entry
  std::vector<CColumnTreeItem*> m_pendingChildren;
  // Changed texts of items the view knows, with their places; many records of one row name it many times.
  struct PendingText {
    Path path;  // the parent's
    CColumnTreeItem* parent;
    CColumnTreeItem* item;
    int32_t row;
    bool isRow;
  };
  std::vector<PendingText> m_pendingTexts;
  bool m_signalled = false;
};
