#include "console/live/core/LiveViewTraits.h"

#include "res/ids/LiveIds.h"
#include "res/ids/SharedIds.h"

namespace {

using T = BodyText;
using namespace ids;

// The layouts, named after the columns between the addresses and the protocol.
// The service, then two of the record's own texts: web, chat behaviour and games.
constexpr LiveRowLayout kServiceAndTwoColumns{3, 6, 7, 8, 9, 10, 11};
// The service, then three: chat content and file transfer.
constexpr LiveRowLayout kServiceAndThreeColumns{3, 7, 8, 9, 10, 11, 12};
// No service, five columns of the mail's sender, receivers and subject: mail.
constexpr LiveRowLayout kFiveMailColumns{-1, 8, 9, 10, 11, 12, 13};

}  // namespace

const LiveViewTraits& LiveViewTraits::Web() {
  static const LiveViewTraits traits{
      kRecordWeb,
      IDS_WEB_LOG_CAPTION,
      {{IDS_ALL_MACHINES, 150},
       {IDS_COL_SRC_IP, 80},
       {IDS_COL_DST_IP, 1},
       {IDS_COL_SERVICE, 80},
       {IDS_COL_CONTENT, 200},
       {IDS_COL_URL, 150},
       {IDS_COL_PROTOCOL, 1},
       {IDS_COL_ACTION, 80},
       {IDS_COL_DST_PORT, 40},
       {IDS_COL_SRC_PORT, 40},
       {IDS_COL_SRC_MAC, 1},
       {IDS_COL_DST_MAC, 1},
       {IDS_COL_REMARK, 100}},
      kServiceAndTwoColumns,
      {{4, T::Content, {T::Refer}}, {5, T::Refer}, {12, T::Remark, {T::Host, T::Address}}},
      5};
  return traits;
}

const LiveViewTraits& LiveViewTraits::Chat() {
  static const LiveViewTraits traits{kRecordChat,
                                     IDS_CHAT_LOG_CAPTION,
                                     {{IDS_ALL_MACHINES, 150},
                                      {IDS_COL_SRC_IP, 100},
                                      {IDS_COL_DST_IP, 80},
                                      {IDS_COL_SERVICE, 30},
                                      {IDS_COL_SENDER, 60},
                                      {IDS_COL_RECEIVER, 60},
                                      {IDS_COL_CHAT_CONTENT, 100},
                                      {IDS_COL_PROTOCOL, 30},
                                      {IDS_COL_ACTION, 40},
                                      {IDS_COL_DST_PORT, 40},
                                      {IDS_COL_SRC_PORT, 40},
                                      {IDS_COL_SRC_MAC, 40},
                                      {IDS_COL_DST_MAC, 40},
                                      {IDS_COL_REMARK, 200}},
                                     kServiceAndThreeColumns,
                                     {{4, T::From}, {5, T::To}, {6, T::Message}, {13, T::Remark}},
                                     -1,
                                     true};
  return traits;
}

const LiveViewTraits& LiveViewTraits::QQ() {
  static const LiveViewTraits traits{kRecordQQ,
                                     IDS_QQ_LOG_CAPTION,
                                     {{IDS_ALL_MACHINES, 150},
                                      {IDS_COL_SRC_IP, 100},
                                      {IDS_COL_DST_IP, 80},
                                      {IDS_COL_SERVICE, 30},
                                      {IDS_COL_NUMBER, 60},
                                      {IDS_COL_OPERATION, 30},
                                      {IDS_COL_PROTOCOL, 30},
                                      {IDS_COL_ACTION, 40},
                                      {IDS_COL_DST_PORT, 40},
                                      {IDS_COL_SRC_PORT, 40},
                                      {IDS_COL_SRC_MAC, 40},
                                      {IDS_COL_DST_MAC, 40},
                                      {IDS_COL_REMARK, 200}},
                                     kServiceAndTwoColumns,
                                     {{4, T::From}, {5, T::Remark}, {12, T::Remark}}};
  return traits;
}

const LiveViewTraits& LiveViewTraits::Game() {
  static const LiveViewTraits traits{kRecordGame,
                                     IDS_GAME_LOG_CAPTION,
                                     {{IDS_ALL_MACHINES, 150},
                                      {IDS_COL_SRC_IP, 100},
                                      {IDS_COL_DST_IP, 80},
                                      {IDS_COL_SERVICE, 100},
                                      {IDS_COL_GAME_NAME, 100},
                                      {IDS_COL_GAME_TYPE, 100},
                                      {IDS_COL_PROTOCOL, 30},
                                      {IDS_COL_ACTION, 40},
                                      {IDS_COL_DST_PORT, 40},
                                      {IDS_COL_SRC_PORT, 40},
                                      {IDS_COL_SRC_MAC, 40},
                                      {IDS_COL_DST_MAC, 40},
                                      {IDS_COL_REMARK, 80}},
                                     kServiceAndTwoColumns,
                                     {{4, T::GameName}, {5, T::GameType}, {12, T::Remark}}};
  return traits;
}

const LiveViewTraits& LiveViewTraits::UpDown() {
  static const LiveViewTraits traits{kRecordFile,
                                     IDS_UPDOWN_CAPTION,
                                     {{IDS_ALL_MACHINES, 150},
                                      {IDS_COL_SRC_IP, 100},
                                      {IDS_COL_DST_IP, 80},
                                      {IDS_COL_SERVICE, 80},
                                      {IDS_COL_FILE_NAME, 100},
                                      {IDS_COL_FILE_SIZE, 100},
                                      {IDS_COL_TRANSFER_TYPE, 100},
                                      {IDS_COL_PROTOCOL, 30},
                                      {IDS_COL_ACTION, 40},
                                      {IDS_COL_DST_PORT, 40},
                                      {IDS_COL_SRC_PORT, 40},
                                      {IDS_COL_SRC_MAC, 40},
                                      {IDS_COL_DST_MAC, 40},
                                      {IDS_COL_REMARK, 80}},
                                     kServiceAndThreeColumns,
                                     {{4, T::FileName}, {5, T::FileSize}, {6, T::FileType}, {13, T::Remark}}};
  return traits;
}

const LiveViewTraits& LiveViewTraits::Mail() {
  static const LiveViewTraits traits{
      kRecordMail,
      IDS_MAIL_LOG_CAPTION,
      {{IDS_ALL_MACHINES, 150},
       {IDS_COL_SRC_IP, 100},
       {IDS_COL_DST_IP, 80},
       {IDS_COL_MAIL_FROM, 150},
       {IDS_COL_MAIL_TO, 150},
       {IDS_COL_MAIL_CC, 50},
       {IDS_COL_MAIL_BCC, 50},
       {IDS_COL_MAIL_SUBJECT, 150},
       {IDS_COL_PROTOCOL, 40},
       {IDS_COL_ACTION, 40},
       {IDS_COL_DST_PORT, 40},
       {IDS_COL_SRC_PORT, 40},
       {IDS_COL_SRC_MAC, 80},
       {IDS_COL_DST_MAC, 80},
       {IDS_COL_REMARK, 50}},
      kFiveMailColumns,
      {{3, T::From}, {4, T::To}, {5, T::Cc}, {6, T::Bcc}, {7, T::Subject}, {14, T::Remark}}};
  return traits;
}
