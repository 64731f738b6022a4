/*
 * Triggers three field actions at fixed step numbers (the flight at 1, the cursor at 5, the drop
 * at 7) and measures what becomes of them. Each Step also scans the actors by status kind and
 * compares the numbers alive with those of the step before, which yields the totals that Report
 * logs. The triggers test for equality, so a step number that is skipped loses its action and one
 * that is repeated fires it again.
 */
#include "game/app/StandInFieldActions.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorHandle.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/FieldSpawning.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/ActionWorld.h"
#include "game/data/RewardManager.h"
#include "source/system/LogFile.h"

#include <cmath>

namespace {
constexpr std::int32_t kStandInCursorId = 1092;
constexpr std::uint32_t kStandInCursorStep = 5;
constexpr std::uint32_t kStandInFlightStep = 1;
constexpr std::uint32_t kStandInDropStep = 7;
// The reward slot the stand-in's drop stands for: an item of kind 1, neither money nor
// plain in a combat scene, so it is thrown, settles and rests.
constexpr std::uint32_t kStandInDropSlot = 0;

void DropStandInReward(const Vector4& at) {
    CRewardManager* rewards = CRewardManager::GetInstance();
    CRewardItem* item = rewards != nullptr ? rewards->GetItem(kStandInDropSlot) : nullptr;
    // The slot is taken over only while its kind is above 17; a reward of kind 17 or less is left
    // as it is and nothing is dropped.
    if (item == nullptr || item->kind <= 17) return;
    item->Init();
    item->kind = 1;
    item->id = 1;
    item->dropSlot = static_cast<std::uint16_t>(kStandInDropSlot);
    DropRewardItem(*item, at, 0.0f, -1);
}
} // namespace

void CStandInFieldActions::Step(std::uint32_t step, std::uint32_t playerSlot, const Vector4& cursorTarget) {
    const std::int32_t playerActor = GetActionWorld().GetArmyActorId(playerSlot);
    const CVeskDataBase* player = playerActor >= 0 ? GetActorById(playerActor) : nullptr;
    // Without a player actor the cursor starts on its own target, so its distance begins at about
    // zero.
    const Vector4 from = player != nullptr ? player->GetPositionModule()->GetPosition() : cursorTarget;
    if (step == kStandInCursorStep) {
        SpawnCursorActor(from, {0.0f, 0.0f, 0.0f, 0.0f});
        // Kept from this step on: a different cursorTarget passed later does not move the cursor's
        // goal, though the drop uses the one passed at its own step.
        m_cursorTarget = cursorTarget;
    }
    // Looked up by id every step, so no pointer outlives the actor. While there is no such actor
    // the distance keeps its last value, -1 if there never was one.
    if (CVeskDataBase* cursor = GetActorById(kStandInCursorId)) {
        auto* status = static_cast<CVeskModuleStatusCursor*>(cursor->GetStatusModule());
        status->m_targetPoint = m_cursorTarget;
        status->m_scale = 1.0f;
        const Vector4& at = cursor->GetPositionModule()->GetPosition();
        // Distance on the ground plane, height left out: 30 off in x and 40 off in z gives 50.
        m_cursorDistance = std::hypot(at.x - m_cursorTarget.x, at.z - m_cursorTarget.z);
    }
    if (step == kStandInFlightStep && player != nullptr)
        SpawnCurveCharaChange({from.x, from.y + 200.0f, from.z + 1500.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, playerSlot);
    if (step == kStandInDropStep) DropStandInReward(cursorTarget);
    std::int32_t flights = 0, afterImages = 0, crowds = 0, drops = 0;
    // Tallies start from zero each step and walk the whole id range, since an actor may sit at any
    // id.
    for (std::uint32_t id = 0; id < kActorIdCount; ++id) {
        const CVeskDataBase* actor = GetActorById(static_cast<std::int32_t>(id));
        if (actor == nullptr) continue;
        const std::int32_t kind = actor->GetStatusModule()->GetKind();
        flights += kind == 76 ? 1 : 0;
        afterImages += kind == 34 || kind == 35 ? 1 : 0;
        crowds += kind >= 36 && kind <= 38 ? 1 : 0;
        if (kind == 77 || kind == 79 || kind == 80) {
            ++drops;
            const CVeskModulePositionBase* p = actor->GetPositionModule();
            const float ground = p->GetGroundHeight();
            // Ground below zero counts as zero: a drop at height 120 is 20 up over ground at 100,
            // but 120 up over ground at -50. With several drops alive the highest id's value
            // stays.
            m_dropLift = p->GetPosition().y - (ground > 0.0f ? ground : 0.0f);
        }
    }
    // Only a net rise counts: going from 1 to 3 alive adds 2, while one drop leaving as another
    // appears within the same step adds nothing.
    if (drops > m_dropsAlive) m_dropsSeen += drops - m_dropsAlive;
    m_dropsAlive = drops;
    if (flights > m_flightsAlive) m_flightsSeen += flights - m_flightsAlive;
    // A fall in the number alive is taken as that many flights ended, whatever removed them.
    if (flights < m_flightsAlive) m_flightsArrived += m_flightsAlive - flights;
    m_flightsAlive = flights;
    // These two keep the largest number alive at one step, not a running total.
    if (afterImages > m_afterImagesMost) m_afterImagesMost = afterImages;
    if (crowds > m_crowdsMost) m_crowdsMost = crowds;
}

void CStandInFieldActions::Report() const {
    LogPrintf(GetLog(),
              "Field Actions : cursor %.0f from its point, %d flights flown, %d ended, %d after-images, %d crowd actors at "
              "most, %d drops (the last %.0f above the ground)\n",
              static_cast<double>(m_cursorDistance), m_flightsSeen, m_flightsArrived, m_afterImagesMost, m_crowdsMost,
              m_dropsSeen, static_cast<double>(m_dropLift));
}
