// The step that answers a save-file dialog as a user does: the path typed into the name box, then Save.
#pragma once

#include <QString>

#include <functional>

#include "tests/support/DialogAnswerer.h"

class QFileDialog;

// check sees the dialog first (its filters, the name it proposes).
void AnswerSaveDialog(DialogAnswerer& answer, const QString& path, std::function<void(QFileDialog& dialog)> check = {});
