// The stage-map record reader over arbitrary bytes: a record either takes both tables
// whole (a tile count of at most 50, a picture whose sizes and scales are positive and
// finite, a finite rotation) or stays exactly as it was.
#include "fuzz/FuzzTarget.h"

#include "game/ui/hud/StageMapRecords.h"
#include "tools/fixtures/StageMapWriter.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SStageMapRecord record;
    record.mapNumber = 7;
    record.d[2] = 1.5f;
    if (!ReadStageMapTables(record, data, size)) {
        if (record.mapNumber != 7 || record.d[2] != 1.5f || record.tileCount != 0 || record.rows[0].sprite.w != 0)
            std::abort();
        return 0;
    }
    if (record.tileCount > SStageMapRecord::kTiles) std::abort();
    for (int i : {6, 7, 8, 9})
        if (!std::isfinite(record.d[i]) || !(record.d[i] > 0.0f)) std::abort();
    if (!std::isfinite(record.rotation)) std::abort();
    if (record.rows[0].sprite.w == 0 || record.rows[0].sprite.sheetWidth == 0) std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::StageMapSource field = fixtures::MakeStageMapSource(58.0f, 60.0f, 160, 120, 10.0f, 30.0f, 256, 256);
    fixtures::StageMapPiece tile;
    tile.x = tile.y = 20;
    tile.w = tile.h = 30;
    tile.sheetWidth = tile.sheetHeight = 256;
    field.rows.push_back(tile);
    field.rows.push_back(tile);
    field.tileCount = 2;
    seeds.push_back(fixtures::BuildStageMapContainer(field));
    fixtures::StageMapSource quarter = fixtures::MakeStageMapSource(27.0f, 0.0f, 135, 135, 5.0f, -200.0f, 256, 256);
    quarter.tileCount = 60;
    seeds.push_back(fixtures::BuildStageMapContainer(quarter));
}
