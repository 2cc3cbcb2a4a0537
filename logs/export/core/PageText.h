// The text export of a list page: for each row in the order shown, each column's format filled with the row's
// text in that column, in the ANSI code page, without a byte-order mark.
#pragma once

#include <span>
#include <string>
#include <string_view>

class QAbstractItemModel;

// formats[c] is column c's format, with one "%s"; columns without a format are left out.
std::string PageText(const QAbstractItemModel& page, std::span<const std::u16string_view> formats);
