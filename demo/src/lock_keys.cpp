// SPDX-License-Identifier: Apache-2.0
#include "lock_keys.h"

#include <QGuiApplication>

#ifdef OSTREL_DEMO_X11
// After the Qt headers: X11's headers define macros that clash with Qt's names.
#include <X11/XKBlib.h>
#endif

namespace demo {

#ifdef OSTREL_DEMO_X11
namespace {

bool IndicatorOn(Display* display, const char* name) {
  const Atom atom = XInternAtom(display, name, True);
  if (atom == 0) return false;  // the server knows no indicator of that name
  int lit = 0;
  if (!XkbGetNamedIndicator(display, atom, nullptr, &lit, nullptr, nullptr)) return false;
  return lit != 0;
}

}  // namespace
#endif

LockKeyStates ReadLockKeyStates() {
  LockKeyStates states;
#ifdef OSTREL_DEMO_X11
  const auto* x11 =
      qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->display() == nullptr) return states;
  Display* display = x11->display();
  states.capsLock = IndicatorOn(display, "Caps Lock");
  states.numLock = IndicatorOn(display, "Num Lock");
  states.scrollLock = IndicatorOn(display, "Scroll Lock");
#endif
  return states;
}

}  // namespace demo
