#pragma once
// The stand-in stage's occluder file: a wall across the field's centre with a smaller
// quad behind it, which the occluder build finds hidden.
#include "tools/fixtures/CofWriter.h"

namespace datagen {

class EntrySink;

fixtures::CofFile StandInOccluders();
bool WriteStageOccluders(EntrySink& sink);

} // namespace datagen
