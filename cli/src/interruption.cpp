// SPDX-License-Identifier: Apache-2.0
#include "interruption.h"

#include <signal.h>

#include <atomic>
#include <csignal>
#include <string>

namespace ostrel::cli {
namespace {

// Set from the signal handler, read by the batch's threads: a lock-free
// atomic, which a handler may write and other threads read without a race.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
  receivedSignal = signal;
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND;  // a second signal ends the process
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() {
  return receivedSignal.load();
}

std::string InterruptName() {
  const int number = receivedSignal.load();
  switch (number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case 0:
      return {};
  }
  return "signal " + std::to_string(number);
}

}  // namespace ostrel::cli
