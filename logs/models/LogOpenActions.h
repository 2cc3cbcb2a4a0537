// What the viewers' open commands open, decided without windows. A page address taken from monitored traffic
// opens only as an http or https address; a backed-up item's path, named by its record, must lie inside the
// query folder; the backed-up item viewer gets the path and its options as separate arguments.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The address to open for a page text: trimmed, "http://" in front unless it begins with "http://" or
// "https://" (any case; the rest keeps its case), characters an address cannot hold encoded. None when the text
// is empty, lacks a ".", or (needSlash) a "/", or does not then make an http or https address with a host.
std::optional<QString> WebPageAddress(const QString& text, bool needSlash);

// folder + "/" + relative ('\' read as '/'), canonical; none when it does not exist or lies outside folder.
std::optional<QString> PathInsideFolder(const QString& folder, const QString& relative);

// The backed-up item a row names: folder + "/" + itemFolder + "/" + fileName inside folder, or (folderOnly) the
// folder that holds it. None when the row names no file, or the path is missing or leaves folder.
std::optional<QString> BackupItemPath(const QString& folder, const QString& itemFolder, const QString& fileName,
                                      bool folderOnly);

// How a backed-up item opens.
struct BackupOpen {
  bool withViewer = false;  // the backed-up item viewer with arguments; else the desktop's opener with path
  QString path;
  QStringList arguments;
};
// By service code: web mail 60 and 70 "-mail", forum posts 20 "-post", web pages 10 "-html", "-gzip" or
// "-nozip", "-nomal" (page mode 1) or "-chuck" and the title; any other service opens with the desktop.
BackupOpen PlanBackupOpen(const QString& path, int32_t service, bool compressed, int32_t pageMode,
                          const QString& title);
