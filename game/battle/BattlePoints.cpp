/*
 * Hands out a small fixed set of battle points by index: a caller looks for a free entry, fills
 * it, and later releases it by the same index. The search reserves nothing; an entry counts as
 * taken only once Register sets its state, so two searches with no registration between them
 * return the same index. The free functions at the end forward to the current battle's table.
 */
#include "game/battle/BattlePoints.h"

#include "game/battle/Battle.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"

void CBattlePointTable::Reset() {
    for (std::uint32_t i = 0; i < kCount; ++i) Release(static_cast<std::int32_t>(i));
    // Reseeding makes the same order of timed registrations draw the same lengths after each
    // reset.
    m_random = kSeed;
}

std::int32_t CBattlePointTable::FindFree() const {
    for (std::uint32_t i = 0; i < kCount; ++i)
        if (m_points[i].state == 0) return static_cast<std::int32_t>(i);
    return -1;
}

bool CBattlePointTable::Register(std::int32_t entry, std::int32_t value, const Vector4& position, float heading) {
    // Also turns away the -1 that FindFree gives for a full table; 0 to 7 pass.
    if (entry < 0 || entry >= static_cast<std::int32_t>(kCount)) return false;
    SBattlePoint& point = m_points[entry];
    point.state = 1;
    point.value = value;
    point.position = {position.x, position.y, position.z, 1.0f};
    point.heading = heading;
    // A taken entry may be overwritten, so its old timer must not run on under an untimed value.
    point.timer.Stop();
    if (value == kTimedValue) {
        float length = 0.0f;
        {
            const CRandomSequenceScope own(&m_random);
            length = RandomFloatRange(kTimerShortest, kTimerLongest);
        }
        (void)point.timer.Start(length);
    }
    // The effect that marks a point of value 0 is the battle effects' to name; until they
    // do, the point is published unmarked.
    LogPrintf(GetLog(), "Battle : attack point %d registered (value %d) at (%.0f, %.0f, %.0f), heading %.2f\n", entry, value,
              static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z),
              static_cast<double>(heading));
    return true;
}

void CBattlePointTable::Release(std::int32_t entry) {
    if (entry < 0 || entry >= static_cast<std::int32_t>(kCount)) return;
    SBattlePoint& point = m_points[entry];
    if (point.state == 0) return;
    // Position and heading keep their old contents, so readers must check the state first.
    point.state = 0;
    point.value = -1;
    point.timer.Stop();
    LogPrintf(GetLog(), "Battle : attack point %d released\n", entry);
}

void CBattlePointTable::Update(float seconds) {
    // A timer running out does not free its point here; the entry stays taken until Release.
    for (SBattlePoint& point : m_points) point.timer.Advance(seconds);
}

std::uint32_t CBattlePointTable::CountTaken() const {
    std::uint32_t n = 0;
    for (const SBattlePoint& point : m_points) n += point.state != 0 ? 1u : 0u;
    return n;
}

std::int32_t FindFreeBattlePoint() {
    const CBattle* battle = CBattle::GetInstance();
    // -1 can mean either no battle or a full table.
    return battle != nullptr ? battle->GetBattlePoints().FindFree() : -1;
}

bool RegisterBattlePoint(std::int32_t entry, std::int32_t value, const Vector4& position, float heading) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr && battle->GetBattlePoints().Register(entry, value, position, heading);
}

void ReleaseBattlePoint(std::int32_t entry) {
    if (CBattle* battle = CBattle::GetInstance()) battle->GetBattlePoints().Release(entry);
}
