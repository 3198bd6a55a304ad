// The GUI thread woken by a descriptor that another reader drains: once for
// each time it becomes readable, never again while it is not yet read, and
// watching again once it has been.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include "forms/qt/DisplayWake.h"

namespace {

class DisplayWake : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends_), 0); }
  void TearDown() override {
    close(ends_[0]);
    close(ends_[1]);
  }

  // Runs the loop through `turns` waits (each made short by a zero timer).
  static void Turn(int turns) {
    QEventLoop loop;
    QTimer turn;
    int left = turns;
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
      if (--left <= 0) loop.quit();
    });
    turn.start(0);
    loop.exec();
  }

  void Send() { ASSERT_EQ(write(ends_[1], "k", 1), 1); }
  // What the other reader does: takes what came.
  void Drain() {
    char byte;
    while (read(ends_[0], &byte, 1) == 1) {}
  }

  int ends_[2] = {-1, -1};
};

TEST_F(DisplayWake, WakesOnceForEachArrivalAndNotWhileItWaitsToBeRead) {
  forms::ReadableWake wake(ends_[0], nullptr);
  Turn(20);
  EXPECT_EQ(wake.Wakes(), 0);  // nothing came

  Send();
  Turn(50);
  EXPECT_EQ(wake.Wakes(), 1);  // not one for each turn while unread

  Drain();
  Turn(5);
  Send();
  Turn(50);
  EXPECT_EQ(wake.Wakes(), 2);  // watching again once it was read

  // Read before the loop came round to it: no wake at all.
  Drain();
  Turn(5);
  Send();
  Drain();
  Turn(20);
  EXPECT_EQ(wake.Wakes(), 2);
}

}  // namespace
