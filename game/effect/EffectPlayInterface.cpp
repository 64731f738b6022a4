/*
 * Free functions through which game code plays, finds, moves and stops effects without holding the
 * effect system itself. Requests that change or look up instances go through a scoped lock on the
 * system, then hand over to an instance or one of the system's managers. The plain queries read
 * the system without that lock. When no system exists, each call falls back to a harmless result
 * such as null, false or -1. The rest is self-contained arithmetic: the table of reserved screen
 * effects, direction angles, distance fades, colours and random points.
 */
#include "game/effect/EffectPlayInterface.h"

#include "engine/math/MathMatrix.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/GroundPlacement.h"
#include "game/effect/NormalEffectObject.h"
#include "source/system/Random.h"

#include <cmath>
#include <mutex>

namespace Effect {

namespace {

// Degrees to radians: 90 times this is about 1.5708.
constexpr float kDegrees = 3.14159265f / 180.0f;

struct SReservedRow {
    std::uint32_t slot;
    float fade, a, b;
    std::int32_t group;
};
// Indexed by id minus 770, so rows must stay in id order without gaps. A row has either a slot or
// a group index: 774 to 776 carry groups 0 to 2 and no slot.
constexpr SReservedRow kReserved[9] = {
    {0, 6.0f, 1.0f, 1.0f, -1},                 // 770
    {1, 6.0f, 1.0f, 1.0f, -1},                 // 771
    {2, 6.0f, 0.0f, 1.0f, -1},                 // 772
    {3, 6.0f, 3.0f, 0.0f, -1},                 // 773
    {kNoReservedSlot, 0.0f, 1.0f, 1.0f, 0},    // 774
    {kNoReservedSlot, 0.0f, 1.0f, 1.0f, 1},    // 775
    {kNoReservedSlot, 0.0f, 1.0f, 1.0f, 2},    // 776
    {4, 6.0f, 0.0f, 1.0f, -1},                 // 777
    {0, 6.0f, 1.5f, 1.5f, -1},                 // 778 shares 770's slot
};
// Answers for every id outside the table: no slot, no fade, factors of 1 and no group.
constexpr SReservedRow kNotReserved{kNoReservedSlot, 0.0f, 1.0f, 1.0f, -1};

// The range test guards the index: 773 reads row 3, while 769 and 779 get the fallback row.
const SReservedRow& ReservedRow(std::int32_t id) { return id >= 770 && id <= 778 ? kReserved[id - 770] : kNotReserved; }

Matrix44 Placement(const Vector4& position) {
    // Identity rotation with the translation in the last row. The position's w is taken over as it
    // is, so callers should give 1 for a point.
    return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {position.x, position.y, position.z, position.w}}};
}

// Bits above the lowest eight are dropped: 0x1A4 becomes 0xA4.
std::uint8_t PlacementFlags(std::uint32_t flags) { return static_cast<std::uint8_t>(flags & 0xFFu); }

// The system, locked for the caller's request (game logic calls from two threads).
struct SLockedSystem {
    // Member order matters here. The system pointer must be initialised before the lock that reads
    // it, and the watch after the lock. Destruction runs in reverse. Without a system the lock is
    // empty and holds nothing, so users test the pointer before using it. The mutex is recursive,
    // so a thread already holding it may call these functions again.
    CEffectSystem* system = GetEffectSystem();
    std::unique_lock<std::recursive_mutex> lock =
        system != nullptr ? std::unique_lock<std::recursive_mutex>(system->GetRequestLock())
                          : std::unique_lock<std::recursive_mutex>();
    // Ends before the lock is let go.
    CEffectSystem::CPlayHeapWatch watch{system};
};

// One lock spans creation and play, so another thread that takes the lock cannot meet the instance
// between the two steps. Null means there was no system or no instance could be made.
EffectHandle* PlayMade(std::int32_t id, const Matrix44& matrix, float scale, std::uint32_t flags) {
    SLockedSystem s;
    if (s.system == nullptr) return nullptr;
    CNormalEffectObject* instance = s.system->CreateInstance(id);
    if (instance == nullptr) return nullptr;
    instance->Play(matrix, scale, PlacementFlags(flags));
    return instance->GetHandlePointer();
}

} // namespace

std::uint32_t GetReservedEffectSlot(std::int32_t id) { return ReservedRow(id).slot; }
float GetScreenEffectFadeFrames(std::int32_t id) { return ReservedRow(id).fade; }
float GetScreenEffectFactorA(std::int32_t id) { return ReservedRow(id).a; }
float GetScreenEffectFactorB(std::int32_t id) { return ReservedRow(id).b; }
std::int32_t GetScreenEffectGroupIndex(std::int32_t id) { return ReservedRow(id).group; }

EffectHandle* PlayEffectAt(std::int32_t id, const Vector4& position, float scale, std::uint32_t flags) {
    return PlayMade(id, Placement(position), scale, flags);
}

EffectHandle* PlayEffectWithMatrix(std::int32_t id, const Matrix44& matrix, float scale, std::uint32_t flags) {
    return PlayMade(id, matrix, scale, flags);
}

EffectHandle* PlayEffectAtRotated(std::int32_t id, const Vector4& position, const Vector4& rotation, float scale,
                                  std::uint32_t flags) {
    const float angles[3] = {rotation.x, rotation.y, rotation.z};
    Matrix44 m;
    Matrix44FromEuler(&m, angles);
    // The position goes in after the rotation is built, so nothing the Euler conversion writes to
    // the last row can survive. The angles are passed on without any unit conversion.
    m.m[3][0] = position.x, m.m[3][1] = position.y, m.m[3][2] = position.z, m.m[3][3] = position.w;
    return PlayMade(id, m, scale, flags);
}

// Unlike the other play calls this takes an instance from a pool and gives back no handle, only
// whether one was available.
bool PlayPooledEffect(std::int32_t id, const Matrix44& start, const Matrix44* target, std::uint32_t value,
                      std::uint32_t flags) {
    SLockedSystem s;
    if (s.system == nullptr) return false;
    CNormalEffectObject* instance = s.system->TakePooledInstance(id);
    if (instance == nullptr) return false;
    instance->PlayTowards(start, target, static_cast<std::int32_t>(value), PlacementFlags(flags));
    return true;
}

bool PlayPooledEffectAt(std::int32_t id, const Vector4& position, const Vector4* target, std::uint32_t value,
                        std::uint32_t flags) {
    const Matrix44 start = Placement(position);
    if (target == nullptr) return PlayPooledEffect(id, start, nullptr, value, flags);
    // A local copy is enough, because the pointer to it is used only during the call below.
    const Matrix44 towards = Placement(*target);
    return PlayPooledEffect(id, start, &towards, value, flags);
}

EffectHandle* PlayEffectAttached(std::int32_t id, const CVeskModuleModelBase* owner, std::uint16_t node,
                                 const Matrix44& local, float scale, std::uint32_t flags) {
    SLockedSystem s;
    if (s.system == nullptr) return nullptr;
    return s.system->PlayAttached(id, owner, node, local, scale, PlacementFlags(flags));
}

EffectHandle* PlayEffectAttachedAt(std::int32_t id, const CVeskModuleModelBase* owner, std::uint16_t node,
                                   const Vector4* local, float scale, std::uint32_t flags) {
    // A null local offset means the node's own origin, with w at 1 so that the matrix stays a
    // proper placement.
    Matrix44 m = Placement(Vector4{0, 0, 0, 1});
    if (local != nullptr) m = Placement(*local);
    return PlayEffectAttached(id, owner, node, m, scale, flags);
}

void StopEffect(EffectHandle handle, bool soft) {
    SLockedSystem s;
    if (s.system != nullptr) s.system->StopInstance(handle, soft);
}

void StopAttachedEffect(EffectHandle handle, bool soft) {
    SLockedSystem s;
    if (s.system != nullptr) s.system->StopAttachedInstance(handle, soft);
}

CNormalEffectObject* FindEffect(std::uint32_t handle) {
    // The word holds the id in its low half and the instance number in its high half: 0x00030302
    // looks up id 770, number 3.
    return FindEffectInstance(static_cast<std::int32_t>(handle & 0xFFFFu), handle >> 16);
}

CNormalEffectObject* FindOwnEffect(std::uint32_t word) {
    CNormalEffectObject* instance = word != 0 ? FindEffect(word) : nullptr;
    // The lookup finds an instance by id and number alone. Comparing its current handle word with
    // the one asked for rejects a word that no longer belongs to it. Zero never reaches the
    // lookup.
    return instance != nullptr && HandleWord(instance->GetHandlePointer()) == word ? instance : nullptr;
}

// The lock covers the search only and is released on return, so the caller must know that the
// instance outlives its use of the pointer.
CNormalEffectObject* FindEffectInstance(std::int32_t id, std::uint32_t number) {
    SLockedSystem s;
    return s.system != nullptr ? s.system->FindInstance(id, number) : nullptr;
}

bool IsSecondPassCandidateOfId(std::int32_t id) {
    SLockedSystem s;
    // Instance number 0 answers for the whole id. If it does not exist the result is false.
    const CNormalEffectObject* first = s.system != nullptr ? s.system->FindInstance(id, 0) : nullptr;
    return first != nullptr && first->IsSecondPassCandidate();
}

void SetEffectPosition(CNormalEffectObject* instance, const Vector4& position) {
    SetEffectMatrix(instance, Placement(position));
}

void SetEffectMatrix(CNormalEffectObject* instance, const Matrix44& matrix) {
    SLockedSystem s;
    if (s.system != nullptr && instance != nullptr) instance->SetMatrix(matrix);
}

void SetEffectColour(CNormalEffectObject* instance, float r, float g, float b, float a) {
    SLockedSystem s;
    if (s.system != nullptr && instance != nullptr) instance->SetColour(Vector4{r, g, b, a});
}

bool IsEffectAlive(const CNormalEffectObject* instance) { return instance != nullptr && instance->IsAnyElementAlive(); }

std::int32_t RequestStageEffect(std::int32_t stageEffect, const Vector4& position, const Vector4& rotation,
                                std::int32_t stageModel) {
    SLockedSystem s;
    // Negative numbers are turned away before the cast, which would make -1 into 4294967295.
    if (s.system == nullptr || stageEffect < 0) return -1;
    return s.system->GetStageManager().Request(static_cast<std::uint32_t>(stageEffect), position, rotation, stageModel);
}

bool StopStageEffect(std::int32_t handle) {
    SLockedSystem s;
    // The order of the tests matters: the handle is cast only once it is known not to be negative,
    // so the -1 of a failed request can be passed in.
    return s.system != nullptr && handle >= 0 && s.system->GetStageManager().RequestStop(static_cast<std::uint32_t>(handle));
}
void StartWeatherEffect(std::int32_t kind, std::uint32_t player) {
    CEffectSystem* system = GetEffectSystem();
    // Only players 0 and 1 are accepted. This is checked before the lock is taken, as it needs
    // nothing from the system.
    if (system == nullptr || player > 1) return;
    const std::lock_guard<std::recursive_mutex> lock(system->GetRequestLock());
    system->GetWeatherEffectManager().Start(kind, static_cast<std::int32_t>(player));
}

void StopWeatherEffect(std::int32_t kind, std::uint32_t player) {
    CEffectSystem* system = GetEffectSystem();
    if (system == nullptr || player > 1) return;
    const std::lock_guard<std::recursive_mutex> lock(system->GetRequestLock());
    system->GetWeatherEffectManager().Stop(kind, static_cast<std::int32_t>(player));
}

bool IsPooledEffect(std::int32_t id) {
    const CEffectSystem* system = GetEffectSystem();
    const CActionEffectManager* actions = system != nullptr ? system->GetActionManager() : nullptr;
    return actions != nullptr && actions->IsPooledEffect(id);
}

bool IsRepeatingEffect(std::int32_t id) {
    const CEffectSystem* system = GetEffectSystem();
    // Tests bit 1 of the attribute word: 0x0102 repeats, 0x0101 does not.
    return system != nullptr && (system->GetTables().GetAttributes(id) & 2u) != 0;
}

std::int32_t GetEffectAttributeByte1(std::int32_t id) {
    const CEffectSystem* system = GetEffectSystem();
    // Takes bits 8 to 15 and reads them as signed: 0x0500 gives 5 and 0xFF00 gives -1. A 0 may
    // also mean that there is no system.
    return system != nullptr ? static_cast<std::int8_t>(system->GetTables().GetAttributes(id) >> 8 & 0xFFu) : 0;
}

bool IsEffectResourceLoaded(std::int32_t id) {
    const CEffectSystem* system = GetEffectSystem();
    return system != nullptr && system->HasData(id);
}

void SetScreenEffectActive(std::uint32_t view, bool on) {
    if (CEffectSystem* system = GetEffectSystem()) system->SetScreenEffectActive(view, on);
}

bool IsScreenEffectActive(std::uint32_t view) {
    const CEffectSystem* system = GetEffectSystem();
    return system != nullptr && system->IsScreenEffectActive(view);
}

std::int32_t ClampEffectId(std::int32_t id) {
    // Cast to unsigned, a negative id becomes a huge number, so one comparison covers both ends of
    // the range.
    return static_cast<std::uint32_t>(id) <= static_cast<std::uint32_t>(kEffectIdCount - 1) ? id : -1;
}

float GetStageEffectRadius(std::int32_t stageEffect) {
    switch (stageEffect) {
    case 67: return 600.0f;
    case 68: return 350.0f;
    case 69: case 74: return 150.0f;
    case 70: case 73: case 75: case 77: case 81: return 200.0f;
    case 71: case 72: return 300.0f;
    case 76: return 400.0f;
    case 78: case 82: return 1000.0f;
    case 79: case 85: case 86: return 2000.0f;
    case 80: return 100.0f;
    case 83: case 84: return 500.0f;
    case 129: return 50.0f;
    // Stage effects without a case of their own, such as 87 to 128 or a negative number, get this
    // radius.
    default: return 750.0f;
    }
}

float GetEffectTimeRate() {
    const CEffectSystem* system = GetEffectSystem();
    // The rate divided over sixty steps a second: 1.0 gives about 0.0167 and 0.5 half of that.
    return (system != nullptr ? system->GetTimeRate() : 1.0f) / 60.0f;
}

Vector4 DirectionToAngles(const Vector4& d) {
    // The pitch is measured against the horizontal length: against the whole length a
    // direction straight down would read an eighth of a turn. atan2 of two zeros is 0,
    // the angle that cannot be formed.
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    // Straight down, (0, -1, 0), has a horizontal length of 0 and gives a pitch of a quarter turn
    // with a yaw of 0. Along +x the pitch is 0 and the yaw a quarter turn. Both figures are before
    // wrapping.
    return Vector4{WrapAngle(std::atan2(-d.y, length)), WrapAngle(std::atan2(d.x, d.z)), 0.0f, 0.0f};
}

Vector4 DistanceFade(float distance) {
    float t = 1.0f;
    if (distance < 1000.0f) t = 0.0f;
    else if (distance <= 3000.0f) t = (distance - 1000.0f) / 2000.0f;
    return Vector4{1.0f, t, 0.0f, 1.0f};
}

bool DefaultEffectColour(std::int32_t id, std::uint32_t bright, Vector4* out) {
    // On false the output is left untouched, so the caller must not read it.
    if (id > kEffectIdCount - 1) return false;
    *out = bright == 0 ? Vector4{0.2f, 0.6f, 1.0f, 1.0f} : Vector4{1.0f, 0.1f, 0.0f, 1.0f};
    return true;
}

Vector4 RandomPointOnCircle(const Vector4& centre, float radius) {
    const float a = RandomFloat(360.0f) * kDegrees;
    // The circle lies level at the centre's height. An angle of 0 points along +z and 90 degrees
    // along +x. The result's w is 1 whatever the centre holds.
    return Vector4{centre.x + radius * std::sin(a), centre.y, centre.z + radius * std::cos(a), 1.0f};
}

Vector4 RandomPointInSphere(const Vector4& centre, float radius) {
    const float x = RandomFloat(2.0f) - 1.0f, y = RandomFloat(2.0f) - 1.0f, z = RandomFloat(2.0f) - 1.0f;
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero direction has no unit vector: the centre itself.
    if (!(length > 0.0f)) return centre;
    // Dividing by the length here normalises the direction and scales it in one factor. A
    // direction of (0.6, 0, 0.8) with a drawn distance of 5 moves the point by (3, 0, 4). The
    // distance is drawn directly, with no correction for volume, so points gather towards the
    // centre.
    const float r = RandomFloat(radius) / length;
    return Vector4{centre.x + x * r, centre.y + y * r, centre.z + z * r, centre.w};
}

Vector4 ColourFromPacked(std::uint32_t rgba) {
    // Red sits in the top byte and alpha in the lowest: 0xFF000080 becomes red 1, green 0, blue 0
    // and alpha about 0.502.
    const auto byte = [rgba](std::uint32_t shift) { return static_cast<float>(rgba >> shift & 0xFFu) / 255.0f; };
    return Vector4{byte(24), byte(16), byte(8), byte(0)};
}

fzgl::CMemoryAllocator* GetEffectAllocator() {
    CEffectSystem* system = GetEffectSystem();
    // The allocator stays with the effect system. Null means there is no system, so callers must
    // test before allocating.
    return system != nullptr ? &system->GetGeneralAllocator() : nullptr;
}

} // namespace Effect
