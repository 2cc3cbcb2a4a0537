// Writing an export's file: the whole file under a temporary name beside it, renamed over the target only once
// every byte is written, so that a failed export leaves an older file as it was.
#pragma once

#include <QString>

#include <string_view>

class QIODevice;

// False when the file cannot be written completely.
bool SaveExportFile(const QString& path, std::string_view bytes);
// The same with the bytes of source, read to its end.
bool SaveExportFile(const QString& path, QIODevice& source);
