// The areas of this suite hold their start positions, whose class the camera layer builds and
// the type-id factory makes for the scene.

#include "camera/XAreaPositions.h"

namespace {

const bool kAreaPositionsMaker = (XRuntimeType::RegisterEmbedded<XAreaPositions>(), true);

}  // namespace
