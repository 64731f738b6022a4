// Input: a stage's object container (the object file and the gimmick data file). The
// manager builds its groups and objects from it, streams with eyes the input's words
// place, answers the water query and walks every record; the two files are also read
// on their own from the same bytes, and the tracks the gimmick data holds are sampled.
// Every object's effect points are played and stopped, every group's attachment point is
// asked and its models are swapped for its alternate type's.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/stage/FlatStageTerrain.h"
#include "game/stage/GimmickData.h"
#include "game/stage/StageEffects.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageObjectManager.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile float g_objectsFuzzSink;

// An effect side that plays every object effect under a handle of its own, any number.
class CFuzzEffects final : public IStageEffects {
public:
    void PlayWeatherEffect(std::uint32_t, std::int32_t) override {}
    void StopWeatherEffect(std::uint32_t, std::int32_t) override {}
    std::int32_t PlayObjectEffect(std::int32_t effect, const Vector4& position, const Vector4& rotation,
                                  std::int32_t owner) override {
        g_objectsFuzzSink = position.x + rotation.y;
        return (effect + owner + m_played++) % 300 - 20;
    }
    void StopObjectEffect(std::int32_t handle) override { g_objectsFuzzSink = static_cast<float>(handle); }

private:
    std::int32_t m_played = 0;
};

float Word(const std::uint8_t* data, std::size_t size, std::uint32_t i) {
    float w = 0.0f;
    if (size >= 4) std::memcpy(&w, data + (i * 4 * 7919) % (size - 3), 4);
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = CStageObjectManager::Create();
    if (!made) std::abort();
    CStageObjectManager& manager = *GetStageObjectManager();
    std::vector<std::uint8_t> bytes(data, data + size);
    if (manager.LoadContainer(bytes.data(), bytes.size(), static_cast<std::int32_t>(size % 160))) {
        const Vector4 eyes[2] = {{Word(data, size, 1), Word(data, size, 2), Word(data, size, 3), 1.0f},
                                 {Word(data, size, 4), 0.0f, Word(data, size, 5), 1.0f}};
        manager.Start();
        manager.Update(Word(data, size, 6));
        manager.StreamPass(eyes, 2);
        float h = 0.0f;
        (void)manager.GetWaterHeight(Word(data, size, 7), Word(data, size, 8), &h);
        float sum = h;
        static CFuzzEffects effects;
        SetStageEffects(&effects);
        for (std::uint32_t g = 0; g < manager.GetGroupCount(); ++g) {
            SStageObjectGroup& group = *manager.GetGroup(g);
            Vector4 point{}, euler{};
            if (AttachToGroup(group, &point, &euler)) sum += point.x + euler.y;
            (void)manager.ApplyDefinitionModels(group, nullptr, true);
            for (std::uint32_t i = 0; i < group.objectCount && group.firstObject != nullptr; ++i) {
                SStageObject& object = group.firstObject[i];
                sum += object.centre.x + static_cast<float>(object.definition[482]) + object.modelIndices[0];
                (void)object.StartEffects((i & 1) != 0);
                if ((i & 2) != 0) object.StopEffects();
            }
        }
        g_objectsFuzzSink = sum;
        manager.Unload();
        SetStageEffects(nullptr);
    }
    CStageObjectData objects;
    (void)objects.Load(bytes.data(), bytes.size());
    for (std::uint32_t i = 0; i < objects.GetModelCount(); ++i) g_objectsFuzzSink = objects.GetModelSummary(i)[5];
    CGimmickData gimmicks;
    (void)gimmicks.Load(bytes.data(), bytes.size());
    Vector4 p{}, r{};
    bool loop = false;
    for (std::uint32_t id = 0; id < 4; ++id) {
        (void)gimmicks.SampleTrack(1 + id % 2, id, Word(data, size, 9 + id), &p, &r, &loop);
        g_objectsFuzzSink = gimmicks.GetFloat(id) + p.x + r.y;
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const datagen::StageTerrainHeights flat = FlatStageTerrain();
    for (std::uint32_t stage : {0u, 52u}) {
        const fixtures::StageObjectFile file = datagen::StageObjectLayout(stage, flat);
        seeds.push_back(fixtures::WriteStageObjectContainer(file, datagen::StageGimmickData(stage)));
        seeds.push_back(fixtures::WriteStageObjectFile(file));
        seeds.push_back(fixtures::WriteGimmickDataFile(datagen::StageGimmickData(stage)));
    }
}
