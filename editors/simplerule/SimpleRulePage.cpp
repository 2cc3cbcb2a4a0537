/*
 * Binds the general mask-page functions to SimpleRuleLayout(), so building, showing and reading
 * the page share one table and agree on each box's bit.
 */
#include "editors/simplerule/SimpleRulePage.h"

#include "editors/simplerule/core/SimpleRuleBits.h"

CSimpleRulePage::CSimpleRulePage(QWidget* parent) : CMaskPage(SimpleRuleLayout(), parent) {}

void SimpleRuleToDialog(QWidget* dialog, int64_t mask) { MaskToDialog(dialog, SimpleRuleLayout(), mask); }

uint64_t ReadSimpleRuleBoxes(const QWidget* dialog) { return ReadMaskBoxes(dialog, SimpleRuleLayout()); }

void SimpleRuleFromDialog(const QWidget* dialog, int64_t& mask) { MaskFromDialog(dialog, SimpleRuleLayout(), mask); }
