/* SPDX-License-Identifier: Apache-2.0 */
// A small pool of worker threads taking tasks from a shared queue. Tasks
// pushed to the front run before older ones, so that the pages of a file
// that is already loaded are done before the next file is read.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrel::cli {

class WorkQueue {
 public:
  explicit WorkQueue(int workers);
  ~WorkQueue();  // Join()s
  // Finishes every queued task, then joins the workers. A pool whose tasks
  // push to another pool is joined before that one is destroyed, so that no
  // worker touches it afterwards.
  void Join();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void PushBack(std::function<void()> task);
  void PushFront(std::function<void()> task);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ostrel::cli
