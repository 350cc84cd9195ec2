#include "interruption.h"

#include <signal.h>

#include <csignal>

namespace ostrel::cli {
namespace {

// Set from the signal handler, read by the batch: the only state a handler
// may touch.
volatile std::sig_atomic_t receivedSignal = 0;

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
  return receivedSignal;
}

std::string InterruptName() {
  switch (receivedSignal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case 0:
      return {};
  }
  return "signal " + std::to_string(static_cast<int>(receivedSignal));
}

}  // namespace ostrel::cli
