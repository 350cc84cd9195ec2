/* SPDX-License-Identifier: Apache-2.0 */
// The states of the keyboard's lock keys, for the status bar's indicators.
#pragma once

namespace demo {

struct LockKeyStates {
  bool capsLock = false;
  bool numLock = false;
  bool scrollLock = false;
};

// Read from the X server's keyboard indicators when the program runs on X11;
// all off on any other platform, where the toolkit does not report them.
LockKeyStates ReadLockKeyStates();

}  // namespace demo
