/* SPDX-License-Identifier: Apache-2.0 */
// Every allocation of a removal run asks the run's AllocationGuard first.
// In normal runs it always agrees; tests set it to refuse the n-th request so
// that each stage's out-of-memory path can be exercised on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

namespace ostrel::engine {

class AllocationGuard {
 public:
  AllocationGuard() = default;
  // Refuses the request with this 1-based number, and every one after it when
  // `refuseAllLater` is set. A number of 0 or less never refuses.
  explicit AllocationGuard(std::int64_t refuseAt, bool refuseAllLater = false)
      : refuseAt_(refuseAt), refuseAllLater_(refuseAllLater) {}

  // Counts one allocation request; false when it is to be refused.
  bool Allow() {
    ++requests_;
    if (refuseAt_ <= 0) return true;
    return refuseAllLater_ ? requests_ < refuseAt_ : requests_ != refuseAt_;
  }

  std::int64_t requests() const { return requests_; }

 private:
  std::int64_t refuseAt_ = 0;
  bool refuseAllLater_ = false;
  std::int64_t requests_ = 0;
};

// Asks the guard, then builds a new vector with `make` and swaps it into
// `out`. False, with `out` left as it was, when the guard refuses or the
// memory cannot be had.
template <typename T, typename Make>
bool TryReplace(std::vector<T>& out, AllocationGuard& guard, Make make) {
  if (!guard.Allow()) return false;
  try {
    std::vector<T> fresh = make();
    out.swap(fresh);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Replaces `out` by `count` zero-filled elements.
template <typename T>
bool TryAllocateZeroed(std::vector<T>& out, std::size_t count, AllocationGuard& guard) {
  return TryReplace(out, guard, [count] { return std::vector<T>(count); });
}

// Replaces `out` by a copy of `source`.
template <typename T>
bool TryCopy(std::vector<T>& out, const std::vector<T>& source, AllocationGuard& guard) {
  return TryReplace(out, guard, [&source] { return std::vector<T>(source); });
}

// Replaces `out` by an empty vector with room for `count` elements, for a
// buffer that is filled by appending: its memory is not written until used.
template <typename T>
bool TryReserve(std::vector<T>& out, std::size_t count, AllocationGuard& guard) {
  return TryReplace(out, guard, [count] {
    std::vector<T> fresh;
    fresh.reserve(count);
    return fresh;
  });
}

// Replaces `out` by a copy of the `count` elements at `first`, without
// zero-filling them first.
template <typename T>
bool TryCopyElements(std::vector<T>& out, const T* first, std::size_t count,
                     AllocationGuard& guard) {
  return TryReplace(out, guard, [first, count] { return std::vector<T>(first, first + count); });
}

// The byte buffers of a run, its planes and bitmaps, are taken from this
// thread's cache of recently released buffers when one fits
// (engine/buffer_cache.h), and filled in the same way: zero-filled or copied.
// These overloads are chosen over the templates above for every byte vector.
bool TryAllocateZeroed(std::vector<std::uint8_t>& out, std::size_t count, AllocationGuard& guard);
bool TryCopy(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& source,
             AllocationGuard& guard);
bool TryCopyElements(std::vector<std::uint8_t>& out, const std::uint8_t* first, std::size_t count,
                     AllocationGuard& guard);

}  // namespace ostrel::engine
