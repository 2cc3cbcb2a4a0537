// The column tree control: its rows, searches, moves, sorting by header and its columns' titles and widths.
#include "console/controls/ColumnTreeCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QTest>
#include <cmath>
#include <memory>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"

namespace {

// The array sits in a struct so that an address can be returned by value.
struct Mac {
  uint8_t bytes[6];
};

// Addresses differ in the last byte only, so MacOf(n) and Ip(n) make a matching pair of keys for
// machine n.
Mac MacOf(uint8_t last) { return {{0x00, 0x11, 0x22, 0x33, 0x44, last}}; }
const Mac kZeroMac = {{0, 0, 0, 0, 0, 0}};
// std::to_string gets the byte as an integer and writes its digits, so each value from 0 to 255
// makes a valid address and the result can be dereferenced unchecked.
uint32_t Ip(uint8_t last) { return *ParseIp("192.168.0." + std::to_string(last)); }

// A tree with three columns, a root and groups 0, 1 and 2 (in that order).
class ColumnTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.InsertColumn(0, 117, CColumnTreeCtrl::kAlignLeft, 150);
    tree.InsertColumn(1, 0, CColumnTreeCtrl::kAlignRight, 80);
    tree.InsertColumn(2, 0, CColumnTreeCtrl::kAlignCenter, 1);
    root = tree.InsertItemFromResource(117, 0);
    // The loop index is also the group's number, which FindGroupItem searches for and
    // GetItemUserData returns.
    for (int g = 0; g < 3; ++g) groups[g] = tree.InsertGroupItem(QString("group %1").arg(g), root, g);
  }
  // The IP address follows from the last byte, but the MAC is passed separately so that a test can
  // insert a machine with a zero MAC.
  CColumnTreeItem* Machine(int group, uint8_t last, const Mac& mac) {
    return tree.InsertMachineItem(QString("m%1").arg(last), groups[group], Ip(last), mac.bytes);
  }
  // Adds a record the way the ring expects: NextRowSlot picks the slot, then SetOrInsertRow
  // creates the row there or reuses the one it finds. Column 1 needs its own write, because a
  // reused row keeps its old text there.
  CColumnTreeItem* AddRecord(CColumnTreeItem* machine, const QString& label) {
    CColumnTreeItem* row = tree.SetOrInsertRow(label, 0, machine, tree.NextRowSlot(machine));
    tree.SetItemText(row, 1, label + " c1");
    return row;
  }
  // Lists direct children in their current order, so it shows both the effect of a sort and which
  // record sits in which ring slot.
  static QStringList Labels(const CColumnTreeItem* parent, int column = 0) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(column);
    return out;
  }

  // The tree owns its items. The pointers below, and those the tests hold, are no longer valid
  // once the item or one of its ancestors is deleted.
  CColumnTreeCtrl tree;
  CColumnTreeItem* root = nullptr;
  CColumnTreeItem* groups[3] = {};
};

TEST_F(ColumnTreeTest, RingOfEightRowsReusesTheOldestSlot) {
  struct Case {
    int records;
    QStringList labels;
  };
  // With 18 records, the last one, r17, goes to slot 17 % 8 = 1. Slots 0 and 1 then hold r16 and
  // r17, and slot 2 holds r10, the oldest one left.
  const Case cases[] = {
      {1, {"r0"}},
      {8, {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"}},
      {9, {"r8", "r1", "r2", "r3", "r4", "r5", "r6", "r7"}},
      {18, {"r16", "r17", "r10", "r11", "r12", "r13", "r14", "r15"}},
  };
  for (const Case& c : cases) {
    CColumnTreeItem* machine = Machine(0, 10, MacOf(10));
    // -1 means that no record has been written, so the first one goes to slot 0.
    EXPECT_EQ(machine->GetRingIndex(), -1);
    for (int i = 0; i < c.records; ++i) AddRecord(machine, QString("r%1").arg(i));
    EXPECT_EQ(Labels(machine), c.labels) << c.records;
    EXPECT_EQ(Labels(machine, 1).front(), c.labels.front() + " c1");
    // The ring index is the slot written last, not the next one: after 9 records it is 8 % 8 = 0.
    EXPECT_EQ(machine->GetRingIndex(), (c.records - 1) % CColumnTreeItem::kRingSize);
    // The next case inserts a machine with the same keys and needs an empty ring.
    tree.DeleteItem(machine);
  }
  EXPECT_EQ(tree.GetItemCount(), 4);  // root and groups
}

TEST_F(ColumnTreeTest, ReusedRowKeepsOtherColumnsUntilOverwritten) {
  CColumnTreeItem* machine = Machine(0, 10, MacOf(10));
  for (int i = 0; i < 8; ++i) AddRecord(machine, QString("r%1").arg(i));
  // The eight slots are full, so this ninth record reuses slot 0, whose row still has "r0 c1" in
  // column 1. Code that reuses a row must write each column it wants changed.
  CColumnTreeItem* row = tree.SetOrInsertRow("new", 0, machine, tree.NextRowSlot(machine));
  EXPECT_EQ(row, tree.GetNthChild(machine, 0));
  EXPECT_EQ(tree.GetItemText(row, 1), "r0 c1");
  // Slots run from 0 to kRingSize - 1; the one after them is refused with null and no row is
  // added.
  EXPECT_EQ(tree.SetOrInsertRow("x", 0, machine, CColumnTreeItem::kRingSize), nullptr);
  EXPECT_EQ(machine->childCount(), CColumnTreeItem::kRingSize);
}

// A record's texts are written over the row's old ones when every column is given and they fit; otherwise
// a new block takes the given texts and keeps the others.
TEST_F(ColumnTreeTest, RowTextsFollowEveryWholeAndPartialWrite) {
  struct Step {
    std::vector<std::pair<int, QString>> cells;
    QStringList texts;  // columns 0 to 3 after the step
  };
  const QString longText(300, u'w');
  // The steps run in order on one row, so each starts from the texts the step before it left. The
  // sixth gives only column 1, so "w" and "f" must survive from the fifth.
  const Step steps[] = {
      {{{0, "t0"}, {1, "a"}, {2, "b"}}, {"t0", "a", "b", ""}},
      {{{2, "bb"}, {0, "t1"}, {1, "aa"}}, {"t1", "aa", "bb", ""}},                         // every column, longer
      {{{0, "u"}, {1, ""}, {2, "c"}}, {"u", "", "c", ""}},                                 // every column, shorter
      {{{1, longText}, {0, "v"}, {2, "d"}}, {"v", longText, "d", ""}},                     // no longer fits
      {{{0, "w"}, {1, "e"}, {2, "f"}}, {"w", "e", "f", ""}},                               // far shorter than the room
      {{{1, "g"}}, {"w", "g", "f", ""}},                                                   // the others kept
      {{{3, "h"}, {0, "x"}}, {"x", "g", "f", "h"}},                                        // a column more
      {{{0, "y"}, {1, "i"}, {2, "j"}, {3, "k"}, {1, "later"}}, {"y", "later", "j", "k"}},  // the later cell wins
  };
  CColumnTreeItem* machine = Machine(0, 10, MacOf(10));
  CColumnTreeItem* row = tree.SetOrInsertRow("first", 0, machine, 0);
  for (const Step& step : steps) {
    std::vector<std::pair<int, std::u16string>> cells;
    for (const auto& [column, text] : step.cells) cells.emplace_back(column, text.toStdU16String());
    // Slot 0 is written each time, so the same item must come back however its texts are stored.
    // Pointers to a row stay good across writes.
    EXPECT_EQ(tree.Model().SetOrInsertRow(cells, 0, machine, 0), row);
    QStringList texts;
    // The fixture has three columns, but a row also takes a text for column 3; until one is
    // written it reads as empty.
    for (int column = 0; column < 4; ++column) texts << row->Text(column);
    EXPECT_EQ(texts, step.texts) << step.texts.join('|').toStdString();
  }
}

TEST_F(ColumnTreeTest, SearchesFollowAddsMovesAndRemovals) {
  CColumnTreeItem* a = Machine(0, 1, MacOf(1));
  // A zero MAC is not a key: this machine can be found by its IP address only, until
  // SetMachineKeys gives it a real MAC.
  CColumnTreeItem* b = Machine(1, 2, kZeroMac);
  AddRecord(a, "row");
  EXPECT_EQ(tree.FindMachineByIp(Ip(1)), a);
  EXPECT_EQ(tree.FindMachineByMac(MacOf(1).bytes), a);
  EXPECT_EQ(tree.FindMachineByIp(Ip(2)), b);
  EXPECT_EQ(tree.FindMachineByMac(kZeroMac.bytes), nullptr);  // even though b has a zero MAC
  EXPECT_EQ(tree.FindMachine(Ip(2), MacOf(99).bytes), b);     // unknown MAC falls back to the IP
  EXPECT_EQ(tree.FindMachine(Ip(2), MacOf(1).bytes), a);      // a known MAC wins over the IP
  EXPECT_EQ(tree.FindGroupItem(2), groups[2]);
  EXPECT_EQ(tree.FindGroupItem(7), nullptr);

  ASSERT_TRUE(tree.MoveMachineToGroup(Ip(1), MacOf(1).bytes, 2));
  // The machine is looked up again after the move, and the old pointer is not used any more.
  CColumnTreeItem* moved = tree.FindMachineByMac(MacOf(1).bytes);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->parent(), groups[2]);
  EXPECT_EQ(tree.FindMachineByIp(Ip(1)), moved);
  EXPECT_EQ(moved->childCount(), 0);  // rows are dropped and the ring starts again
  EXPECT_EQ(moved->GetRingIndex(), -1);
  EXPECT_EQ(moved->Text(0), "m1");

  const Mac newMac = MacOf(3);
  // Both keys change in one call. The old address must stop matching at once, or a search would
  // return a machine that no longer has it.
  tree.SetMachineKeys(b, Ip(4), newMac.bytes);
  EXPECT_EQ(tree.FindMachineByIp(Ip(2)), nullptr);
  EXPECT_EQ(tree.FindMachineByIp(Ip(4)), b);
  EXPECT_EQ(tree.FindMachineByMac(newMac.bytes), b);

  // Deleting a group must also drop the keys of the machines below it, otherwise the searches
  // would return deleted items.
  tree.DeleteItem(groups[1]);  // with b under it
  EXPECT_EQ(tree.FindMachineByIp(Ip(4)), nullptr);
  EXPECT_EQ(tree.FindMachineByMac(newMac.bytes), nullptr);
  EXPECT_EQ(tree.FindGroupItem(1), nullptr);
  tree.DeleteChildren(groups[2]);
  EXPECT_EQ(tree.FindMachineByIp(Ip(1)), nullptr);
  // DeleteChildren keeps the group itself, so the root and groups 0 and 2 remain.
  EXPECT_EQ(tree.GetItemCount(), 3);
  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetItemCount(), 0);
  EXPECT_EQ(tree.FindGroupItem(0), nullptr);
}

TEST_F(ColumnTreeTest, OnlyMachinesUnderGroupsOfTheRootAreFound) {
  // A machine at the top level (no group 0 to fall back to) and one under a plain machine are never found,
  // as the searches look at the root's grandchildren only.
  CColumnTreeItem* top = tree.InsertMachineItem("top", nullptr, Ip(5), MacOf(5).bytes);
  CColumnTreeItem* machine = Machine(0, 6, MacOf(6));
  tree.InsertMachineItem("deep", machine, Ip(7), MacOf(7).bytes);
  EXPECT_EQ(tree.FindMachineByIp(Ip(5)), nullptr);
  EXPECT_EQ(tree.FindMachineByMac(MacOf(7).bytes), nullptr);
  // Shows that the item was really inserted, so the failed search comes from its place in the
  // tree.
  EXPECT_NE(top, nullptr);
}

TEST_F(ColumnTreeTest, MoveToAMissingGroupGoesToGroupZeroAndToTheSameGroupDoesNothing) {
  struct Case {
    int from;
    int32_t to;
    bool moved;
    int parentGroup;
  };
  // Group 42 does not exist, so the machine from group 1 lands in group 0. A move to the group it
  // is already in returns false and leaves it there.
  const Case cases[] = {{1, 42, true, 0}, {1, 1, false, 1}, {0, 0, false, 0}, {0, 2, true, 2}};
  for (const Case& c : cases) {
    Machine(c.from, 20, MacOf(20));
    EXPECT_EQ(tree.MoveMachineToGroup(Ip(20), MacOf(20).bytes, c.to), c.moved) << c.to;
    CColumnTreeItem* item = tree.FindMachineByIp(Ip(20));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), groups[c.parentGroup]);
    // Each case uses the same keys, so the machine must go before the next one is inserted.
    tree.DeleteItem(item);
  }
  // An unknown machine gives false as well, so the result alone does not tell it from a machine
  // already in place.
  EXPECT_FALSE(tree.MoveMachineToGroup(Ip(99), MacOf(99).bytes, 0));
}

TEST_F(ColumnTreeTest, HeaderClickSortsGroupsAndMachinesButNeverRows) {
  tree.SetItemText(groups[0], 1, "g10");
  tree.SetItemText(groups[1], 1, "g2");
  tree.SetItemText(groups[2], 1, "g1");
  CColumnTreeItem* machines[3] = {Machine(0, 1, MacOf(1)), Machine(0, 2, MacOf(2)), Machine(0, 3, MacOf(3))};
  // Plain text order would be pc100, pc20, pc3; by number it is pc3, pc20, pc100, so the expected
  // lists tell the two orders apart.
  const char* values[3] = {"pc20", "pc3", "pc100"};
  for (int i = 0; i < 3; ++i) tree.SetItemText(machines[i], 1, values[i]);
  // Five records fill slots 0 to 4, which makes 5 the next slot after the sorts.
  for (int i = 0; i < 5; ++i) AddRecord(machines[0], QString("z%1").arg(i));
  const QStringList rows = Labels(machines[0]);

  // The first column starts ascending, so its first click sorts descending.
  EXPECT_EQ(tree.GetColumnImage(0), CColumnTreeCtrl::kImageAscending);
  tree.show();
  // The header positions used for the click are read only once the window is on show and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  QHeaderView* head = tree.header();
  const QPoint column1(head->sectionViewportPosition(1) + head->sectionSize(1) / 2, head->height() / 2);
  QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, column1);
  EXPECT_EQ(tree.GetColumnImage(1), CColumnTreeCtrl::kImageAscending);
  EXPECT_EQ(tree.GetColumnImage(0), -1);
  EXPECT_EQ(Labels(root, 1), QStringList({"g1", "g2", "g10"}));
  EXPECT_EQ(Labels(groups[0], 1), QStringList({"pc3", "pc20", "pc100"}));
  EXPECT_EQ(Labels(machines[0]), rows);

  // A second click on the same column reverses its direction, while a click on another column
  // starts it ascending.
  QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, column1);
  EXPECT_EQ(tree.GetColumnImage(1), CColumnTreeCtrl::kImageDescending);
  EXPECT_EQ(head->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(Labels(root, 1), QStringList({"g10", "g2", "g1"}));
  EXPECT_EQ(Labels(groups[0], 1), QStringList({"pc100", "pc20", "pc3"}));
  EXPECT_EQ(Labels(machines[0]), rows);

  // The ring still works on the sorted tree: the next record takes slot 5.
  AddRecord(machines[0], "next");
  EXPECT_EQ(tree.GetNthChild(machines[0], 5)->Text(0), "next");
  // Sorting a machine's own rows is refused, because a row's position is its ring slot and
  // reordering would make the next record overwrite the wrong one.
  EXPECT_FALSE(tree.SortByColumn(0, true, machines[0]));
  // Sorting moves items without replacing them, so searches still return the pointers obtained
  // before it.
  EXPECT_EQ(tree.FindMachineByMac(MacOf(3).bytes), machines[2]);
}

TEST_F(ColumnTreeTest, ColumnsKeepTitlesWidthsAlignmentsAndFullTexts) {
  EXPECT_EQ(tree.GetColumnCount(), 3);
  EXPECT_EQ(tree.GetColumnTitle(0), QString::fromUtf8("所有机器"));
  // Widths grow with the font from the 6-pixel digits they are given for.
  const int scaled150 = CColumnTreeCtrl::ScaledWidth(150, tree.font());
  EXPECT_GE(scaled150, 150);
  EXPECT_EQ(tree.GetColumnWidth(0), scaled150);
  EXPECT_EQ(tree.GetColumnWidth(2), 1);  // a practically hidden column stays one pixel wide
  EXPECT_EQ(tree.GetTotalWidth(), scaled150 + CColumnTreeCtrl::ScaledWidth(80, tree.font()) + 1);
  EXPECT_EQ(tree.textElideMode(), Qt::ElideNone);
  EXPECT_FALSE(tree.header()->stretchLastSection());

  CColumnTreeItem* machine = Machine(0, 1, MacOf(1));
  tree.SetItemTexts(machine, {{1, "right"}, {2, "centre"}});
  EXPECT_EQ(tree.GetItemText(machine, 2), "centre");
  // A column that does not exist and a null item both read as empty text, so callers need not
  // check first.
  EXPECT_EQ(tree.GetItemText(machine, 9), "");
  EXPECT_EQ(tree.GetItemText(nullptr, 0), "");
  // The alignment role may also carry vertical flags, so only the horizontal part is compared.
  EXPECT_EQ(machine->data(1, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(machine->data(2, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(tree.GetItemUserData(groups[2]), 2);

  // Inserting in the middle shifts later titles and widths.
  tree.InsertColumn(1, 117, CColumnTreeCtrl::kAlignLeft, 40);
  EXPECT_EQ(tree.GetColumnWidth(1), CColumnTreeCtrl::ScaledWidth(40, tree.font()));
  EXPECT_EQ(tree.GetColumnWidth(3), 1);
  // The right-aligned column was number 1 and is now 2, so alignments shift along with titles and
  // widths.
  EXPECT_EQ(tree.GetColumnAlignment(2), CColumnTreeCtrl::kAlignRight);
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  // Qt drops an event filter when the filter object is destroyed, so a counter on the stack may go
  // before the widget does.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  // Returning false passes the event on; returning true would stop the widget from painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Each row on show is repainted after its texts change, at the top of the tree and scrolled to its end, also
// when another change was repainted just before.
TEST_F(ColumnTreeTest, EveryChangedRowOnShowIsRepainted) {
  CColumnTreeItem* machine = Machine(0, 10, MacOf(10));
  for (int i = 0; i < 8; ++i) AddRecord(machine, QString("r%1").arg(i));
  // The root, the group and the machine must all be expanded, or the record rows have no place on
  // screen.
  root->setExpanded(true);
  groups[0]->setExpanded(true);
  machine->setExpanded(true);
  // Room for about six lines: at the top these are the root, the group, the machine and some three
  // records; at the end the last records come before groups 1 and 2.
  tree.resize(300, tree.header()->height() + 6 * tree.visualItemRect(root).height());
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  PaintCounter counter(tree.viewport());
  for (const bool scrolled : {false, true}) {
    if (scrolled) tree.scrollToBottom();
    // Lets repaints left over from showing or scrolling finish, so that they are not counted for
    // the first change.
    QTest::qWait(2 * CColumnTreeCtrl::kRepaintMs);
    int onShow = 0;
    for (int i = 0; i < machine->childCount(); ++i) {
      CColumnTreeItem* row = machine->child(i);
      if (!tree.viewport()->rect().intersects(tree.visualItemRect(row))) continue;
      ++onShow;
      // The count is taken afresh for each row, and the next row changes as soon as a paint
      // arrives. Later changes therefore come shortly after a repaint, when a delayed update could
      // get lost.
      const int before = counter.paints;
      tree.SetItemText(row, 1, QString("changed %1").arg(i));
      EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 1000)) << scrolled << " row " << i;
    }
    // Without this, a pass in which no row was on show would succeed without checking anything.
    EXPECT_GE(onShow, 2) << scrolled;
  }
}

TEST(ColumnTreeWidths, PartPixelsScaleWithTheDigitWidthOfTheFont) {
  QFont font = QApplication::font();
  const QFontMetricsF metrics(font);
  // Averaging over ten digits keeps the fraction of a pixel, which a whole-number width would
  // lose.
  const double digit = metrics.horizontalAdvance("0123456789") / 10.0;
  // Widths are given for digits 6 pixels wide: with digits of 7.5 pixels, 120 becomes 120 * 7.5 /
  // 6 = 150.
  EXPECT_EQ(CColumnTreeCtrl::ScaledWidth(120, font), std::lround(120 * digit / 6));
  // pixelSize() is -1 for a font set in points, so a fixed size stands in where there is nothing
  // to double.
  font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 2 : 24);
  EXPECT_GT(CColumnTreeCtrl::ScaledWidth(120, font), CColumnTreeCtrl::ScaledWidth(120, QApplication::font()));
  EXPECT_EQ(CColumnTreeCtrl::ScaledWidth(0, font), 0);
}

// A right-aligned figure too long for its cell is drawn as the same text left-aligned would be: cut on the
// right, its leading digits kept.
TEST(ColumnTreeWidths, AFigureThatDoesNotFitIsCutOnTheRight) {
  // Draws one cell in a new tree and returns its image. Only alignment and text vary between
  // calls, so two images differ only through them.
  auto cell = [](int alignment, const QString& text) {
    CColumnTreeCtrl tree;
    tree.InsertColumn(0, 117, CColumnTreeCtrl::kAlignLeft, 60);
    tree.InsertColumn(1, 0, alignment, 30);
    tree.SetItemText(tree.InsertItemFromResource(117, -1), 1, text);
    tree.resize(300, 100);
    tree.show();
    // The item's rectangle sets the height and the header section the left and right edges; 1000
    // is simply taller than the row, so it cuts nothing off.
    const QRect rect =
        tree.visualItemRect(tree.topLevelItem(0))
            .intersected(QRect(tree.header()->sectionPosition(1), 0, tree.header()->sectionSize(1), 1000));
    return tree.viewport()->grab(rect).toImage();
  };
  const QString figure = "12536(B/s)";
  EXPECT_EQ(cell(CColumnTreeCtrl::kAlignRight, figure), cell(CColumnTreeCtrl::kAlignLeft, figure));
  EXPECT_EQ(cell(CColumnTreeCtrl::kAlignCenter, figure), cell(CColumnTreeCtrl::kAlignLeft, figure));
  // A figure that fits stays on the right.
  EXPECT_NE(cell(CColumnTreeCtrl::kAlignRight, "1"), cell(CColumnTreeCtrl::kAlignLeft, "1"));
}

TEST(ColumnTreeRebuild, TakesTheGroupsInUseAndOnlyTheMachinesTheMachineTreeShows) {
  CMachineManager store;
  store.CreateDefaultGroups();
  store.GetGroupRule(3)->m_nUsed = 1;
  store.GetGroupRule(99)->m_nUsed = 1;  // group 99 comes only through an explicit add
  struct Machine {
    uint8_t last;
    int group;
    int deleted;
    int retired;
    bool shown;
  };
  // Machines 1 and 2 are shown. Machine 3 is marked deleted, machine 4 retired, and machine 5 is
  // in group 99, which a rebuild leaves out even when it is in use.
  const Machine machines[] = {
      {1, 0, 0, 0, true}, {2, 3, 0, 0, true}, {3, 3, 1, 0, false}, {4, 0, 0, 1, false}, {5, 99, 0, 0, false}};
  for (const Machine& m : machines) {
    auto record = std::make_unique<CMachineItem>(&store);
    record->m_dwIp = Ip(m.last);
    record->SetMac(MacOf(m.last).bytes);
    record->SetMachineName("pc");
    record->SetMarkName("mark");
    record->m_nGroup = m.group;
    record->m_nDeleted = m.deleted;
    record->m_nRetired = m.retired;
    record->m_pGroupRule = store.GetGroupRule(m.group);
    // The store takes ownership here, so all fields are set before the record is moved in.
    store.AddMachine(std::move(record));
  }
  CColumnTreeCtrl tree;
  tree.InsertColumn(0, 117, CColumnTreeCtrl::kAlignLeft, 150);
  CColumnTreeItem* root = tree.RebuildFromStore(store);
  EXPECT_EQ(root->Text(0), QString::fromUtf8("所有机器"));
  // Only groups 0 and 3 appear; the other default groups are not in use.
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(1)->text(0), QString::fromUtf8("默认组3"));
  EXPECT_EQ(tree.FindGroupItem(99), nullptr);
  for (const Machine& m : machines) EXPECT_EQ(tree.FindMachineByIp(Ip(m.last)) != nullptr, m.shown) << int(m.last);
  EXPECT_EQ(tree.FindMachineByIp(Ip(2))->Text(0),
            QString::fromUtf8("192.168.0.2[机器名 pc][标记名 mark][Mac 00:11:22:33:44:02]"));
  EXPECT_TRUE(root->isExpanded());
  EXPECT_TRUE(tree.FindGroupItem(0)->isExpanded());
  // Group 3 holds a machine too but stays closed: a rebuild opens only the root and group 0.
  EXPECT_FALSE(tree.FindGroupItem(3)->isExpanded());

  // A second rebuild replaces everything.
  tree.RebuildFromStore(store);
  EXPECT_EQ(tree.topLevelItemCount(), 1);
  // The root, two groups and two machines make five; rows left from the first rebuild would raise
  // the count.
  EXPECT_EQ(tree.GetItemCount(), 5);
}

}  // namespace
