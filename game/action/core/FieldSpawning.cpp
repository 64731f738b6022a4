/*
 * Turns calls from game code into spawn requests for the actor manager. The ruler stone and the
 * curve objects share one queueing helper, the cursor is created directly under a fixed id, and
 * drop items can go either way. DropRewardItem works out how a reward is thrown and calls
 * SpawnDropItem once or once per piece. Requests that fail their range checks produce no actor.
 */
#include "game/action/core/FieldSpawning.h"

#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/RewardManager.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr std::int32_t kFieldCursorId = 1092;
constexpr float kFieldTwoPi = 6.2831855f;

// Null while no action system exists; callers take that as nothing to do.
CVeskActorManager* FieldActors() {
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr ? &system->m_actors : nullptr;
}

// One plain request into spawn list 0; an exhausted ring spawns nothing.
void QueuePlain(S_VESK_SPAWN_REQUEST& request, std::int32_t kind, const Vector4& position, const Vector4& rotation) {
    CVeskActorManager* actors = FieldActors();
    if (actors == nullptr) return;
    request.kind = kind;
    request.id = actors->AllocateActorId(kind);
    // Only ids 0 to 1250 go on to the queue.
    if (request.id < 0 || request.id > 1250) return;
    request.position = position;
    request.rotation = rotation;
    actors->QueueSpawnRequest(request, 0);
}

void TakeOnePiece(const CRewardItem& item) {
    CRewardManager* manager = CRewardManager::GetInstance();
    // The item's drop slot finds the entry held by the manager, and that entry, not the passed
    // item, loses one piece. No manager or no entry means nothing is consumed.
    CRewardItem* held = manager != nullptr ? manager->GetItem(item.dropSlot) : nullptr;
    if (held != nullptr) ConsumeRewardItem(*held, 1);
}

// 4 x (a / step) / (b / step); 0 when b or the step is 0.
float ThrowSpeed(std::uint32_t wordA, std::uint32_t wordB) {
    const float step = static_cast<float>(GetBaseFrameStep());
    const float b = FieldCommonWord(wordB);
    // Guards both divisions below, since either value can be zero.
    if (step == 0.0f || b == 0.0f) return 0.0f;
    // The step cancels apart from rounding: words 60 and 30 with step 2 give 4 x 30 / 15 = 8, as
    // would 4 x 60 / 30.
    return 4.0f * (FieldCommonWord(wordA) / step) / (b / step);
}

} // namespace

void SpawnRulerStone(std::int32_t value, const Vector4& position, const Vector4& rotation) {
    // Checked before the cast, so the value fits the signed byte.
    if (value < 0 || value > 31) return;
    S_VESK_SPAWN_REQUEST request;
    request.kind74Value = static_cast<std::int8_t>(value);
    QueuePlain(request, 74, position, rotation);
}

void SpawnCurveIO(const Vector4& position, const Vector4& rotation, std::uint32_t armySlot) {
    // The slot is unsigned, so a negative argument arrives as a huge number and stops here too.
    // Checking before the 16-bit cast matters: 65536 would otherwise wrap to slot 0.
    if (armySlot > 535) return;
    S_VESK_SPAWN_REQUEST request;
    request.armySlot = static_cast<std::uint16_t>(armySlot);
    QueuePlain(request, 75, position, rotation);
}

void SpawnCurveCharaChange(const Vector4& position, const Vector4& rotation, std::uint32_t armySlot) {
    if (armySlot > 535) return;
    S_VESK_SPAWN_REQUEST request;
    request.armySlot = static_cast<std::uint16_t>(armySlot);
    QueuePlain(request, 76, position, rotation);
}

void SpawnCursorActor(const Vector4& position, const Vector4& rotation) {
    CVeskActorManager* actors = FieldActors();
    // The fixed id makes the cursor unique: an actor already holding it blocks a second one.
    if (actors == nullptr || actors->GetActor(kFieldCursorId) != nullptr) return;
    S_VESK_SPAWN_REQUEST request;
    InitSpawnRequest(&request, 78, kFieldCursorId);
    request.position = position;
    request.rotation = rotation;
    actors->CreateFromSpawnRequest(request);
}

void SpawnDropItem(const CRewardItem& item, const Vector4& position, float yaw, float angle, float angleValueA,
                   float angleValueB, std::int32_t objectValueA, bool immediate) {
    CVeskActorManager* actors = FieldActors();
    if (actors == nullptr) return;
    // Emptiness is tested first, so an empty item gets kind 80 even when its forced flag is set.
    const std::int32_t kind = IsRewardItemEmpty(item) ? 80 : (item.forcedFlag != 0 ? 79 : 77);
    S_VESK_SPAWN_REQUEST request;
    request.kind = kind;
    request.id = actors->AllocateActorId(kind);
    // Drops accept only the 140 ids from 1063 to 1202, a narrower range than QueuePlain takes.
    if (request.id < 1063 || request.id > 1202) {
        TakeOnePiece(item);
        return;
    }
    request.position = position;
    request.rotation = {0.0f, yaw, 0.0f, 0.0f};
    request.angle = angle;
    request.angleValueA = angleValueA;
    request.angleValueB = angleValueB;
    request.objectValueA = objectValueA;
    request.objectValueB = static_cast<std::int16_t>(item.dropSlot);
    if (immediate) {
        actors->CreateFromSpawnRequest(request);
        return;
    }
    // A full list gave the id back; the piece is taken as for an exhausted ring.
    if (!actors->QueueSpawnRequest(request, 0)) TakeOnePiece(item);
}

void DropRewardItem(const CRewardItem& item, const Vector4& position, float yaw, std::int32_t objectValueA) {
    // The look (read unsigned, so -1 is none) chooses the drop's model; money has no item id.
    if (static_cast<std::uint16_t>(item.dropLook) > 99) return;
    const bool empty = IsRewardItemEmpty(item);
    const bool plain = IsRewardItemPlainKind(item);
    // Each case reads its own pair of common words, and the empty case wins over the plain one.
    const float g = empty ? ThrowSpeed(241, 242) : (plain ? ThrowSpeed(251, 252) : ThrowSpeed(236, 237));
    if (empty) {
        const std::int32_t pieces = GetRewardItemPieceCount(item);
        const float spread = FieldCommonWord(243) / 100.0f;
        // A count of zero or less throws nothing.
        for (std::int32_t i = 0; i < pieces; ++i) {
            const float r1 = static_cast<float>(RandomInt(100));
            const float r2 = static_cast<float>(RandomInt(100));
            const float r3 = static_cast<float>(RandomInt(100));
            // A draw of 25 turns into a quarter circle, about 1.57 radians. The first draw scales
            // the speed: with r1 50, g 8 and a spread word of 50, the value is 50 x 8 x 0.5 / 100
            // = 2.
            SpawnDropItem(item, position, r3 * kFieldTwoPi / 100.0f, r2 * kFieldTwoPi / 100.0f, r1 * g * spread / 100.0f,
                          g, objectValueA, false);
        }
        return;
    }
    // Plain items keep both zeros; only the branch below changes them.
    float angle = 0.0f;
    float angleValueA = 0.0f;
    if (!plain) {
        const CVeskDataBase* player = GetActorById(static_cast<std::int32_t>(GetPlayerUnitId(0)));
        // Without a player actor the throw is measured from the origin.
        const Vector4 p = player != nullptr ? player->GetPositionModule()->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
        // The angle points from the player to the drop and is 0 along +z: a drop 3 units along +x
        // gives atan2(3, 0), a quarter turn.
        angle = std::atan2(position.x - p.x, position.z - p.z);
        angleValueA = FieldCommonWord(250) / 100.0f;
    }
    SpawnDropItem(item, position, yaw, angle, angleValueA, g, objectValueA, false);
}

bool SpawnActorOfKind(std::int32_t /*kind*/, const Vector4& /*position*/, const Vector4& /*rotation*/, std::uint32_t /*flags*/,
                      std::int32_t /*extra*/) {
    return false;
}
