// SPDX-License-Identifier: Apache-2.0
#include "interface/session_table.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

namespace ostrel::interface {
namespace {

// Handles are serial numbers cast to pointers, never addresses. A stale or made-up handle only
// misses the map, and since the first serial is 1, no handle is null.
class SessionTable {
 public:
  OSR_Session* Open() {
    try {
      // The record is allocated before the lock is taken. Any exception becomes a null handle.
      auto session = std::make_shared<OSR_Session>();
      std::lock_guard<std::mutex> lock(mutex_);
      const std::uintptr_t serial = ++lastSerial_;
      sessions_.emplace(serial, std::move(session));
      return reinterpret_cast<OSR_Session*>(serial);
    } catch (...) {
      return nullptr;
    }
  }

  // A shared copy is returned so that the caller keeps the record alive even if the session is
  // closed in the meantime.
  std::shared_ptr<OSR_Session> Find(OSR_Session* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == sessions_.end() ? nullptr : it->second;
  }

  void Close(OSR_Session* handle) {
    // A run still holding the session keeps it alive until it returns, and
    // learns that the session ended; the record is released outside the
    // table's lock either way.
    std::shared_ptr<OSR_Session> released;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = sessions_.find(reinterpret_cast<std::uintptr_t>(handle));
      if (it == sessions_.end()) return;
      released = std::move(it->second);
      sessions_.erase(it);
    }
    // `ended` is set under `endMutex`, which is the same lock `RunOnHandle` takes to check it, so
    // a finishing run sees it.
    std::lock_guard<std::mutex> lock(released->endMutex);
    released->ended = true;
  }

 private:
  std::mutex mutex_;
  std::uintptr_t lastSerial_ = 0;
  std::unordered_map<std::uintptr_t, std::shared_ptr<OSR_Session>> sessions_;
};

// A function-local static, built on first use with thread-safe initialisation.
SessionTable& Table() {
  static SessionTable table;
  return table;
}

}  // namespace

OSR_Session* OpenSession() {
  return Table().Open();
}

// A null handle never reaches the table.
std::shared_ptr<OSR_Session> FindSession(OSR_Session* handle) {
  return handle ? Table().Find(handle) : nullptr;
}

void CloseSession(OSR_Session* handle) {
  if (handle) Table().Close(handle);
}

}  // namespace ostrel::interface
