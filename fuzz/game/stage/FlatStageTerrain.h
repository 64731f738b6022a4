#pragma once
// The ground the stage-object targets lay their seeds on: one flat cell over the whole
// field, so the generated layouts of the battle field and the camp stand where their
// parsers expect them without reading a terrain from the archive.
#include "tools/datagen/StageTerrains.h"

inline datagen::StageTerrainHeights FlatStageTerrain() {
    datagen::StageTerrainHeights flat;
    flat.side = 1;
    flat.cell = 64000.0f;
    flat.heights.assign(4, 0.0f);
    return flat;
}
