// SPDX-License-Identifier: Apache-2.0
#include "engine/engine_params.h"

namespace ostrel::engine {
namespace {

// The four erase-selection codes are single bits (1, 2, 8, 16), so each code is also its own mask
// into eraseSelection.
bool IsEraseSelectionCode(std::int32_t code) {
  return code == kEraseSolidLine || code == kEraseBrokenLine || code == kEraseShortPiece ||
         code == kEraseLineGroup;
}

// Stores `value` when it is at least `least`.
int StoreAtLeast(std::int32_t& field, std::int32_t value, std::int32_t least) {
  // A refused value leaves the field as it was: setting kGroupingGap to 1 returns kParamRefused
  // and keeps the old gap.
  if (value < least) return kParamRefused;
  field = value;
  return kParamOk;
}

}  // namespace

// valueSize is ignored, so *value must point at one int32.
int GetEngineParam(const EngineParams& params, std::int32_t code, std::int32_t /*valueSize*/,
                   std::int32_t* value) {
  // With eraseSelection 31 and code kEraseBrokenLine, 31 & 2 is 2, so 1 is written.
  if (IsEraseSelectionCode(code)) {
    *value = (params.eraseSelection & code) != 0 ? 1 : 0;
    return kParamOk;
  }
  switch (code) {
    case kGroupingGap:
      *value = params.groupingGap;
      return kParamOk;
    case kTouchLength:
      *value = params.touchLength;
      return kParamOk;
    case kMinLineLength:
      *value = params.minLineLength;
      return kParamOk;
    case kDensityThreshold:
      *value = params.densityThreshold;
      return kParamOk;
    case kMaxRunHeight:
      *value = params.maxRunHeight;
      return kParamOk;
    case kRecordShortPieces:
      *value = params.recordShortPieces;
      return kParamOk;
    // An unknown code writes nothing to *value.
    default:
      return kParamUnknownCode;
  }
}

int SetEngineParam(EngineParams& params, std::int32_t code, std::int32_t /*valueSize*/,
                   const std::int32_t* value) {
  const std::int32_t v = *value;
  if (IsEraseSelectionCode(code)) {
    // Every erase code is at most 16, so the byte cast keeps its bit; any non-zero value sets the
    // bit and zero clears it.
    const auto bit = static_cast<std::uint8_t>(code);
    params.eraseSelection = static_cast<std::uint8_t>(v != 0 ? params.eraseSelection | bit
                                                             : params.eraseSelection & ~bit);
    return kParamOk;
  }
  switch (code) {
    case kGroupingGap:
      return StoreAtLeast(params.groupingGap, v, 2);
    case kTouchLength:
      return StoreAtLeast(params.touchLength, v, 2);
    case kMinLineLength:
      return StoreAtLeast(params.minLineLength, v, 2);
    case kDensityThreshold:
      // Both ends are checked here, since one WorkImage byte holds at most 8 ink pixels.
      if (v < 1 || v > 8) return kParamRefused;
      params.densityThreshold = v;
      return kParamOk;
    case kMaxRunHeight:
      // Out-of-range values are not refused outright: too large clamps to 15,
      // too small falls back to the default 6 (not to the lower limit 2).
      if (v > 15) {
        params.maxRunHeight = 15;
        return kParamRefused;
      }
      if (v < 2) {
        params.maxRunHeight = kDefaultEngineParams.maxRunHeight;
        return kParamRefused;
      }
      params.maxRunHeight = v;
      return kParamOk;
    case kRecordShortPieces:
      // Any non-negative value is stored as given, not reduced to 0 or 1.
      return StoreAtLeast(params.recordShortPieces, v, 0);
    // An unknown code leaves every field unchanged.
    default:
      return kParamUnknownCode;
  }
}

}  // namespace ostrel::engine
