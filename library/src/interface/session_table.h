/* SPDX-License-Identifier: Apache-2.0 */
// The sessions handed out by OSR_Init, known by their handles.
//
// A handle is a serial number, never a pointer, like a movable-memory block's:
// serials are handed out once and never reused, so a handle that was never
// handed out, or whose session has ended, misses the table and touches
// nothing. The table is process-wide, as the handles it answers for are.
#pragma once

#include <memory>

#include "interface/session.h"

namespace ostrel::interface {

// A new empty session and its handle; null when memory cannot be had.
OSR_Session* OpenSession();

// The session of `handle`, kept alive for as long as the caller holds it;
// null for a null, unknown or ended handle.
std::shared_ptr<OSR_Session> FindSession(OSR_Session* handle);

// Ends the session of `handle`; an unknown or ended handle is left alone.
void CloseSession(OSR_Session* handle);

}  // namespace ostrel::interface
