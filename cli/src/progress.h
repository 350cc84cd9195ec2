/* SPDX-License-Identifier: Apache-2.0 */
// The progress line on standard error (files and pages done, pages per
// second, time left), drawn only when standard error is a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace ostrel::cli {

class Progress {
 public:
  Progress(bool enabled, std::size_t fileCount);

  void PageDone() { ++pagesDone_; }
  void FileDone() { ++filesDone_; }
  // Redraws the line (from the main thread, a few times a second).
  void Draw();
  // Prints a message on its own line, keeping the progress line below it.
  void Message(const std::string& text);
  // Draws the final state and ends the line.
  void Finish();

 private:
  std::string Line() const;

  bool enabled_;
  std::size_t fileCount_;
  std::atomic<std::size_t> pagesDone_{0};
  std::atomic<std::size_t> filesDone_{0};
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  bool drawn_ = false;
};

}  // namespace ostrel::cli
