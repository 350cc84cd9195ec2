// Placeholder until line detection lands: resets the state and finds nothing.
#include "engine/pipeline.h"
#include "lines/lines.h"

namespace ostrel::engine {

int BuildLineEvidence(EngineState& state, const BitPlane& /*workImage*/) {
  ResetEngineState(state);
  return 0;
}

}  // namespace ostrel::engine
