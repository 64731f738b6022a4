#pragma once
// The program's collision world: made at start-up over the archive's collision data
// (each shape set's shapes, the bare mesh and hull, the first terrain heightfield) with
// a walking capsule in it, and stepped once a frame: the walker moves, the world finds
// and tests its pairs and delivers the hits, and the ground under the walker is asked.
#include <cstdint>

namespace fzgl {
class CCollisionWorld;
}

struct S_APP_COLLISION_STATS {
    std::uint64_t objects;
    std::uint64_t frames;
    std::uint64_t pairsTested;
    std::uint64_t hits;
    std::uint64_t groundFound;  // frames whose height query met a surface
};

// Without collision data (no context) nothing is made; start-up goes on either way.
bool CreateAppCollisionWorld();
// Logs "Collision World : ..." with the frame statistics and frees the world.
void DestroyAppCollisionWorld();
// One frame; nothing without a world.
void UpdateAppCollisionWorld();
fzgl::CCollisionWorld* GetAppCollisionWorld();
S_APP_COLLISION_STATS GetAppCollisionStats();
