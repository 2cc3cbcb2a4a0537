// The exports that replace a file the user picks, each over an earlier export on a disk that has no room left:
// the earlier file stays whole, no temporary file is left beside it and the user is told; with room again the
// same export replaces it.
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>

#include "editors/Register.h"
#include "logs/export/PageExportCommands.h"
#include "res/ids/AdminIds.h"
#include "res/ids/SharedIds.h"
#include "tests/console/shell/MainFrameTest.h"
#include "tests/support/FullDisk.h"
#include "tests/support/SaveDialogAnswer.h"

namespace {

using namespace ids;
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

QString WithPath(uint32_t id, const QString& path) { return Str(id).replace(QStringLiteral("%s"), path); }

// The save dialog answered with path, and its question whether the earlier file is to be replaced with Yes.
void SaveOver(DialogAnswerer& answer, const QString& path) {
  AnswerSaveDialog(answer, path);
  answer.OnDialog<QMessageBox>().Then(
      [](QWidget& question) { static_cast<QMessageBox&>(question).button(QMessageBox::Yes)->click(); });
}

class ExportFullDiskTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    // The file dialog keeps its history in the user's settings: in a folder of the test's own, out of the limit's
    // way.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_settings.Path()));
  }

  TempFolder m_settings;
  TempFolder m_target;
};

TEST_F(ExportFullDiskTest, AnExportOnAFullDiskKeepsTheEarlierFileAndSaysSo) {
  StartServer();
  auto frame = LoggedIn(u"admin", u"");
  ASSERT_TRUE(frame);
  RegisterEditorDialogs(*frame);
  QStandardItemModel records(40, 2);
  for (int row = 0; row < records.rowCount(); ++row) {
    records.setItem(row, 0, new QStandardItem(QString::number(row)));
    records.setItem(row, 1, new QStandardItem(QStringLiteral("10.0.0.%1").arg(row)));
  }
  QTableView page;
  page.setModel(&records);

  struct Case {
    const char* name;
    const char* file;
    // Queues the steps that answer the windows the export opens before its box, with the save dialog's.
    std::function<void(DialogAnswerer& answer, const QString& path)> answer;
    std::function<void()> run;
    uint32_t failed;   // the box that tells of the failure
    uint32_t written;  // the box after a write with room to spare; 0: none
    bool named;        // the boxes name the file
  };
  const Case cases[] = {
      {"the machine tree (将IP,MAC导出)", "ipmac.txt", SaveOver,
       [&] { MenuAction(*frame, ID_EXPORT_IP_MAC)->trigger(); }, IDS_FILE_EXPORT_FAILED, 0, false},
      {"the internet accounts", "Account.txt",
       [](DialogAnswerer& answer, const QString& path) {
         answer.OnDialog(IDD_ACCOUNT_MANAGER)
             .SetChecked(IDC_ACCOUNT_SWITCH, true)  // which enables the export
             .Press(IDC_ACCOUNT_EXPORT)
             .Cancel();
         SaveOver(answer, path);
       },
       [&] { MenuAction(*frame, ID_ACCOUNT_MANAGER)->trigger(); }, IDS_FILE_EXPORT_FAILED, 0, false},
      {"a record page as text", "page.txt", SaveOver,
       [&] {
         SavePageAsText(frame.get(), page, {{u"序号:%s\r\n", u"IP:%s\r\n"}, IDS_LOG_TEXT_FILTER, {}, IDS_TEXT_SAVED});
       },
       IDS_EXPORT_WRITE_FAILED, IDS_TEXT_SAVED, true},
      {"a record page as a workbook", "page.xlsx", SaveOver,
       [&] { SavePageAsWorkbook(frame.get(), page, QString::fromStdString(m_target.Path())); }, IDS_EXPORT_WRITE_FAILED,
       IDS_EXCEL_SAVED, true},
  };
  std::string earlier;
  for (int line = 0; line < 150; ++line) earlier += "192.168.1." + std::to_string(line) + " an earlier export\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = m_target / c.file;
    const QString path = QString::fromStdString(target);
    const auto box = [&](uint32_t id) { return c.named ? WithPath(id, path) : Str(id); };
    for (const fs::directory_entry& entry : fs::directory_iterator(m_target.Path())) fs::remove(entry.path());
    std::ofstream(target, std::ios::binary) << earlier;
    {
      DialogAnswerer answer;
      c.answer(answer, path);
      answer.OnBox(box(c.failed)).Ok();
      const FullDisk full;
      c.run();
      EXPECT_TRUE(answer.Done());
    }
    EXPECT_EQ(ReadBytes(target), earlier);
    EXPECT_EQ(Names(m_target.Path()), std::vector<std::string>{c.file});

    // With room on the disk, the export replaces the earlier file.
    DialogAnswerer answer;
    c.answer(answer, path);
    if (c.written != 0) answer.OnBox(box(c.written)).Ok();
    c.run();
    EXPECT_TRUE(answer.Done());
    const std::string written = ReadBytes(target);
    EXPECT_FALSE(written.empty());
    EXPECT_NE(written, earlier);
    EXPECT_EQ(Names(m_target.Path()), std::vector<std::string>{c.file});
  }
}

}  // namespace
