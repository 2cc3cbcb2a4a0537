// The status text of both links: the event link's failure stays ahead of the command link's later statuses
// until the event link registers again.
#include <gtest/gtest.h>

#include <QString>

#include <vector>

#include "link/LinkStatusText.h"

namespace {

// Two texts are kept apart: the latest command status and the latest event failure. With both set,
// the failure comes first, then "; " and the status, whichever was reported first.
TEST(LinkStatusTextTest, AnEventLinkFailureStaysUntilItRegistersAgain) {
  enum class From { kCommand, kEventFailure, kEventRegistered };
  struct Report {
    From from;
    // Stays empty for a registration, which brings no text of its own.
    const char* text = "";
  };
  struct Case {
    const char* name;
    std::vector<Report> reports;
    const char* text;
  };
  // In the last case "working" is reported once, before the registration, and is still shown
  // behind the second "refused": a registration removes the failure and leaves the command status
  // as it was.
  const Case cases[] = {
      {"command statuses replace one another", {{From::kCommand, "connected"}, {From::kCommand, "working"}}, "working"},
      {"a failure alone", {{From::kEventFailure, "refused"}}, "refused"},
      {"a later command status adds to the failure",
       {{From::kEventFailure, "refused"}, {From::kCommand, "working"}},
       "refused; working"},
      {"a failure after the command status goes ahead of it",
       {{From::kCommand, "working"}, {From::kEventFailure, "refused"}, {From::kCommand, "working"}},
       "refused; working"},
      {"the latest failure is kept",
       {{From::kEventFailure, "refused"}, {From::kEventFailure, "lost"}, {From::kCommand, "working"}},
       "lost; working"},
      {"a registration clears it",
       {{From::kEventFailure, "refused"},
        {From::kCommand, "checking"},
        {From::kEventRegistered},
        {From::kCommand, "working"}},
       "working"},
      {"refused again after the registration",
       {{From::kEventFailure, "refused"},
        {From::kCommand, "working"},
        {From::kEventRegistered},
        {From::kEventFailure, "refused"}},
       "refused; working"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each case, since a failure left from the case before would stay in front
    // of the new texts.
    CLinkStatusText status;
    for (const Report& report : c.reports) {
      switch (report.from) {
        case From::kCommand:
          status.SetCommandStatus(report.text);
          break;
        case From::kEventFailure:
          status.SetEventFailure(report.text);
          break;
        case From::kEventRegistered:
          status.ClearEventFailure();
          break;
      }
    }
    // Only the text after the last report is compared, so a case that needs a state in between has
    // to end there.
    EXPECT_EQ(status.Text(), c.text);
  }
}

// The return value tells a caller whether the registration ended a failure or was an ordinary one.
TEST(LinkStatusTextTest, ARegistrationSaysWhetherItClearedAFailure) {
  CLinkStatusText status;
  status.SetCommandStatus("working");
  // A command status alone does not count as something cleared.
  EXPECT_FALSE(status.ClearEventFailure());
  status.SetEventFailure("refused");
  EXPECT_TRUE(status.ClearEventFailure());
  // The first clear used the failure up, so a repeated registration reports nothing new.
  EXPECT_FALSE(status.ClearEventFailure());
  EXPECT_EQ(status.Text(), "working");
}

}  // namespace
