// Whether the console runs on the server's machine: the loopback block and this machine's own addresses are the
// server's machine, any other address is not.
#include "console/session/ServerMachine.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkInterface>

TEST(ServerMachine, LoopbackAndOwnAddressesAreThisMachine) {
  for (const char16_t* address : {u"127.0.0.1", u"127.8.9.10"}) EXPECT_TRUE(IsOwnMachineAddress(address));
  for (const QHostAddress& own : QNetworkInterface::allAddresses()) {
    if (own.protocol() != QAbstractSocket::IPv4Protocol) continue;
    EXPECT_TRUE(IsOwnMachineAddress(own.toString().toStdU16String())) << own.toString().toStdString();
  }
  // TEST-NET-1, which no interface here carries.
  for (const char16_t* other : {u"192.0.2.77", u"", u"server", u"256.1.1.1"}) EXPECT_FALSE(IsOwnMachineAddress(other));
}
