#include "tools/datagen/StageOccluders.h"

#include "game/stage/StageFiles.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"

namespace datagen {

fixtures::CofFile StandInOccluders() {
    // The units stand at (32000, 0, 32000) and (32100, 0, 32000); the wall rises 1000
    // units further along z, the small quad 1000 behind it.
    const float wall[4][3] = {{31000, 1500, 33000}, {31000, 0, 33000}, {33000, 0, 33000}, {33000, 1500, 33000}};
    const float hidden[4][3] = {{31800, 500, 34000}, {31800, 0, 34000}, {32200, 0, 34000}, {32200, 500, 34000}};
    fixtures::CofFile file;
    file.quads.push_back(fixtures::MakeCofQuad(wall[0], wall[1], wall[2], wall[3]));
    file.quads.push_back(fixtures::MakeCofQuad(hidden[0], hidden[1], hidden[2], hidden[3]));
    return file;
}

bool WriteStageOccluders(EntrySink& sink) {
    return sink.PutRaw(Writer::StageOccluders, kStandInOccluderFileId, fixtures::WriteCof(StandInOccluders()));
}

} // namespace datagen
