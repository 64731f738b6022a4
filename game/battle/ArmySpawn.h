#pragma once
// How units enter the battle after its start: a spawn takes a free slot of its own
// range, places the unit and sets up its AI record. Also the moves that teleport a
// unit and the lifts that keep a point on the ground.
#include "engine/math/MathTypes.h"
#include "game/data/UnitKey.h"

#include <cstdint>

class CArmy;
struct S_PLACEMENT_RECORD;

// What a caller asks a spawn for.
struct SSpawnRequest {
    std::int32_t side = 1;
    CUnitKey key;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float facing = 0.0f;
    std::int32_t waveIndex = -1;
    std::int32_t spawnPointIndex = -1;
    std::int32_t squadIndex = -1;
    std::uint8_t special = 0;
    std::int32_t spawnValue = -1;
};

// Slots 64..463 in turn from the shared cursor, at most 400 tries; 536 on failure.
std::uint32_t SpawnUnit(const SSpawnRequest& request);
bool SetupSpawnedUnit(CArmy* army, std::int32_t side, const Vector4& position, float facing, const CUnitKey& key);
// The unit's AI rank after its AI records are set up.
std::int32_t InitUnitAi(CArmy* army, bool applyAiData);
std::uint32_t SpawnIntoSlot(std::uint32_t slot, const S_PLACEMENT_RECORD& record);
// The first free slot of 464..487 beside the owner: the type's offset, else behind or
// beside the owner where the ground is fit, else the owner's own point.
std::uint32_t SpawnCompanionUnit(std::uint32_t ownerSlot, const CUnitKey& key);
// The first free slot of 64..463, on the parent's side and link.
std::uint32_t SpawnChildUnit(std::uint32_t parentSlot, const CUnitKey& key, const Vector4& position, float facing);
// The first free slot of 64..463 on the summoner's side, recording the summoner.
std::uint32_t SpawnSummonedUnit(std::uint32_t summonerSlot, const CUnitKey& key, const Vector4& position, float yaw);
// The first free slot of 520..535.
std::uint32_t SpawnGuestUnit(std::int32_t side, const Vector4& position, float facing, const CUnitKey& key);
// The guardian of spawn point 0..63 in the first free slot of 504..519, at the point's
// front with the scenario record's monster and HP percent.
std::uint32_t SpawnGuardianUnit(std::uint32_t spawnPoint);
// An anchor point of the stage's area-group table: x, y, z and an angle in whole
// degrees, read from the table's bytes.
struct SAreaGroupAnchor {
    std::int32_t x = 0, y = 0, z = 0, angleDegrees = 0;
};
// Guard anchors 0..31; false outside them or without a world.
bool GetGuardAnchor(std::uint32_t index, SAreaGroupAnchor* out);
// Spawn anchors 0..63 and respawn anchors 0..31, paired with the points of one index.
bool GetSpawnAnchor(std::uint32_t index, SAreaGroupAnchor* out);
bool GetRespawnAnchor(std::uint32_t index, SAreaGroupAnchor* out);
// An anchor's angle clamped to 0..360 degrees, then into (-180, 180], in radians.
float AnchorAngleToRadians(std::int32_t degrees);
// Arms entry 0..15 of the scenario in slot 488 + index, at guard anchor index on side 0;
// 536 for an unused entry, an arms id outside 0..9 or a failed set-up.
std::uint32_t SpawnArmsUnit(std::uint32_t index);
// An enemy of the packed key (id, kind << 16, party << 24).
std::uint32_t SpawnEnemyAt(const Vector4& position, float facing, std::uint32_t packedKey);
// Takes an active unit out of play without a killer: its actor goes back to the pool,
// its defeat is booked and it leaves the AI, its side and the field.
void RemoveArmyUnit(std::uint32_t slot);
// Teleports an active unit on a side to a point inside the field.
void MoveUnitTo(std::uint32_t slot, const Vector4& position, float facing);
// The party members other than the first player's unit, moved around the position at
// their regroup offsets turned by the yaw; unless kept, a point off the player's area
// is the player's own. The AI's camera focus goes to the position.
void RegroupParty(const Vector4& position, float yaw, bool keepPositions);
void RegroupPartyAtPlayer();
void LiftToGround(Vector4* position);
void LiftToTerrain(Vector4* position);
void MarkUnitFlag22(CArmy* army);
void UpdateUnitNow(std::uint32_t slot);
