/* SPDX-License-Identifier: Apache-2.0 */
// Shows the wait cursor for the lifetime of the object.
#pragma once

#include <QGuiApplication>

namespace demo {

class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace demo
