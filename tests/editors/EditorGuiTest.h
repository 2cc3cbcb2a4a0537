// What the editors' window tests share: a store, a logged-in command link over a fake transport and a console
// context on them, the boxes shown (a question answered as told, Yes unless told; a dialog answerer made later
// takes the boxes it expects), and
// the requests sent since the last look.
#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "common/MachineManager.h"
#include "common/TextHelpers.h"
#include "console/controls/ControlId.h"
#include "console/controls/MessageBox.h"
#include "console/controls/Str.h"
#include "tests/support/LinkCapture.h"
#include "tests/support/TestContext.h"

class EditorGuiTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kUserId = 7;

  void SetUp() override {
    CPurViewManager& rights = *manager.GetPurView();
    rights.m_nOPGid = -1;
    rights.m_bSetRule = 1;
    rights.m_nUserId = kUserId;
    capture.link.Composer().SetSessionUserId(kUserId);
    SetMessageBoxResponder([this](const BoxRequest& request) {
      boxes.push_back(request.text);
      return request.buttons == BoxButtons::Ok ? QMessageBox::Ok : answer;
    });
  }
  void TearDown() override { SetMessageBoxResponder({}); }

  static uint32_t Ip(const std::string& dotted) { return *ParseIp(dotted); }
  // A machine of group with the MAC 00:11:22:33:44:<macEnd>.
  CMachineItem* AddMachine(uint32_t ip, int32_t group, uint8_t macEnd) {
    auto record = std::make_unique<CMachineItem>(&manager);
    record->m_dwIp = ip;
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, macEnd};
    record->SetMac(mac);
    record->m_nGroup = group;
    record->m_pGlobalRule = manager.GetGlobalRule();
    record->m_pGroupRule = manager.GetGroupRule(group);
    return manager.AddMachine(std::move(record));
  }
  static void Click(const QWidget& dialog, int id) {
    QAbstractButton* button = FindById<QAbstractButton>(&dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  static QStringList Lines(const QListWidget& list) {
    QStringList lines;
    for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
    return lines;
  }
  static void Select(QListWidget& list, const QString& line) {
    const QList<QListWidgetItem*> found = list.findItems(line, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << line.toStdString();
    list.setCurrentItem(found[0]);
  }
  // The boxes shown since the last look.
  std::vector<QString> Boxes() { return std::exchange(boxes, {}); }
  static std::vector<QString> Box(uint32_t id) { return {Str(id)}; }
  // The requests sent since the last look.
  std::vector<DecodedPacket> Sent() { return sent(capture.net.Last()); }
  void DropLink() { capture.link.SetState(CServerLink::kConnected); }

  CMachineManager manager;
  LinkCapture capture;
  TestContext context{manager, capture.link};
  std::vector<QString> boxes;
  QMessageBox::StandardButton answer = QMessageBox::Yes;  // to every question
  SentSince sent;
};
