/*
 * Runs one hazard as a small state machine that Update drives once per battle step. Setup places
 * it and, for a trap, works out the trigger box; a trap begins armed, while a bombardment begins
 * with a wait. When an armed hazard is triggered, Fire queues a request for a shot actor, and the
 * timer then holds the hazard in its waiting state until it elapses and arms it again. Tuning
 * values come from the game parameter blocks through one helper, and a single effect handle serves
 * both the armed and the firing effect.
 */
#include "game/battle/BulletGenerator.h"

#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorRequests.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleCues.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr std::int32_t kArmedEffect = 2465;
constexpr std::int32_t kFiringEffect = 2464;
constexpr std::int32_t kTrapShotKind = 6;
constexpr std::int32_t kBombShotKind = 4;

// Yields 0 while the parameter blocks don't exist; a trap set up at that point gets a box shrunk
// to its own position.
float GeneratorWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(61, word)) : 0.0f;
}

// A local point turned about y by the yaw (0 faces +z) and moved to the origin.
Vector4 TurnAboutY(float x, float y, float z, float yaw, const Vector4& origin) {
    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    return {origin.x + x * c + z * s, origin.y + y, origin.z - x * s + z * c, 1.0f};
}

void QueueShotActor(std::int32_t kind, const Vector4& position, float heading) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    S_VESK_CREATE_REQUEST request;
    request.kind = kind;
    request.id = system->m_actors.AllocateActorId(kind);
    // A negative id is taken as a failed allocation, and the shot is dropped without a retry.
    if (request.id < 0) return;
    request.position = position;
    request.rotation = {0.0f, heading, 0.0f, 0.0f};
    system->m_actors.QueueCreateRequest(request);
}

} // namespace

// The constructor calls this too. The member initialisers have run by then, so m_effect is null
// when it first reaches StopBattleEffect.
void CBulletGenerator::Reset() {
    m_kind = kNone;
    m_position = m_boxMin = m_boxMax = {0.0f, 0.0f, 0.0f, 1.0f};
    m_direction = 0.0f;
    m_state = kIdle;
    m_timer.Stop();
    StopBattleEffect(&m_effect, true);
    m_shots = 0;
}

void CBulletGenerator::ShowEffect(std::int32_t id) {
    // Only one handle is kept, so the old effect is stopped before the handle is overwritten;
    // afterwards nothing here could reach it.
    StopBattleEffect(&m_effect, false);
    m_effect = PlayBattleEffect(id, m_position);
}

void CBulletGenerator::StartBombardmentWait() {
    const float w = GeneratorWord(26);
    // The base wait and the span handed to RandomSigned are the same word, so the spread grows
    // with the wait.
    m_timer.Start(w + RandomSigned(w));
    m_state = kWaiting;
}

bool CBulletGenerator::Setup(std::int32_t kind, const Vector4& position, float direction) {
    m_kind = kind;
    m_position = position;
    m_position.w = 1.0f;
    m_direction = direction;
    if (kind == kTrap) {
        m_state = kArmed;
        ShowEffect(kArmedEffect);
        const float width = GeneratorWord(23);
        const float height = GeneratorWord(24);
        const float depth = GeneratorWord(25);
        const Vector4 a = TurnAboutY(-width / 2.0f, -height / 2.0f, 0.0f, direction, m_position);
        const Vector4 b = TurnAboutY(width / 2.0f, height / 2.0f, depth, direction, m_position);
        // Turning can swap which corner holds the smaller value, so each axis is sorted again. At
        // the origin with width 200, depth 600 and a quarter turn of yaw, a lands on x 0, z 100
        // and b on x 600, z -100; the box then runs from x 0 to 600 and z -100 to 100.
        m_boxMin = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), 1.0f};
        m_boxMax = {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), 1.0f};
    } else if (kind == kBombardment) {
        StartBombardmentWait();
    }
    return true;
}

void CBulletGenerator::Stop() {
    m_state = kIdle;
    m_timer.Stop();
    StopBattleEffect(&m_effect, false);
}

void CBulletGenerator::Update(float seconds) {
    if (m_state == kWaiting) {
        m_timer.Advance(seconds);
        if (!m_timer.HasElapsed()) return;
        m_timer.Stop();
        // Arming ends this step, so the trigger is first tested on the next Update.
        m_state = kArmed;
        if (m_kind == kTrap) ShowEffect(kArmedEffect);
        return;
    }
    if (m_state != kArmed || !IsTriggered()) return;
    Fire();
    if (m_kind == kBombardment) {
        StartBombardmentWait();
    } else {
        m_timer.Start(GeneratorWord(22));
        ShowEffect(kFiringEffect);
        m_state = kWaiting;
    }
}

bool CBulletGenerator::IsTriggered() const {
    if (m_kind == kBombardment) return true;
    if (m_kind != kTrap) return false;
    const CBattle* world = CBattle::GetInstance();
    if (world == nullptr) return false;
    const float dx = m_boxMax.x - m_boxMin.x;
    const float dz = m_boxMax.z - m_boxMin.z;
    // The box's full ground diagonal, measured from m_position, covers each of its corners. The
    // grid query is therefore the coarse pass, and the comparison with the box bounds decides.
    const float radius = std::sqrt(dx * dx + dz * dz);
    std::uint32_t slots[CArmy::kNoSlot];
    for (std::uint32_t side = 0; side < 2; ++side) {
        const std::uint32_t count = world->GetUnitGrid().CollectUnits(side, m_position, radius, slots, CArmy::kNoSlot);
        for (std::uint32_t i = 0; i < count; ++i) {
            const CArmy* unit = world->GetArmyOrNull(slots[i]);
            if (unit == nullptr || !unit->IsActive() || !unit->IsOnSide() || (unit->GetFlags() & (1ull << 6)) != 0) continue;
            const Vector4& p = unit->GetPosition();
            if (p.x >= m_boxMin.x && p.x <= m_boxMax.x && p.y >= m_boxMin.y && p.y <= m_boxMax.y && p.z >= m_boxMin.z &&
                p.z <= m_boxMax.z)
                return true;
        }
    }
    return false;
}

void CBulletGenerator::Fire() {
    ++m_shots;
    if (m_kind == kTrap) {
        QueueShotActor(kTrapShotKind, m_position, m_direction);
        return;
    }
    // Words 27 and 29 bound x, 28 and 30 bound z. With 1000 and 5000 for x, RandomFloat gets a
    // span of 4000 and its result is added to 1000.
    const float x = GeneratorWord(27) + RandomFloat(GeneratorWord(29) - GeneratorWord(27));
    const float z = GeneratorWord(28) + RandomFloat(GeneratorWord(30) - GeneratorWord(28));
    // The shot heads for a point of the rectangle; the create request carries no target
    // point, so the shot's own action finds the ground there.
    const float heading = std::atan2(x - m_position.x, z - m_position.z);
    // The heading came from atan2 with x first, so 0 faces +z as in TurnAboutY, and a target
    // straight along +x gives a quarter turn.
    QueueShotActor(kBombShotKind, m_position, heading);
}
