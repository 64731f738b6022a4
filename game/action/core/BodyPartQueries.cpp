/*
 * Answers an actor's damage percent and level for a body part from its personal record, falling
 * back to 100 and 0 when the record, the part or its entry is missing.
 */
#include "game/action/core/AttachPoints.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/PersonalData.h"

#include <algorithm>

namespace {

constexpr std::int32_t kBodyPartNone = 255;

std::int32_t BodyPartCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(2, word) : 0;
}

} // namespace

std::int32_t GetBodyPartDamagePercent(std::int32_t actorId, std::int32_t part) {
    const CPersonalData* data = GetUnitPersonalRecord(actorId);
    if (data == nullptr || part == kBodyPartNone) return 100;
    if (TestActorActionAttr(actorId, 52)) {
        // While attribute 52 tests true the part asked for no longer matters: the common word is a
        // floor, so 100 with entries of 80 and 120 gives 120.
        std::int32_t best = BodyPartCommonWord(43);
        for (std::uint32_t i = 0; i < data->bodyParts.count; ++i) {
            best = std::max(best, data->bodyParts.entries[i].damagePercent);
        }
        return best;
    }
    const SPersonalBodyPart* entry = data->bodyParts.At(part);
    return entry != nullptr ? entry->damagePercent : 100;
}

std::int32_t GetBodyPartLevel(std::int32_t actorId, std::int32_t part) {
    const CPersonalData* data = GetUnitPersonalRecord(actorId);
    if (data == nullptr || part == kBodyPartNone) return 0;
    // Unlike the percent, the common word alone decides here and no entry is read.
    if (TestActorActionAttr(actorId, 52)) return BodyPartCommonWord(44);
    const SPersonalBodyPart* entry = data->bodyParts.At(part);
    return entry != nullptr ? entry->level : 0;
}
