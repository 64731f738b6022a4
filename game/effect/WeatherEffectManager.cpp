/*
 * Keeps a record for each player and weather kind, with effect ids and pointers to the handle
 * cells of the instances made for them. Start fills the record and creates the instances at the
 * player's unit, Update carries them along with it, and Stop ends them and empties the record. The
 * cells are not owned here, so ForgetInstance has to run when an instance goes. For pooled ids
 * nothing is created or moved.
 */
#include "game/effect/WeatherEffectManager.h"

#include "engine/math/MathMatrix.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/BattleEnv.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"
#include "source/system/Random.h"

namespace Effect {

namespace {

Vector4 PlayerUnitPosition(std::int32_t player) {
    return GetActorPosition(static_cast<std::int32_t>(GetPlayerUnitId(static_cast<std::uint32_t>(player))));
}

// Bit 2 of the battle environment's flag byte: the second player's view is up.
bool SecondPlayerFollows() {
    // No battle environment counts as no second player, so only player 0 is followed then.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && (env->GetFlagByte() & 4u) != 0;
}

// The translation sits in the fourth row and the rest stays identity, so the effects take the
// unit's position but not its facing.
Matrix44 PlacementAt(const Vector4& position) {
    Matrix44 m;
    Matrix44Identity(&m);
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    return m;
}

} // namespace

void CWeatherEffectManager::SetPlayerQueries(PlayerPositionQuery position, SecondPlayerQuery secondFollows) {
    // Stored as given, null included: the fallback is chosen at each use, so either query can be
    // replaced without the other.
    m_position = position;
    m_secondFollows = secondFollows;
}

bool CWeatherEffectManager::ResetRecords() {
    // Only forgets: the instances are not stopped here, as they are in Stop.
    for (auto& player : m_records)
        for (SWeatherEffectRecord& r : player) r.Clear();
    return true;
}

bool CWeatherEffectManager::IsPooled(std::uint32_t id) const {
    const CActionEffectManager* actions = m_system != nullptr ? m_system->GetActionManager() : nullptr;
    // With no system or action manager attached, every id reads as not pooled.
    return actions != nullptr && actions->IsPooledEffect(static_cast<std::int32_t>(id));
}

CNormalEffectObject* CWeatherEffectManager::InstanceOf(const EffectHandle* handle) const {
    return m_system != nullptr && IsHandleAlive(handle) ? m_system->InstanceOf(handle) : nullptr;
}

void CWeatherEffectManager::Start(std::int32_t kind, std::int32_t player) {
    // Kind 0 is refused here though Stop accepts it. The limits also keep both indexes inside
    // m_records.
    if (kind <= 0 || kind >= static_cast<std::int32_t>(kKinds) || player < 0 || player >= static_cast<std::int32_t>(kPlayers))
        return;
    SWeatherEffectRecord& r = m_records[player][kind];
    // Started again while on: the instances playing now would be left with nobody to
    // move or stop them, so they play out first.
    if (r.active != 0)
        for (std::uint32_t e = 0; e < SWeatherEffectRecord::kEntries; ++e)
            if (r.managed[e] != 0) {
                StopWeatherInstance(r.instances[e]);
                r.instances[e] = nullptr;
                r.managed[e] = 0;
            }
    r.active = 1;
    ++m_counts.started;
    if (kind == 1 || kind == 2) {
        // Kind 1 gets 2470 and 2471, kind 2 gets 2472 and 2473. The third entry keeps 0xFFFFFFFF,
        // which IsWeatherId rejects, as do all three entries of the other kinds.
        r.effectIds[0] = kind == 1 ? 2470u : 2472u;
        r.effectIds[1] = r.effectIds[0] + 1;
    }
    for (std::uint32_t e = 0; e < SWeatherEffectRecord::kEntries; ++e) {
        if (!IsWeatherId(r.effectIds[e])) continue;
        // A pooled entry stays unmanaged, so it gets no instance and Stop passes it over.
        if (!IsPooled(r.effectIds[e])) r.managed[e] = 1;
        // If creation fails the cell is null while managed stays 1; Update does not try again,
        // only another Start does.
        if (r.managed[e] != 0) r.instances[e] = CreateAtPlayer(r.effectIds[e], player);
    }
}

void CWeatherEffectManager::Stop(std::int32_t kind, std::int32_t player) {
    if (kind < 0 || kind >= static_cast<std::int32_t>(kKinds) || player < 0 || player >= static_cast<std::int32_t>(kPlayers))
        return;
    SWeatherEffectRecord& r = m_records[player][kind];
    // Stopping a kind that is off is harmless and not counted, though its record is still cleared.
    if (r.active != 0) ++m_counts.stopped;
    for (std::uint32_t e = 0; e < SWeatherEffectRecord::kEntries; ++e)
        if (IsWeatherId(r.effectIds[e]) && r.managed[e] != 0 && IsHandleAlive(r.instances[e]))
            StopWeatherInstance(r.instances[e]);
    // Has to follow the loop, because clearing drops the ids and cells needed to stop the
    // instances.
    r.Clear();
}

bool CWeatherEffectManager::Update() {
    // Asked once per update, so all kinds see the same answer. While it is false, player 1's
    // records stay active but are not moved, and they are followed again once it turns true.
    const bool second = (m_secondFollows != nullptr ? m_secondFollows : &SecondPlayerFollows)();
    for (std::uint32_t kind = 0; kind < kKinds; ++kind)
        for (std::int32_t player = 0; player < (second ? 2 : 1); ++player) {
            const SWeatherEffectRecord& r = m_records[player][kind];
            if (r.active == 0) continue;
            for (std::uint32_t e = 0; e < SWeatherEffectRecord::kEntries; ++e)
                if (IsWeatherId(r.effectIds[e]) && !IsPooled(r.effectIds[e]) && IsHandleAlive(r.instances[e]) &&
                    r.managed[e] != 0)
                    FollowPlayer(r.instances[e], player);
        }
    return true;
}

EffectHandle* CWeatherEffectManager::CreateAtPlayer(std::uint32_t id, std::int32_t player) {
    // The id is unsigned, so the upper bound alone also refuses the empty entry value 0xFFFFFFFF.
    if (m_system == nullptr || id >= static_cast<std::uint32_t>(kEffectIdCount)) return nullptr;
    // The weather's instances draw from a sequence of their own: rain starting must not
    // move what the battle draws from the shared one.
    const CRandomSequenceScope scope(&m_randomState);
    CNormalEffectObject* instance = m_system->CreateInstance(static_cast<std::int32_t>(id));
    if (instance == nullptr) return nullptr;
    instance->Play(PlacementAt(GetPlayerPlacement(player)), 1.0f, 0);
    ++m_counts.made;
    // Hands back the instance's own cell, not a copy, which is why ForgetInstance can find it by
    // address.
    return instance->GetHandlePointer();
}

void CWeatherEffectManager::StopWeatherInstance(const EffectHandle* handle) {
    if (handle == nullptr || handle->id >= kEffectIdCount) return;
    // A frozen instance cannot play out: it goes at once.
    if (CNormalEffectObject* instance = InstanceOf(handle)) instance->Stop(instance->GetRateMode() != 1);
}

void CWeatherEffectManager::FollowPlayer(const EffectHandle* handle, std::int32_t player) {
    if (CNormalEffectObject* instance = InstanceOf(handle)) instance->SetMatrix(PlacementAt(GetPlayerPlacement(player)));
}

void CWeatherEffectManager::ForgetInstance(const EffectHandle* cell) {
    // The id's next instance takes the cell: kept, it would be carried to this player.
    for (auto& player : m_records)
        for (SWeatherEffectRecord& r : player)
            for (EffectHandle*& instance : r.instances)
                if (instance == cell) instance = nullptr;
}

Vector4 CWeatherEffectManager::GetPlayerPlacement(std::int32_t player) const {
    return (m_position != nullptr ? m_position : &PlayerUnitPosition)(player);
}

SWeatherEffectCounts CWeatherEffectManager::TakeCounts() {
    // Copied before the reset, so each event is reported in exactly one take.
    const SWeatherEffectCounts counts = m_counts;
    m_counts = SWeatherEffectCounts{};
    return counts;
}

} // namespace Effect
