/*
 * Gives a column sort its three-way comparison: numeric cells are reduced to their leading number,
 * other cells are compared as text.
 */
#include "logs/models/LogPageSort.h"

#include <QString>

int64_t LeadingInteger(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // Gathered unsigned, so too many digits wrap instead of overflowing: "-42 KB" gathers 42, and 0
  // - 42 cast back gives -42.
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i].unicode() - u'0');
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

int CompareLogCells(QStringView a, QStringView b, bool numeric) {
  if (numeric) {
    const int64_t x = LeadingInteger(a);
    const int64_t y = LeadingInteger(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const int order = a.compare(b, Qt::CaseInsensitive);
  return (order > 0) - (order < 0);
}
