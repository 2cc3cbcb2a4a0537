// The numbering of requests as they are sent and of replies as they arrive, against which the edits are told
// apart from the replies built before the server had them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Rule.h"
#include "link/LocalEdits.h"
#include "link/MessageTypes.h"
#include "link/RequestComposer.h"

namespace {

constexpr int32_t kGroup = 3;

class LocalEditsTest : public testing::Test {
 protected:
  uint64_t Send(uint32_t type) {
    std::string packet;
    composer.ComposeCommand(type, 0, packet);
    return edits.Sent(packet);
  }
  // A group's switch mask, composed and sent.
  uint64_t SendEdit() { return edits.Sent(ComposeEdit()); }
  std::string ComposeEdit() {
    std::string packet;
    composer.ComposeSimpleRule(0, CRule::kGroup, kGroup, 5, packet);
    return packet;
  }
  bool Predates(uint64_t reply) const { return edits.Predates(reply, EditedPart::kSwitchMask, kGroup); }

  CRequestComposer composer;
  CLocalEdits& edits = composer.Edits();
};

TEST_F(LocalEditsTest, AnswersTakeTheNumberOfTheirRequestInOrderAndOtherRepliesTheLastSent) {
  struct Step {
    const char* what;
    uint32_t send;   // a request sent, or 0
    uint32_t reply;  // else a reply that arrives
    uint64_t number;
  };
  const Step steps[] = {
      {"login", MSG_LOGIN, 0, 1},
      {"its answer", 0, MSG_LOGIN_OK, 1},
      {"online list", MSG_GET_ONLINE_LIST, 0, 2},
      {"group list", MSG_GET_GROUP_LIST, 0, 3},
      {"a part of the online list", 0, MSG_ONLINE_UPDATE, 2},
      {"the online list's last packet", 0, MSG_ONLINE_LIST, 2},
      {"an edit, which has no answer", MSG_SET_SIMPLE_RULE, 0, 4},
      {"the group list, sent before the edit", 0, MSG_GROUP_LIST, 3},
      {"an echo of an edit answers nothing", 0, MSG_GROUP_ADDED, 4},
      {"an error answers nothing", 0, MSG_ERROR_20, 4},
      {"online list", MSG_GET_ONLINE_LIST, 0, 5},
      {"group list", MSG_GET_GROUP_LIST, 0, 6},
      {"the group list: the online list was read before it, unanswered", 0, MSG_GROUP_LIST, 6},
      {"an online list nobody waits for any more", 0, MSG_ONLINE_LIST, 6},
      {"two libraries", MSG_GET_LIBRARY, 0, 7},
      {"", MSG_GET_LIBRARY, 0, 8},
      {"either last reply ends an answer", 0, MSG_LIBRARY_FAILED, 7},
      {"", 0, MSG_LIBRARY, 8},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const uint64_t number = step.send == MSG_SET_SIMPLE_RULE ? SendEdit()
                            : step.send != 0                 ? Send(step.send)
                                                             : edits.Arrive(step.reply);
    EXPECT_EQ(number, step.number);
  }
  // A new connection answers nothing that was sent on the old one.
  Send(MSG_GET_GROUP_LIST);
  edits.Reconnected();
  EXPECT_EQ(Send(MSG_LOGIN), 10u);
  EXPECT_EQ(edits.Arrive(MSG_GROUP_LIST), 10u);
  EXPECT_EQ(edits.Arrive(MSG_LOGIN_OK), 10u);
}

TEST_F(LocalEditsTest, AnEditIsNewerThanWhatWasSentBeforeItLeftNotBeforeItWasComposed) {
  const uint64_t poll = Send(MSG_GET_GROUP_LIST);
  const std::string edit = ComposeEdit();
  EXPECT_TRUE(Predates(edits.Arrive(0))) << "composed, not sent yet: newer than every reply";
  // A request composed after the edit but sent before it is read before it.
  const uint64_t between = Send(MSG_GET_GROUP_LIST);
  EXPECT_EQ(edits.Sent(edit), between + 1);
  EXPECT_TRUE(Predates(poll));
  EXPECT_TRUE(Predates(between));
  EXPECT_FALSE(Predates(between + 1));
  EXPECT_FALSE(edits.Predates(poll, EditedPart::kSwitchMask, kGroup + 1));
  EXPECT_FALSE(edits.Predates(poll, EditedPart::kBackupMask, kGroup));
}

TEST_F(LocalEditsTest, AnEditStaysUnansweredUntilARequestSentAfterItIsAnswered) {
  EXPECT_FALSE(edits.HasUnansweredEdit());
  Send(MSG_GET_GROUP_LIST);
  SendEdit();
  EXPECT_TRUE(edits.HasUnansweredEdit());
  edits.Arrive(MSG_GROUP_LIST);  // sent before the edit
  EXPECT_TRUE(edits.HasUnansweredEdit());
  Send(MSG_GET_ONLINE_LIST);
  edits.Arrive(MSG_ONLINE_UPDATE);
  EXPECT_FALSE(edits.HasUnansweredEdit());
  // Requests that only read leave nothing unanswered.
  Send(MSG_GET_GROUP_LIST);
  EXPECT_FALSE(edits.HasUnansweredEdit());
}

}  // namespace
