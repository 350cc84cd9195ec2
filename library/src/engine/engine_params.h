/* SPDX-License-Identifier: Apache-2.0 */
// EngineParams: the engine's tuning values, addressed by ParamCode.
//
// The defaults below are constant. Every removal run keeps its own copy (held
// by its EngineState); line and box detection run on DetectionParams() of it,
// erasure on the stored values.
#pragma once

#include <cstdint>

namespace ostrel::engine {

enum ParamCode : std::int32_t {
  kEraseSolidLine = 1,       // erase-selection bit of SolidLine
  kEraseBrokenLine = 2,      // erase-selection bit of BrokenLine
  kEraseShortPiece = 8,      // erase-selection bit of ShortPiece
  kEraseLineGroup = 16,      // erase-selection bit of LineGroup
  kGroupingGap = 256,        // map columns
  kTouchLength = 512,        // whole bytes
  kMinLineLength = 1024,     // map columns
  kDensityThreshold = 2048,  // ink pixels per WorkImage byte
  kMaxRunHeight = 4096,      // rows
  kRecordShortPieces = 8192  // non-zero: short pieces are recorded
};

struct EngineParams {
  std::uint8_t eraseSelection = 31;
  std::int32_t groupingGap = 20;
  std::int32_t touchLength = 3;
  std::int32_t minLineLength = 8;
  std::int32_t densityThreshold = 8;
  std::int32_t maxRunHeight = 6;
  std::int32_t recordShortPieces = 1;

  bool operator==(const EngineParams&) const = default;
};

inline constexpr EngineParams kDefaultEngineParams{};

// Fixed values without a ParamCode.
inline constexpr std::int32_t kTracingMinLineLength = 3;  // map columns, during detection
inline constexpr std::int32_t kTracingMaxRunHeight = 15;  // rows, during detection
inline constexpr std::int32_t kMinPairDistance = 20;      // rows between paired lines, least
inline constexpr std::int32_t kMaxPairDistance = 200;     // rows between paired lines, most

// The values in force during line and box detection: `stored` with tracing's
// shorter minimum line length and taller maximum run height.
constexpr EngineParams DetectionParams(const EngineParams& stored = kDefaultEngineParams) {
  EngineParams detection = stored;
  detection.minLineLength = kTracingMinLineLength;
  detection.maxRunHeight = kTracingMaxRunHeight;
  return detection;
}

// Result codes of the two operations.
inline constexpr int kParamOk = 0;
inline constexpr int kParamUnknownCode = -1;
inline constexpr int kParamRefused = -2;

// Writes the value of `code` to *value and returns 0; -1 for an unknown code
// (value untouched). The erase-selection codes give 1 or 0 for their bit.
// `valueSize` is the size of *value in bytes; callers pass 4, it is not examined.
int GetEngineParam(const EngineParams& params, std::int32_t code, std::int32_t valueSize,
                   std::int32_t* value);

// Validates and stores *value for `code`: 0 stored, -2 refused (for code 4096:
// clamped and stored), -1 unknown code (nothing stored).
int SetEngineParam(EngineParams& params, std::int32_t code, std::int32_t valueSize,
                   const std::int32_t* value);

}  // namespace ostrel::engine
