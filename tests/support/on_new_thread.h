/* SPDX-License-Identifier: Apache-2.0 */
// Runs a test body on a thread of its own, for state that belongs to a thread
// (its caches start empty there and are freed when it ends).
#pragma once

#include <thread>

namespace ostrel::testing {

template <typename Body>
void OnNewThread(Body body) {
  std::thread thread(body);
  thread.join();
}

}  // namespace ostrel::testing
