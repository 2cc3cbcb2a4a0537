// Test main of the tests over sockets, timers and queued calls: one QCoreApplication for the whole program.
#include <QCoreApplication>

#include <gmock/gmock.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
