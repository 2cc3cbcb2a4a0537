#include "logs/transfer/core/TransferCommand.h"

#include <cstdio>

#include "common/AnsiCodec.h"

std::vector<std::u16string> TransferArguments(const TransferRequest& request) {
  auto token = [](std::u16string_view key, std::u16string_view value) {
    return std::u16string(key) + u":" + std::u16string(value);
  };
  return {token(u"IP", request.server),
          token(u"PORT", FromUtf8(std::to_string(request.port))),
          token(u"SDATE", FromUtf8(request.startDay)),
          token(u"EDATE", FromUtf8(request.endDay)),
          token(u"PATH", request.folder),
          u"TYPE:LOG",
          token(u"SUBTYPE", request.subtype),
          token(u"USER", request.user),
          token(u"PW", request.password)};
}

std::string DayText(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}
