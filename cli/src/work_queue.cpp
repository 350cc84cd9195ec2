// SPDX-License-Identifier: Apache-2.0
#include "work_queue.h"

namespace ostrel::cli {

// Workers start at once, and each runs Work() until Join(). With zero workers, pushed tasks never
// run.
WorkQueue::WorkQueue(int workers) {
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

WorkQueue::~WorkQueue() {
  Join();
}

// Setting stopping_ under the lock lets sleeping workers see it, and they still drain every queued
// task first. A second call finds threads_ empty, so the destructor's Join() after an explicit one
// does nothing more.
void WorkQueue::Join() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void WorkQueue::PushBack(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkQueue::PushFront(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_front(std::move(task));
  }
  wake_.notify_one();
}

void WorkQueue::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping, and nothing left
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace ostrel::cli
