/*
 * Keeps the chain links of each ship and works out the angles at which chains between two ships
 * hang. Init reads the links from the gimmick data, and Request, Load and Update move them between
 * free, linking, linked and unlinking. SolveShipChains then pairs each linked end with the end it
 * targets, takes both positions from the ships' objects and writes an angle to each end. An end is
 * addressed by its ship's slot in the group and its link index.
 */
#include "game/stage/GimmickShipLinks.h"

#include "game/stage/GimmickData.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageObjectManager.h"

#include <cmath>

// Each link is reset first, so a missing or short block leaves defaults. Link k has two 16-bit
// targets at byte 4k, so link 2 reads bytes 8 and 10; the reaches follow the targets and may be
// absent.
void SShipLinks::Init(const CGimmickData* data, std::int32_t id) {
    std::uint32_t size = 0;
    const std::uint8_t* block = data != nullptr && id >= 0 ? data->FindAny(0, static_cast<std::uint32_t>(id), &size) : nullptr;
    for (std::uint32_t k = 0; k < kLinks; ++k) {
        SShipLink& link = links[k];
        link = SShipLink{};
        if (block == nullptr || size < kTargetBytes) continue;
        link.targetShip = StageObjectI16(block + 4 * k);
        link.targetLink = StageObjectI16(block + 4 * k + 2);
        if (size >= kReachBytes) {
            const float reach = StageObjectF32(block + kTargetBytes + 4 * k);
            // Keeps NaN and infinity from the data out of the chain arithmetic.
            link.reach = std::isfinite(reach) ? reach : 0.0f;
        }
        const bool joined = link.targetShip >= 0 && link.targetLink >= 0;
        // A link with both targets starts fully linked, without the timed change.
        link.enabled = joined ? 1 : 0;
        (void)Request(k, joined ? 2u : 0u);
    }
}

// Actions 0 and 2 set an end state at once; 1 and 3 start a timed change towards linked or free,
// and return false if the link is already there.
bool SShipLinks::Request(std::uint32_t k, std::uint32_t action) {
    if (k >= kLinks) return false;
    SShipLink& link = links[k];
    switch (action) {
    case 0: link.state = SShipLink::kFree; break;
    case 2: link.state = SShipLink::kLinked; break;
    case 1:
        if (link.state == SShipLink::kLinked) return false;
        // Repeating a request keeps the running timer, while reversing a change halfway starts the
        // full time again.
        if (link.state != SShipLink::kLinking) link.timer = kChangeSeconds;
        link.state = SShipLink::kLinking;
        break;
    case 3:
        if (link.state == SShipLink::kFree) return false;
        if (link.state != SShipLink::kUnlinking) link.timer = kChangeSeconds;
        link.state = SShipLink::kUnlinking;
        break;
    default: return false;
    }
    return true;
}

// An unknown word becomes free. The time left is not among the words, so a link loaded in
// mid-change runs the whole change again. Targets and reach stay as Init left them.
void SShipLinks::Load(const std::uint32_t words[kLinks]) {
    for (std::uint32_t k = 0; k < kLinks; ++k) {
        links[k].state = words[k] <= SShipLink::kUnlinking ? words[k] : SShipLink::kFree;
        links[k].timer = kChangeSeconds;
    }
}

void SShipLinks::Update(float dt) {
    for (SShipLink& link : links) {
        if (link.state != SShipLink::kLinking && link.state != SShipLink::kUnlinking) continue;
        link.timer -= dt;
        if (link.timer < kChainEpsilon) link.state = link.state == SShipLink::kLinking ? SShipLink::kLinked : SShipLink::kFree;
    }
}

SShipLinks* GetShipLinks(CGimmickBasic* gimmick) {
    auto* ship = dynamic_cast<CGimmickShipBasic*>(gimmick);
    return ship != nullptr ? ship->links : nullptr;
}

// Link k hangs from the ship's object k + 1, so link 0 uses object 1. On false, out is untouched.
bool GetShipLinkPoint(CGimmickBasic* gimmick, std::uint32_t k, float out[3]) {
    if (GetShipLinks(gimmick) == nullptr || k >= SShipLinks::kLinks) return false;
    const SStageObject* o = dynamic_cast<CGimmickShipBasic*>(gimmick)->Object(k + 1);
    if (o == nullptr) return false;
    out[0] = o->position.x;
    out[1] = o->position.y;
    out[2] = o->position.z;
    return true;
}

bool SolveChainPair(float reachA, float reachB, const float p[3], const float q[3], float* angleA, float* angleB) {
    const float a = reachA - kChainLengthOffset, b = reachB - kChainLengthOffset;
    // Written as negated comparisons so that NaN fails too.
    if (!(a >= kChainEpsilon) || !(b >= kChainEpsilon)) return false;
    const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(d >= kChainEpsilon)) return false;
    const float h = std::sqrt(dx * dx + dz * dz);
    const auto clamp01 = [](float v) { return !(v > 0.0f) ? 0.0f : v > 1.0f ? 1.0f : v; };
    // The slope of the line between the ends, 0 when level and a quarter turn when vertical.
    // Offsets of 3 across and 4 up give d = 5, h = 3 and acos(0.6), about 0.93.
    float e = std::acos(clamp01(h / d));
    while (e > 3.1415927f) e -= 6.2831855f;
    while (e <= -3.1415927f) e += 6.2831855f;
    e = e < 0.0f ? 0.0f : e > 1.5707964f ? 1.5707964f : e;
    // Half the length the chain has to spare. With a = b = 6 and d = 10 it is 1, so each half
    // spans 5 of the distance and hangs at acos(5/6), about 0.59. A taut chain keeps both angles
    // at 0.
    const float slack = (a + b - d) * 0.5f;
    float alpha = 0.0f, beta = 0.0f;
    if (slack > kChainEpsilon) {
        alpha = std::acos(clamp01((a - slack) / a));
        beta = std::acos(clamp01((b - slack) / b));
    }
    // The slope is added at the higher end and subtracted at the lower one.
    if (p[1] > q[1]) {
        *angleA = alpha + e;
        *angleB = beta - e;
    } else {
        *angleA = alpha - e;
        *angleB = beta + e;
    }
    return true;
}

// Returns the number of pairs solved, which is 0 unless the group has kind 0 and state 1.
std::uint32_t SolveShipChains(SGimmickShipGroup& group) {
    if (group.kind != 0 || group.state != 1) return 0;
    constexpr std::uint32_t kShips = SGimmickShipGroup::kShips, kLinks = SShipLinks::kLinks;
    // One bit per end, numbered s * kLinks + k: bit 70 is bit 6 of word 1. The division is exact
    // only while the number of ends is a multiple of 64.
    std::uint64_t visited[kShips * kLinks / 64] = {};
    const auto mark = [&visited](std::uint32_t bit) { visited[bit >> 6] |= std::uint64_t{1} << (bit & 63); };
    const auto seen = [&visited](std::uint32_t bit) { return (visited[bit >> 6] >> (bit & 63) & 1u) != 0; };
    std::uint32_t solved = 0;
    for (std::uint32_t s = 0; s < kShips; ++s) {
        SShipLinks* mine = GetShipLinks(group.ships[s]);
        if (mine == nullptr) continue;
        for (std::uint32_t k = 0; k < kLinks; ++k) {
            if (seen(s * kLinks + k)) continue;
            mark(s * kLinks + k);
            SShipLink& here = mine->links[k];
            if (here.state != SShipLink::kLinked || here.targetShip < 0 || here.targetLink < 0) continue;
            // Targets come from the stage's file: one past the group's ships or links is none.
            const auto t = static_cast<std::uint32_t>(here.targetShip), u = static_cast<std::uint32_t>(here.targetLink);
            // Must come before the mark below, which would otherwise write outside the bit array.
            if (t >= kShips || u >= kLinks) continue;
            // Keeps the pair from being solved a second time when the loop reaches the far end.
            mark(t * kLinks + u);
            SShipLinks* theirs = GetShipLinks(group.ships[t]);
            if (theirs == nullptr) continue;
            SShipLink& there = theirs->links[u];
            // Both ends must have finished linking, but one enabled end is enough.
            if (there.state != SShipLink::kLinked || (here.enabled == 0 && there.enabled == 0)) continue;
            float p[3], q[3];
            if (!GetShipLinkPoint(group.ships[s], k, p) || !GetShipLinkPoint(group.ships[t], u, q)) continue;
            if (!SolveChainPair(here.reach, there.reach, p, q, &here.angle, &there.angle)) continue;
            here.solved = there.solved = 1;
            ++solved;
        }
    }
    return solved;
}
