#pragma once
// The side-by-side timer now lives with every benchmark's: bench/SideBySide.h.
#include "bench/SideBySide.h"

namespace collisionbench {
using benchside::TimeSideBySide;
} // namespace collisionbench
