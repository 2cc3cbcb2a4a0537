/*
 * Parses the address, then tries loopback and the interface list; text that does not parse counts
 * as not local.
 */
#include "console/session/ServerMachine.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include "common/AnsiCodec.h"
#include "common/TextHelpers.h"

bool IsOwnMachineAddress(std::u16string_view dotted) {
  const std::optional<uint32_t> address = ParseIp(ToAnsi(dotted));
  if (!address) return false;
  const QHostAddress host(QString::fromStdString(IpToString(*address)));
  if (host.isLoopback()) return true;
  // Asked anew on each call, so address changes are noticed.
  const QList<QHostAddress> own = QNetworkInterface::allAddresses();
  return own.contains(host);
}
