#include "logs/models/LogOpenActions.h"

#include <QFileInfo>
#include <QUrl>

std::optional<QString> WebPageAddress(const QString& text, bool needSlash) {
  QString address = text.trimmed();
  if (address.isEmpty() || !address.contains(u'.') || (needSlash && !address.contains(u'/'))) return std::nullopt;
  if (!address.startsWith(u"http://", Qt::CaseInsensitive) && !address.startsWith(u"https://", Qt::CaseInsensitive))
    address.prepend(u"http://");
  // Kept as it stands when it is a well-formed address already; blanks and other characters an address cannot
  // hold are encoded.
  const QUrl url(address, QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return std::nullopt;
  if (!QUrl(address, QUrl::StrictMode).isValid()) address = QString::fromLatin1(url.toEncoded());
  return address;
}

std::optional<QString> PathInsideFolder(const QString& folder, const QString& relative) {
  const QString root = QFileInfo(folder).canonicalFilePath();
  if (root.isEmpty()) return std::nullopt;
  QString inside = relative;
  inside.replace(u'\\', u'/');
  const QString path = QFileInfo(root + u'/' + inside).canonicalFilePath();
  if (path.isEmpty() || (path != root && !path.startsWith(root.endsWith(u'/') ? root : root + u'/')))
    return std::nullopt;
  return path;
}

std::optional<QString> BackupItemPath(const QString& folder, const QString& itemFolder, const QString& fileName,
                                      bool folderOnly) {
  // Without a file name the path would be the item's folder, or the query folder itself.
  if (fileName.trimmed().isEmpty()) return std::nullopt;
  return PathInsideFolder(folder, folderOnly ? itemFolder : itemFolder + u'/' + fileName);
}

BackupOpen PlanBackupOpen(const QString& path, int32_t service, bool compressed, int32_t pageMode,
                          const QString& title) {
  BackupOpen open;
  open.path = path;
  open.withViewer = true;
  switch (service) {
    case 60:
    case 70:
      open.arguments = {path, QStringLiteral("-mail")};
      break;
    case 20:
      open.arguments = {path, QStringLiteral("-post")};
      break;
    case 10:
      open.arguments = {path, QStringLiteral("-html"), compressed ? QStringLiteral("-gzip") : QStringLiteral("-nozip"),
                        pageMode == 1 ? QStringLiteral("-nomal") : QStringLiteral("-chuck"), title};
      break;
    default:
      open.withViewer = false;
      break;
  }
  return open;
}
