// SPDX-License-Identifier: Apache-2.0
// The capture of the standard streams (while a WMF file decodes) and the lock
// that lets other threads print without their text being caught.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "imagekit/imagekit.h"
#include "limits/library_messages.h"

namespace imagekit {
namespace {

TEST(ConsoleCapture, CatchesWhatIsPrintedToBothStreams) {
  detail::ConsoleCapture capture;
  std::fputs("to stdout\n", stdout);
  std::fputs("to stderr\n", stderr);
  const std::string text = capture.Finish();
  EXPECT_NE(text.find("to stdout"), std::string::npos) << text;
  EXPECT_NE(text.find("to stderr"), std::string::npos) << text;
}

// The decoder thread says when it goes for the capture; whether it is already
// waiting or not yet there, the capture cannot begin while the lock is held.
TEST(ConsoleCapture, WaitsWhileAnotherThreadHoldsTheStreams) {
  std::atomic<bool> starting{false}, capturing{false};
  std::string caught;
  auto streams = LockStandardStreams();
  std::thread decoder([&] {
    starting = true;
    detail::ConsoleCapture capture;
    capturing = true;
    caught = capture.Finish();
  });
  while (!starting) std::this_thread::yield();
  EXPECT_FALSE(capturing);  // the capture has not begun: this text is shown
  std::fputs("ostrel: a message of another file\n", stderr);
  std::fflush(stderr);
  streams.unlock();
  decoder.join();
  EXPECT_TRUE(capturing);
  EXPECT_EQ(caught.find("another file"), std::string::npos) << caught;
}

}  // namespace
}  // namespace imagekit
