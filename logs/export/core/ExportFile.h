// Writing an export's file: the whole file under a temporary name beside it, renamed over the target only once
// every byte is written and synced, so that a failed export leaves an older file as it was.
#pragma once

#include <QString>

#include <string_view>

// False when the file cannot be written completely; no temporary file remains then.
bool SaveExportFile(const QString& path, std::string_view bytes);
