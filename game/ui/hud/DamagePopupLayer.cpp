/*
 * Turns posted hits and recoveries into animated numbers on the battle HUD. AddDamage either adds
 * a value to a per-unit stack or puts a popup straight into the ring. Update emits the stacks that
 * are due, then ages and moves the popups; Draw projects them, sorts them by depth and fills one
 * sprite set for each visible one. Draw relies on the player depth measured by the last Update, so
 * Update goes first in a frame. Both read the units through one shared pointer that may be null,
 * and timers and ages advance by GetFrameStep.
 */
#include "game/ui/hud/DamagePopupLayer.h"

#include "game/data/GameParameterBlocks.h"
#include "game/ui/Curves2D.h"
#include "game/ui/hud/HudNumbers.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Only the pointer is kept, so the installed object has to outlive its use here or be replaced
// first. Null is a valid state that the functions below test for.
IHudUnits* g_hudUnits = nullptr;

constexpr std::uint32_t kParameterBlock = 3;
constexpr std::uint32_t kSizeWord = 4;
constexpr std::uint32_t kFirstLifetimeWord = 5;
// Timers in frame-step ticks. A further hit restarts the quiet timer but not the hold timer, so
// hits 10 ticks apart never let the 18 run out and the sum is shown when the 180 do.
constexpr std::int16_t kEnemyQuiet = 18, kEnemyHold = 180;
constexpr std::int16_t kRecoveryQuiet = 30, kRecoveryHold = 120;
constexpr std::int32_t kMaxValue = 9999;
constexpr std::uint8_t kRecentTicks = 90;
constexpr std::uint32_t kBigDigitDef = 9;
constexpr std::uint32_t kPopupAdditive = 1;
// HUD-sheet labels: heavy or plain hit, an ally's hit, an ally's emphasised hit, the
// two halves of an enemy's emphasised hit, recovery, magic recovery, nothing dealt.
constexpr std::int32_t kLabelHit = 117, kLabelAllyHit = 112, kLabelAllyEmphasis = 113;
constexpr std::int32_t kLabelEmphasisA = 114, kLabelEmphasisB = 115, kLabelBurst = 111;
constexpr std::int32_t kLabelRecovery = 119, kLabelMpRecovery = 120, kLabelZero = 116;

std::int16_t ClampValue(std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, 0, kMaxValue)); }

bool UnitShows(const IHudUnits* units, std::uint32_t slot) {
    return units && slot < CDamagePopupLayer::kUnits && units->IsPresent(slot) && units->IsDisplayable(slot);
}

bool ProjectPopupPoint(const float point[3], const float matrix[16], const float bounds[4], float out[4]) {
    const float p[4] = {point[0], point[1], point[2], 1.0f};
    return ProjectToScreen(out, p, matrix, bounds, false, false);
}

float EyeDistance(const float a[3], const float b[4]) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

std::uint32_t PopupColour(const CDamagePopupLayer::SPopup& p) {
    if (p.recovery) return p.mp ? 66 : 43;
    if (p.allied && p.unit < CDamagePopupLayer::kNoUnit) return 42;
    return 35;
}

// Opacity of a label by popup age, separate from the fade of the digits. It starts at 128 (1920 /
// 15), reaches 255 at age 15, holds to 65 and then falls to 0 at 83; age 74 gives 9 * 255 / 18 =
// 127.
std::uint8_t LabelAlpha(std::uint32_t age) {
    if (age < 16) return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (age * 127 + 1920) / 15));
    if (age <= 65) return 255;
    if (age <= 83) return static_cast<std::uint8_t>((83 - age) * 255 / 18);
    return 0;
}

// A stack waits while both its quiet and hold timers run, which count down together; a
// unit no longer shown drops it. True, with the unit's joint, once the number is due.
template <class Stack>
bool StackIsDue(Stack& s, const IHudUnits* units, std::uint32_t slot, std::int16_t step, float joint[3]) {
    // Past this test units is known to be non-null and joint is filled, which EmitStacks relies on
    // when the answer is true.
    if (!UnitShows(units, slot) || !units->GetReferenceJoint(slot, joint)) {
        s.value = -1;
        return false;
    }
    // If either timer is already at 0 nothing counts down and the stack is due at once. That is
    // how immediate hits and SetHitPosition skip the wait.
    if (s.quiet > 0 && s.hold > 0) {
        s.quiet = static_cast<std::int16_t>(std::max(0, s.quiet - step));
        s.hold = static_cast<std::int16_t>(std::max(0, s.hold - step));
    }
    return s.quiet <= 0 || s.hold <= 0;
}

// Where on a unit the next summed number shows, for models that place numbers at the hit.
void StoreHitOffset(CDamagePopupLayer::SEnemyStack& s, const IHudUnits* units, std::uint32_t unit,
                    const float position[3]) {
    float joint[3];
    // For other units no offset is stored, and their number starts at the joint instead.
    if (!UnitShows(units, unit) || !IsMonsterWithPersonalRecord(units->GetMonsterId(unit)) || !units->GetReferenceJoint(unit, joint)) return;
    // Offsets from the joint are kept in tens of world units to fit 16 bits, and EmitStacks
    // multiplies them by 10 again. 123 units become 12 and come back as 120; the reach is about
    // 327,670 units either way.
    for (int i = 0; i < 3; ++i)
        s.offset[i] = static_cast<std::int16_t>(std::clamp((position[i] - joint[i]) * 0.1f, -32768.0f, 32767.0f));
    s.hasOffset = 1;
}

} // namespace

void SetHudUnits(IHudUnits* units) { g_hudUnits = units; }
IHudUnits* GetHudUnits() { return g_hudUnits; }

// The pull towards the viewer shrinks with depth, because equal steps in depth cover more distance
// further away. 0.5 becomes 0.3, 0.8 becomes 0.7, 0.92 becomes 0.91 and 0.96 about 0.9538. The
// bands never swap the order of two marks, though depths of 0.2 and less all end at 0. On false
// the output is left untouched, which ProjectPopup relies on.
bool LowerHudMarkDepth(float depth, float* lowered) {
    float z = depth;
    if (z < 0.6f) z -= 0.2f;
    else if (z < 0.9f) z -= 0.1f;
    else if (z < 0.94f) z -= 0.01f;
    else if (z < 0.995f) z -= (0.995f - z) / 0.055f * 0.005f + 0.003f;
    else return false;
    *lowered = std::fmax(0.0f, z);
    return true;
}

void CDamagePopupLayer::Reset() {
    std::memset(popups, 0, sizeof(popups));
    // Slot 0 is a real unit, so the zeroed field has to be replaced by the no-unit mark. For the
    // same reason the stacks below are emptied with -1: a value of 0 is a pending number.
    for (SPopup& p : popups) p.unit = kNoUnit;
    for (SEnemyStack& s : enemyStacks) s = SEnemyStack{-1, 0, 0, {0, 0, 0}, 0, 0, 0, 0, 0};
    for (SRecoveryStack& s : recoveryStacks) s = SRecoveryStack{-1, 0, 0};
    std::memset(lastTick, 255, sizeof(lastTick));
    ringIndex = 0;
    drawSetsUsed = 0;
    playerDepth = 0.01f;
    tick = 0;
}

// Damage to a unit in the table that is not on side 0 goes to its enemy stack, and a plain
// recovery of a side 0 unit goes to its recovery stack unless it is immediate. Everything else,
// such as damage to an ally or an mp recovery, becomes a popup of its own at once.
void CDamagePopupLayer::AddDamage(std::int32_t value, const float position[3], float magnitude, std::uint32_t unit,
                                  std::uint8_t emphasised, std::uint8_t recovery, std::uint8_t mp,
                                  std::uint8_t strong, std::uint8_t immediate) {
    const IHudUnits* units = g_hudUnits;
    const bool allied = unit < kUnits && units && units->IsPresent(unit) && units->GetSide(unit) == 0;
    if (!recovery && !mp && !allied && unit < kUnits) {
        SEnemyStack& s = enemyStacks[unit];
        if (s.value < 0) {
            s.value = ClampValue(value);
            // A negative first value is stored as 0 and marks the number to stay where it is
            // emitted instead of following the unit. The next hit added to the stack clears the
            // mark.
            s.noUnit = value < 0 ? 1 : 0;
            s.hold = immediate ? 0 : kEnemyHold;
            s.emphasised = emphasised;
            s.strong = strong;
            s.magnitude = static_cast<std::int16_t>(std::clamp(magnitude, -32768.0f, 32767.0f));
        } else {
            // Only positive values add up, and the sum stops at 9999. The flags gather over all
            // hits of the stack, while magnitude stays that of the first.
            if (value > 0) s.value = ClampValue(s.value + value);
            s.noUnit = 0;
            s.emphasised |= emphasised;
            s.strong |= strong;
        }
        s.quiet = immediate ? 0 : kEnemyQuiet;
        StoreHitOffset(s, units, unit, position);
        return;
    }
    if (recovery && !mp && allied && unit < kUnits && !immediate) {
        SRecoveryStack& s = recoveryStacks[unit];
        if (s.value < 0) {
            s.value = ClampValue(value);
            s.hold = kRecoveryHold;
        } else if (value > 0) {
            s.value = ClampValue(s.value + value);
        }
        s.quiet = kRecoveryQuiet;
        return;
    }
    AddPopup(value, position, magnitude, unit, SFlags{emphasised, recovery, mp, strong}, true, false);
}

// Makes the unit's pending number due at the next EmitStacks and moves it to this point if the
// unit's model allows it. Without a pending number it opens a stack of 0, which shows the
// nothing-dealt label. That stack has a hold of 0, so damage added before the next Update is still
// shown in that Update although it restarts the quiet timer.
void CDamagePopupLayer::SetHitPosition(const float position[3], std::uint32_t unit) {
    // Slots past the unit table never stack.
    if (unit >= kUnits) return;
    SEnemyStack& s = enemyStacks[unit];
    if (s.value < 0) s = SEnemyStack{0, 0, 0, {0, 0, 0}, 0, 0, 1, 0, 0};
    s.quiet = 0;
    StoreHitOffset(s, g_hudUnits, unit, position);
}

void CDamagePopupLayer::AddPopup(std::int32_t value, const float position[3], float magnitude, std::uint32_t unit,
                                 SFlags flags, bool scatter, bool keepDepth) {
    // The next ring slot is taken even if its popup is still running, so the 65th popup replaces
    // the oldest. Clearing the slot also resets age, heights and the launch count that StepPopup
    // starts from.
    SPopup& p = popups[ringIndex];
    std::memset(&p, 0, sizeof(p));
    const IHudUnits* units = g_hudUnits;
    p.position[0] = position[0];
    p.position[1] = position[1];
    p.position[2] = position[2];
    p.position[3] = 1.0f;
    p.unit = unit < kUnits ? unit : kNoUnit;
    p.emphasised = flags.emphasised;
    p.recovery = flags.recovery;
    p.mp = flags.mp;
    p.strong = flags.strong;
    p.allied = p.unit < kUnits && units && units->IsPresent(p.unit) && units->GetSide(p.unit) == 0;
    p.zero = value < 1 ? 1 : 0;
    p.keepDepth = keepDepth ? 1 : 0;
    const bool lively = armsShown || flags.strong;
    p.launchSpeed = 10 + (lively ? RandomInt(4) : 0);
    p.gravity = lively ? 1.0f - static_cast<float>(RandomInt(10)) / 10.0f * 0.25f : 1.0f;
    p.tilt = static_cast<float>(RandomInt(4)) / 2.5f - 0.8f;
    std::uint8_t digits[8];
    p.digitCount = SplitDecimalDigits(digits, 4, value > 0 ? static_cast<std::uint32_t>(value) : 0u);
    for (std::uint32_t j = 0; j < p.digitCount; ++j) p.digits[j] = digits[j];
    if (scatter) {
        // Magnitude sets the spread in screen units, up to 1500 from 900 on. A magnitude of 150
        // gives r = 250, so the push below has an amplitude of 221 and the random ranges are 282
        // across and 107 up.
        const float r = std::clamp(magnitude / 300.0f, 0.0f, 3.0f) * 500.0f;
        float push[2] = {0.0f, 0.0f};
        float matrix[16], bounds[4];
        GetUIProjection(matrix, bounds);
        const std::uint32_t player = units ? units->GetPlayerUnit() : kNoUnit;
        float playerAt[3];
        // The push leads away from the player's unit on screen, so it is left out when the number
        // belongs to that unit or the unit is not shown.
        if (player != p.unit && UnitShows(units, player) && units->GetReferenceJoint(player, playerAt)) {
            float a[4], b[4];
            if (ProjectPopupPoint(playerAt, matrix, bounds, a) && ProjectPopupPoint(position, matrix, bounds, b)) {
                const float dx = b[0] - a[0];
                // Screen y grows downwards, so capping dy at 0 keeps the push from ever pointing
                // down.
                const float dy = std::min(b[1] - a[1], 0.0f);
                const float d = std::sqrt(dx * dx + dy * dy);
                float amplitude = r * 0.5f + 96.0f;
                // The push weakens from 500 screen units between the two points and is gone at
                // 1000; at 750 an amplitude of 221 is halved to 110.5.
                if (d >= 500.0f) amplitude *= 1.0f - std::clamp((d - 500.0f) / 500.0f, 0.0f, 1.0f);
                const float dir[2] = {dx, 0.3f * dy};
                const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
                if (length > 0.0f) {
                    push[0] = amplitude * dir[0] / length;
                    push[1] = amplitude * dir[1] / length;
                }
            }
        }
        const std::int32_t a = static_cast<std::int32_t>(r) + 32;
        const std::int32_t rx = static_cast<std::int32_t>(RandomInt(a));
        const std::int32_t ry = static_cast<std::int32_t>(RandomInt(static_cast<std::int32_t>(r * 0.3f) + 32));
        float eye[4];
        GetCameraPosition(eye);
        const float e = EyeDistance(position, eye);
        float f = 1.0f;
        // Only the random part shrinks with camera distance, not the push. At 1400 units f is 0.5
        // * 0.6 + 0.4 = 0.7, from 2000 it stays at 0.4, and beyond 5000 it is 0.
        if (e > 5000.0f) f = 0.0f;
        else if (e > 800.0f) f = std::clamp((1200.0f - (e - 800.0f)) / 1200.0f, 0.0f, 1.0f) * 0.6f + 0.4f;
        p.scatter[0] = f * static_cast<float>(rx - a / 2) + push[0];
        p.scatter[1] = -f * static_cast<float>(ry) + push[1];
    }
    p.active = 1;
    ringIndex = (ringIndex + 1) % kRing;
}

// For an ally the strong flag has no effect, and for an enemy emphasised wins over strong. The
// table is read anew each time, so a changed parameter also applies to popups already running.
std::uint32_t CDamagePopupLayer::LifetimeOf(const SPopup& p) const {
    if (p.allied) return p.emphasised ? lifetimes[4] : lifetimes[3];
    if (p.emphasised) return lifetimes[1];
    return p.strong ? lifetimes[2] : lifetimes[0];
}

// The visible flag is set by Draw, so a popup counts only from the first Draw that shows it.
bool CDamagePopupLayer::HasRecoveryPopup(std::uint32_t unit) const {
    if (unit >= kUnits) return false;
    for (const SPopup& p : popups)
        if (p.active && p.visible && p.recovery && p.unit == unit) return true;
    return false;
}

// Runs in every Update. Without the block the current values stay in force. The size is a
// percentage, so 50 gives a factor of 0.5, and the five lifetimes are consecutive words in the
// order LifetimeOf indexes them.
void CDamagePopupLayer::ReadParameters() {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (!blocks || !blocks->GetBlock(kParameterBlock)) return;
    sizeFactor = static_cast<float>(std::clamp(blocks->Get(kParameterBlock, kSizeWord), 0, 100)) / 100.0f;
    for (std::uint32_t i = 0; i < 5; ++i)
        lifetimes[i] = static_cast<std::uint32_t>(std::max(0, blocks->Get(kParameterBlock, kFirstLifetimeWord + i)));
}

void CDamagePopupLayer::EmitStacks() {
    const IHudUnits* units = g_hudUnits;
    const std::int16_t step = static_cast<std::int16_t>(GetFrameStep());
    for (std::uint32_t slot = 0; slot < kUnits; ++slot) {
        SEnemyStack& s = enemyStacks[slot];
        if (s.value < 0) continue;
        float joint[3];
        if (!StackIsDue(s, units, slot, step, joint)) continue;
        const SFlags flags{s.emphasised, 0, 0, s.strong};
        if (s.hasOffset) {
            // The joint is read now and the offset added to it, so the number appears at the hit
            // spot even if the unit has moved since. It is posted without a unit and then stays at
            // that point.
            const float at[3] = {joint[0] + s.offset[0] * 10.0f, joint[1] + s.offset[1] * 10.0f,
                                 joint[2] + s.offset[2] * 10.0f};
            AddPopup(s.value, at, s.magnitude, kNoUnit, flags, false, units->KeepsPopupDepth(slot));
        } else {
            // The subtraction is done in 8 bits so that it survives the wrap of tick: 10 - 250
            // gives 16, which is recent. A number soon after the unit's last one is scattered to
            // keep the two from covering each other.
            const bool recent = static_cast<std::uint8_t>(tick - lastTick[slot]) < kRecentTicks;
            AddPopup(s.value, joint, s.magnitude, s.noUnit ? kNoUnit : slot, flags, recent, false);
            lastTick[slot] = tick;
        }
        s = SEnemyStack{-1, 0, 0, {0, 0, 0}, 0, 0, 0, 0, 0};
    }
    tick = static_cast<std::uint8_t>(tick + step);
    for (std::uint32_t slot = 0; slot < kUnits; ++slot) {
        SRecoveryStack& s = recoveryStacks[slot];
        if (s.value < 0) continue;
        float joint[3];
        if (!StackIsDue(s, units, slot, step, joint)) continue;
        AddPopup(s.value, joint, 0.0f, slot, SFlags{0, 1, 0, 0}, false, false);
        s = SRecoveryStack{-1, 0, 0};
    }
}

// Moves the digits of one popup. Numbers on an ally rise together at a speed of 2.5 until a height
// of 160; all others start digit by digit and bounce under the popup's own gravity.
void CDamagePopupLayer::StepPopup(SPopup& p) {
    const float steps = static_cast<float>(GetFrameStep());
    if (p.allied && p.unit < kNoUnit) {
        for (std::uint32_t j = 0; j < p.digitCount; ++j) {
            if (!p.launched) p.velocity[j] = 2.5f;
            else if (p.height[j] >= 160.0f) p.velocity[j] = 0.0f;
            BounceStep(&p.height[j], &p.velocity[j], 0.0f, 0.0f, 0.0f, steps);
        }
        p.launched = 1;
    } else {
        // Digit n starts once the age reaches 3n, so four digits start at 0, 3, 6 and 9. At most
        // one starts per call, which spreads them further when frame steps are long.
        if (p.launched < p.digitCount && p.age >= 3 * p.launched) p.velocity[p.launched++] = static_cast<float>(p.launchSpeed);
        for (std::uint32_t j = 0; j < p.launched; ++j)
            BounceStep(&p.height[j], &p.velocity[j], 0.0f, p.gravity, 0.6f, steps);
    }
    p.age += GetFrameStep();
}

void CDamagePopupLayer::Update() {
    ReadParameters();
    const IHudUnits* units = g_hudUnits;
    playerDepth = 0.01f;
    const std::uint32_t player = units ? units->GetPlayerUnit() : kNoUnit;
    float at[3];
    if (player < kUnits && units->IsPresent(player) && units->GetReferenceJoint(player, at)) {
        float matrix[16], bounds[4], out[4];
        GetUIProjection(matrix, bounds);
        // The small addition puts the mark just behind the player's joint. ProjectPopup uses it to
        // keep numbers behind the player from being drawn in front.
        if (ProjectPopupPoint(at, matrix, bounds, out)) playerDepth = std::min(out[2] + 0.001f, 0.999f);
    }
    // Stacks are emitted before the loop, so a new number is already moved and aged once in the
    // same Update. With a lifetime of 0 it is removed here before it is ever drawn.
    EmitStacks();
    for (SPopup& p : popups) {
        if (!p.active) continue;
        if (p.age >= LifetimeOf(p)) {
            std::memset(&p, 0, sizeof(p));
            p.unit = kNoUnit;
            continue;
        }
        StepPopup(p);
    }
}

// Works out screen place, depth and scale for this frame. False only skips the drawing: the popup
// keeps ageing and shows again if its unit returns in time.
bool CDamagePopupLayer::ProjectPopup(SPopup& p, const float matrix[16], const float bounds[4], const float eye[4]) {
    const IHudUnits* units = g_hudUnits;
    if (p.unit < kNoUnit) {
        float joint[3];
        if (!UnitShows(units, p.unit) || !units->GetReferenceJoint(p.unit, joint)) return false;
        p.position[0] = joint[0];
        p.position[1] = joint[1] + (p.allied ? 0.0f : 40.0f);
        p.position[2] = joint[2];
    }
    float out[4];
    if (!ProjectPopupPoint(p.position, matrix, bounds, out)) return false;
    float depth = out[2];
    LowerHudMarkDepth(out[2], &depth); // at 0.995 or deeper a number keeps its depth
    const float toEye[3] = {eye[0] - p.position[0], eye[1] - p.position[1], eye[2] - p.position[2]};
    const float length = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
    float near[4];
    // A point 500 units nearer the camera lends the number its depth, so that the unit's own body
    // does not hide it. With the camera exactly at the number the length is 0, and the test avoids
    // the division.
    const float nearPoint[3] = {p.position[0] + (length > 0.0f ? toEye[0] / length * 500.0f : 0.0f),
                                p.position[1] + (length > 0.0f ? toEye[1] / length * 500.0f : 0.0f),
                                p.position[2] + (length > 0.0f ? toEye[2] / length * 500.0f : 0.0f)};
    if (ProjectPopupPoint(nearPoint, matrix, bounds, near)) {
        // The number lies behind the player but its near point lies in front. Its depth is then
        // held at the player's, unless the popup is marked to keep its depth.
        const bool crossesPlayer = !p.keepDepth && depth > playerDepth && near[2] < playerDepth;
        depth = crossesPlayer ? playerDepth : near[2];
    } else if (p.keepDepth) {
        depth = std::min(depth, 0.1f);
    }
    const float e = EyeDistance(p.position, eye);
    const bool farRule = !p.recovery && (armsShown || farEnemyScenario);
    if (e > (farRule ? 100000.0f : 6000.0f)) return false;
    const bool armsRange = armsShown && !p.recovery;
    const float nearDistance = armsRange ? 4000.0f : 800.0f;
    const float farDistance = armsRange ? 10000.0f : 2000.0f;
    float scale = 1.0f;
    // Shrinks from full size at the near distance to 0.4 at the far one and stays there. At 1400
    // units in the normal view the factor is (2000 - 1400) / 1200 * 0.6 + 0.4 = 0.7, and a strong
    // hit raises that to 1.05.
    if (e > nearDistance)
        scale = std::clamp((farDistance - e) / (farDistance - nearDistance), 0.0f, 1.0f) * 0.6f + 0.4f;
    if (p.strong) scale *= 1.5f;
    p.depth = depth;
    p.scale = scale;
    p.screen[0] = out[0] + p.scatter[0];
    p.screen[1] = out[1] + p.scatter[1];
    return true;
}

void CDamagePopupLayer::FillDrawSet(SDrawSet& set, const SPopup& p) const {
    const std::uint32_t lifetime = LifetimeOf(p);
    // StepPopup can carry the age past the lifetime before Draw, and the test keeps the unsigned
    // difference from wrapping. The last 20 ticks fade out, so 10 left give an alpha of 127.
    const std::uint32_t left = lifetime > p.age ? lifetime - p.age : 0;
    const std::uint8_t alpha = left >= 20 ? 255 : static_cast<std::uint8_t>(left * 255 / 20);
    const float k = sizeFactor;
    const float w = 72.0f * p.scale * k, pitch = 48.0f * p.scale * k, h = 96.0f * p.scale * k;
    const float n = static_cast<float>(p.digitCount);
    Rgba8 colour = GetUIColor(PopupColour(p));
    colour.a = static_cast<std::uint8_t>(colour.a * alpha / 255);
    for (std::uint32_t j = 0; j < 4; ++j) {
        CPrimSprt& digit = set.digits[j];
        CPrimSprt& glow = set.glows[j];
        if (p.zero || j >= p.digitCount) {
            digit.SetHidden(true);
            glow.SetHidden(true);
            continue;
        }
        // Digits overlap, since each is 72 wide but the next starts 48 further on. Three at scale
        // 1 cover 3 * 72 - 2 * 24 = 168, so the first starts 84 left of the centre.
        const float x = p.screen[0] + static_cast<float>(j) * pitch - (n * w - (w - pitch) * (n - 1.0f)) / 2.0f;
        const float y = p.screen[1] - 48.0f * p.scale * k - p.scale * p.height[j];
        SetDigitStripSprite(digit, kBigDigitDef, GetBigDigitCell(p.digits[j]), PrimVec2{x, y}, PrimVec2{w, h}, colour);
        digit.depth = p.depth;
        // Copied after the depth is set, so the additive layer matches its digit in place, colour
        // and depth.
        glow = digit;
        glow.SetBlendMode(kPopupAdditive);
    }
    std::int32_t codes[3] = {-1, -1, -1};
    // The order of the tests matters: a popup of 0 shows the nothing-dealt label whatever its
    // other flags are, and recovery comes before the hit labels.
    if (p.zero) codes[0] = kLabelZero;
    else if (p.recovery) codes[0] = p.mp ? kLabelMpRecovery : kLabelRecovery;
    else if (p.emphasised && p.allied) codes[0] = kLabelAllyEmphasis;
    else if (p.emphasised) {
        codes[0] = kLabelEmphasisA;
        codes[1] = kLabelEmphasisB;
        codes[2] = kLabelBurst;
    } else codes[0] = p.allied && !p.strong ? kLabelAllyHit : kLabelHit;
    // With no digits to show, the nothing-dealt label lasts and fades with the popup's lifetime.
    // The others follow their own curve and can be gone before the digits.
    const std::uint8_t labelAlpha = p.zero ? alpha : LabelAlpha(p.age);
    // An emphasised label stays in place while its digits bounce; the others move with the first
    // digit.
    const float raise = p.emphasised || p.digitCount == 0 ? 0.0f : p.scale * p.height[0];
    for (int i = 0; i < 3; ++i) {
        CPrimSprt& label = set.labels[i];
        if (codes[i] < 0 || !HudSheet) {
            label.SetHidden(true);
            continue;
        }
        SetHudSpriteCentred(label, codes[i], PrimVec2{p.screen[0], p.screen[1] - raise}, p.scale * k);
        label.color = p.zero ? GetUIColor(35) : Rgba8{255, 255, 255, 255};
        label.color.a = static_cast<std::uint8_t>(label.color.a * labelAlpha / 255);
        label.depth = p.depth;
        if (codes[i] == kLabelBurst) label.SetBlendMode(kPopupAdditive);
    }
}

void CDamagePopupLayer::Draw() {
    float matrix[16], bounds[4], eye[4];
    GetUIProjection(matrix, bounds);
    GetCameraPosition(eye);
    std::uint32_t visible = 0;
    for (std::uint32_t i = 0; i < kRing; ++i) {
        SPopup& p = popups[i];
        p.visible = 0;
        if (!p.active || !ProjectPopup(p, matrix, bounds, eye)) continue;
        p.visible = 1;
        // Farthest first; an equal depth goes after those already placed (ring order).
        std::uint32_t at = visible++;
        // Insertion sort on the depth that ProjectPopup has just written. Depths 0.3, 0.7, 0.7 in
        // slots 0, 1, 2 give the order 1, 2, 0.
        while (at > 0 && popups[order[at - 1]].depth < p.depth) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = static_cast<std::uint8_t>(i);
    }
    drawSetsUsed = visible;
    // Sets are filled in sorted order and packed from index 0, so one Add hands over a single run
    // of visible * sizeof(SDrawSet) bytes with the farthest number first.
    for (std::uint32_t s = 0; s < visible; ++s) FillDrawSet(drawSets[s], popups[order[s]]);
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list && visible) list->Add(drawSets, static_cast<std::uint32_t>(visible * sizeof(SDrawSet)), CPrimDrawList::kNoLayer);
}
