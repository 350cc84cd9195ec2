// Placeholder until erasure lands.
#include "erase/erase.h"

namespace ostrel::engine {

int EraseBoxRows(const EngineState& /*state*/, BitPlane& /*workImage*/) { return 0; }

}  // namespace ostrel::engine
