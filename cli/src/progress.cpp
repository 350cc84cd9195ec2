// SPDX-License-Identifier: Apache-2.0
#include "progress.h"

#include <cstdio>

#include "imagekit/imagekit.h"

namespace ostrel::cli {
namespace {

// Rounds to the nearest whole second and prints minutes, without an upper bound, then two-digit
// seconds: 125.6 s gives total 126, which prints as "2:06".
std::string Clock(double seconds) {
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

}  // namespace

Progress::Progress(bool enabled, std::size_t fileCount)
    : enabled_(enabled), fileCount_(fileCount), start_(std::chrono::steady_clock::now()) {}

std::string Progress::Line() const {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::size_t files = filesDone_, pages = pagesDone_;
  // The rate is pages per second over the whole run, not a recent window. It is 0 until some time
  // has passed.
  const double rate = elapsed > 0 ? pages / elapsed : 0;
  std::string left = "--:--";
  // Time left assumes each remaining file takes the mean time of the files done so far. For
  // example, 3 of 10 files after 30 s gives 10 s × 7, shown as "1:10". Before the first file is
  // done it stays "--:--".
  if (files > 0) left = Clock(elapsed / files * static_cast<double>(fileCount_ - files));
  char text[160];
  std::snprintf(text, sizeof text, "%zu/%zu files, %zu pages, %.1f pages/s, %s left", files,
                fileCount_, pages, rate, left.c_str());
  return text;
}

void Progress::Draw() {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const auto streams = imagekit::LockStandardStreams();
  // "\r\033[K" returns to the start of the line and clears it, so a shorter new line leaves no
  // stale characters behind.
  std::fprintf(stderr, "\r\033[K%s", Line().c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::Message(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto streams = imagekit::LockStandardStreams();
  // The progress line is cleared and redrawn only if one was drawn before. When disabled, drawn_
  // stays false, so the message is printed alone.
  if (drawn_) std::fputs("\r\033[K", stderr);
  std::fprintf(stderr, "%s\n", text.c_str());
  if (drawn_) std::fputs(Line().c_str(), stderr);
  std::fflush(stderr);
}

void Progress::Finish() {
  if (!enabled_) return;
  // Draw takes and releases mutex_ itself before the lock below is taken. std::mutex is not
  // recursive, so locking first and then calling Draw would deadlock.
  Draw();
  std::lock_guard<std::mutex> lock(mutex_);
  const auto streams = imagekit::LockStandardStreams();
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

}  // namespace ostrel::cli
