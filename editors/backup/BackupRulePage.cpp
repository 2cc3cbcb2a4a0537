#include "editors/backup/BackupRulePage.h"

#include "editors/backup/core/BackupRuleBits.h"

CBackupRulePage::CBackupRulePage(QWidget* parent) : CMaskPage(BackupRuleLayout(), parent) {}

void BackupRuleToDialog(QWidget* dialog, int64_t mask) { MaskToDialog(dialog, BackupRuleLayout(), mask); }

void BackupRuleFromDialog(const QWidget* dialog, int64_t& mask) { MaskFromDialog(dialog, BackupRuleLayout(), mask); }

uint64_t ReadBackupRuleBoxes(const QWidget* dialog) { return ReadMaskBoxes(dialog, BackupRuleLayout()); }
