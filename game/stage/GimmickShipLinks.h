#pragma once
// The chain links of ships and harbours: each has four link points (its objects 1..4),
// each joined to a link point of another ship of the same ship group, and once a step the
// group's chain solver works out at which angle each half of a joined chain hangs. The
// link targets and the chain each point lets out come from the owner's kind-0 block of
// the stage's gimmick data (outside bytes: only what the block holds is read).
#include <cstdint>

class CGimmickBasic;
class CGimmickData;
struct SGimmickShipGroup;

struct SShipLink {
    static constexpr std::uint32_t kFree = 0, kLinking = 1, kLinked = 2, kUnlinking = 3;
    std::int16_t targetShip = -1;
    std::int16_t targetLink = -1;
    std::uint32_t state = kFree;
    float angle = 0.0f;
    // How much chain the point lets out (the solver takes 100 of it as the fitting).
    float reach = 0.0f;
    // Time left of a linking or unlinking.
    float timer = 0.0f;
    std::uint8_t enabled = 0;
    std::uint8_t solved = 0;
};

struct SShipLinks {
    static constexpr std::uint32_t kLinks = 4;
    // Linking and unlinking take this long before the link is joined or free.
    static constexpr float kChangeSeconds = 1.0f;
    // The kind-0 block: four (i16 target ship, i16 target link) pairs, then optionally
    // the four points' reach (f32 each).
    static constexpr std::uint32_t kTargetBytes = 16, kReachBytes = 32;

    SShipLink links[kLinks];

    // The owner's block (by its id) read: a link whose target ship and link are both 0 or
    // more starts joined, any other free. Without data every link is free.
    void Init(const CGimmickData* data, std::int32_t id);
    // Action 0 free at once, 1 start linking, 2 joined at once, 3 start unlinking; false
    // for a link or action outside 0..3 and for linking a joined or unlinking a free link.
    bool Request(std::uint32_t link, std::uint32_t action);
    // Four saved link states; a word outside 0..3 loads as free.
    void Load(const std::uint32_t words[kLinks]);
    // Linking and unlinking run out into joined and free.
    void Update(float dt);
};

// The links of a ship or harbour; null for any other gimmick.
SShipLinks* GetShipLinks(CGimmickBasic* gimmick);
// The position of link point k (the owner's object k + 1); false without that object.
bool GetShipLinkPoint(CGimmickBasic* gimmick, std::uint32_t k, float out[3]);

inline constexpr float kChainLengthOffset = 100.0f;
inline constexpr float kChainEpsilon = 1.1920929e-5f;

// The angles of one joined pair: a and b the two points' reach minus the offset, p and q
// their positions. False (angles untouched) for too short a reach or coincident points.
bool SolveChainPair(float reachA, float reachB, const float p[3], const float q[3], float* angleA, float* angleB);
// Every joined pair of the group solved once, from the end of the lower ship index (or
// the lower link on the same ship). Pairs naming a ship outside 0..63 or a link outside
// 0..3, a missing ship, a link not joined at both ends or without an enabled end are
// skipped and keep their angles. The number of pairs solved.
std::uint32_t SolveShipChains(SGimmickShipGroup& group);
