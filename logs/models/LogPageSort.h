// How a viewer sorts the page it shows by a column: the serial, port and size columns as signed numbers read from
// the start of their text, every other column as text with case ignored.
#pragma once

#include <QStringView>

#include <cstdint>

// The leading decimal number of text as the C library reads it (blanks, a sign, digits); 0 when there is none.
int64_t LeadingInteger(QStringView text);
// < 0, 0 or > 0 as a sorts before, with or after b.
int CompareLogCells(QStringView a, QStringView b, bool numeric);
