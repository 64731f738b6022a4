/*
 * Puts new units into the battle's fixed table of army slots, and moves or removes units already
 * there. A spawn picks a slot from its own range, or is given one, and hands it to
 * SetupSpawnedUnit, which resets the record, places it through CArmy::Place and starts its AI
 * records. What is particular to one kind of spawn, such as links, flags or spawn fields, is
 * written after that, since the reset would wipe it. Failure is reported as slot 536,
 * CBattle::kArmyCount. The battle and its managers are singletons that may be absent, so they are
 * tested before use.
 */
#include "game/battle/ArmySpawn.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "engine/math/MathVector.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

// General spawns use slots 64 to 463. The ranges behind it belong to the other spawns here: 464 to
// 487 companions, 488 to 503 arms units, 504 to 519 guardians, 520 to 535 guests. Widening one
// range would make two kinds of spawn compete for the same slots.
constexpr std::uint32_t kSpawnFirst = 64;
constexpr std::uint32_t kSpawnEnd = 464;
// One try per slot of the range, 464 - 64 = 400, so SpawnUnit gives up after one full lap.
constexpr std::uint32_t kSpawnTries = 400;

CBattle* SpawnWorld() { return CBattle::GetInstance(); }

// The first slot of [first, end) without an active unit; 536 when none.
std::uint32_t FirstFreeSlot(std::uint32_t first, std::uint32_t end) {
    CBattle* world = SpawnWorld();
    if (world == nullptr) return CBattle::kArmyCount;
    for (std::uint32_t slot = first; slot < end; ++slot) {
        if (!world->GetArmy(slot).IsActive()) return slot;
    }
    return CBattle::kArmyCount;
}

// The id is tested as a signed 16-bit number, so 0x8000 and above count as negative and are
// refused. CArmy::AssignKey applies the same test.
bool IsKeyAllowed(const CUnitKey& key) { return key.kind != CUnitKey::kNone && static_cast<std::int16_t>(key.id) >= 0; }

} // namespace

// Has to run after CArmy::Place, because it reads what Place wrote: the side, the side's key unit
// list and the role bits in the second flag word. Without an AI manager or an army it returns 0
// and changes nothing.
std::int32_t InitUnitAi(CArmy* army, bool /*applyAiData*/) {
    CAlgManager* ai = CAlgManager::GetInstance();
    if (ai == nullptr || army == nullptr) return 0;
    CAlgArmy* record = ai->GetArmy(army->GetSlot());
    record->Start(army->GetSlot());
    if (army->IsActorBacked()) record->BindActor(static_cast<std::uint32_t>(army->GetActorId()));
    // In a scene without combat the unit's villager mover takes it on too.
    if (CAlgVillager* villager = ai->GetVillager(army->GetSlot())) {
        villager->BindToUnitSlot(army->GetSlot());
        if (army->IsActorBacked()) villager->BindToActor(static_cast<std::uint32_t>(army->GetActorId()));
    }
    const CBattle* world = SpawnWorld();
    const S_BATTLE_SIDE* side = world != nullptr && army->IsOnSide() ? world->GetSide(static_cast<std::uint32_t>(army->GetSide())) : nullptr;
    if (side != nullptr) {
        // No more than the first six key units of the side are looked at. Place puts units of
        // entry roles 1, 3 and 6 on this list.
        for (std::int32_t i = 0; i < side->keyUnits.GetCount() && i < 6; ++i) {
            if (side->keyUnits.Get(i) == army->GetSlot()) record->MarkFlag(18);
        }
    }
    // Place sets bit 1 for entry roles 3 and 6, bit 2 for role 4 and bit 3 for role 2. The first
    // brings AI flags 17, 18 and 19, the other two bring flag 17.
    if ((army->GetFlags2() & 2u) != 0) record->SetFlags(record->GetFlags() | (1ull << 17) | (1ull << 18) | (1ull << 19));
    if ((army->GetFlags2() & 0xCu) != 0) record->MarkFlag(17);
    return GetUnitAiRank(army->GetSlot());
}

// On false the record has already been reset, so what it held before is gone even though no unit
// was placed. The spawns then report 536.
bool SetupSpawnedUnit(CArmy* army, std::int32_t side, const Vector4& position, float facing, const CUnitKey& key) {
    if (army == nullptr) return false;
    // kNoSlot tells Reset to keep the slot number the record already has. The steps below rely on
    // GetSlot() still naming its place in the table.
    army->Reset(CArmy::kNoSlot);
    // A unit spawned into a slot starts without an actor; its actor comes later.
    army->SetActorId(-1);
    if (!army->Place(side, position, facing, key)) return false;
    (void)InitUnitAi(army, false);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::uint32_t slot = army->GetSlot();
    // Battle flag 20 gives new units flag 14, except in the guest range 520 to 535. Set before
    // Reset, the flag would be cleared again.
    if (env != nullptr && env->IsBattleFlagSet(20) && (slot < 520 || slot > 535)) army->SetFlags(1ull << 14);
    return true;
}

// Searches from a cursor kept in the battle instead of from slot 64, so a slot that has just been
// freed is usually not reused until the cursor comes round again.
std::uint32_t SpawnUnit(const SSpawnRequest& request) {
    CBattle* world = SpawnWorld();
    // The unsigned cast folds two tests into one: side -1 becomes 4294967295 and fails just as
    // side 2 does.
    if (world == nullptr || static_cast<std::uint32_t>(request.side) > 1 || !IsKeyAllowed(request.key)) return CBattle::kArmyCount;
    std::uint32_t slot = CBattle::kArmyCount;
    for (std::uint32_t attempt = 0; attempt < kSpawnTries; ++attempt) {
        const std::uint32_t s = world->GetSpawnCursor();
        // The cursor moves on before the slot is tested, so the next spawn starts behind the slot
        // taken here, even if the set-up fails. From 463 the next value would be 464, which wraps
        // to 64.
        world->SetSpawnCursor(s + 1 >= kSpawnEnd ? kSpawnFirst : s + 1);
        if (!world->GetArmy(s).IsActive()) {
            slot = s;
            break;
        }
    }
    if (slot >= CBattle::kArmyCount) return CBattle::kArmyCount;
    CArmy& army = world->GetArmy(slot);
    if (!SetupSpawnedUnit(&army, request.side, request.position, request.facing, request.key)) return CBattle::kArmyCount;
    // Written after the set-up because Reset stores -1 in the spawn fields and clears the flags.
    army.SetSpawnFields(request.waveIndex, request.spawnPointIndex, request.squadIndex, request.spawnValue);
    if (request.special != 0) army.SetFlags(1ull << 29);
    return slot;
}

// The caller chooses the slot, and its record is reset whatever its state, so it must be one the
// caller may overwrite.
std::uint32_t SpawnIntoSlot(std::uint32_t slot, const S_PLACEMENT_RECORD& record) {
    CBattle* world = SpawnWorld();
    if (world == nullptr || slot >= CBattle::kArmyCount) return CBattle::kArmyCount;
    CArmy& army = world->GetArmy(slot);
    if (!SetupSpawnedUnit(&army, record.side, record.position, record.direction, record.key)) return CBattle::kArmyCount;
    // Bit 1 is the held bit. CBattle::ActivateUnit reads and clears it, and CArmy::ApplyMove
    // leaves the unit grid alone while it is set.
    if (record.flag != 0) army.SetFlags(1ull << 1);
    // A negative valueA leaves the -1 that Reset stored.
    if (record.valueA >= 0) army.SetSpawnValue(record.valueA);
    // -1 means no gimmick. Otherwise the link is made from both ends: the unit keeps the gimmick's
    // id, and the battle services are given the unit's slot.
    if (record.valueB != -1) {
        army.SetLinkedGimmickId(record.valueB);
        GetBattleServices().BindLinkedGimmick(record.valueB, slot);
    }
    return slot;
}

// Scans upward from slot 64 and does not move the shared cursor of SpawnUnit. The side is the
// summoner's, so a summoner on neither side 0 nor 1 makes Place refuse the unit.
std::uint32_t SpawnSummonedUnit(std::uint32_t summonerSlot, const CUnitKey& key, const Vector4& position, float yaw) {
    CBattle* world = SpawnWorld();
    const CArmy* summoner = world != nullptr ? world->GetArmyOrNull(summonerSlot) : nullptr;
    const std::uint32_t slot = FirstFreeSlot(kSpawnFirst, kSpawnEnd);
    if (summoner == nullptr || slot >= CBattle::kArmyCount) return CBattle::kArmyCount;
    CArmy& army = world->GetArmy(slot);
    if (!SetupSpawnedUnit(&army, summoner->GetSide(), position, yaw, key)) return CBattle::kArmyCount;
    army.SetControllerLinkSlot(summonerSlot);
    return slot;
}

// A summoned unit that also joins its parent's link.
std::uint32_t SpawnChildUnit(std::uint32_t parentSlot, const CUnitKey& key, const Vector4& position, float facing) {
    const std::uint32_t slot = SpawnSummonedUnit(parentSlot, key, position, facing);
    CBattle* world = SpawnWorld();
    // A valid slot proves that the world and the parent exist, since SpawnSummonedUnit returns 536
    // without them. That is why neither is tested here.
    if (slot < CBattle::kArmyCount) world->GetArmy(slot).SetLinkIndex(world->GetArmy(parentSlot).GetLinkIndex());
    return slot;
}

std::uint32_t SpawnGuestUnit(std::int32_t side, const Vector4& position, float facing, const CUnitKey& key) {
    const std::uint32_t slot = FirstFreeSlot(520, 536);
    CBattle* world = SpawnWorld();
    if (world == nullptr || slot >= CBattle::kArmyCount) return CBattle::kArmyCount;
    if (!SetupSpawnedUnit(&world->GetArmy(slot), side, position, facing, key)) return CBattle::kArmyCount;
    return slot;
}

namespace {

// Byte offsets of three anchor tables inside the area-group table. With 24 bytes to a record,
// spawn anchor 2 starts at 1600 + 2 * 24 = 1648.
constexpr std::uint32_t kSpawnAnchorOffset = 1600;
constexpr std::uint32_t kGuardAnchorOffset = 3904;
constexpr std::uint32_t kRespawnAnchorOffset = 6976;
constexpr std::uint32_t kAnchorBytes = 24;

std::int32_t AnchorWord(const std::uint8_t* bytes) {
    // Builds the word from its bytes, lowest first, so neither the table's alignment nor the
    // machine's byte order matters: the hex bytes 10 27 00 00 give 10000. The bytes are made
    // unsigned before the shift because a high bit moved to the top of a signed int would
    // overflow.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

bool ReadAreaGroupAnchor(std::uint32_t offset, std::uint32_t index, std::uint32_t count, SAreaGroupAnchor* out) {
    const CBattle* world = SpawnWorld();
    if (world == nullptr || index >= count || out == nullptr) return false;
    // The index has to be checked against count first, as this arithmetic has no bound of its own
    // and would run on into the next table.
    const std::uint8_t* record = world->GetAreaGroupTable() + offset + index * kAnchorBytes;
    out->x = AnchorWord(record);
    out->y = AnchorWord(record + 4);
    out->z = AnchorWord(record + 8);
    // The angle is at byte 16, not right behind z; the word at byte 12 is skipped.
    out->angleDegrees = AnchorWord(record + 16);
    return true;
}

} // namespace

bool GetGuardAnchor(std::uint32_t index, SAreaGroupAnchor* out) { return ReadAreaGroupAnchor(kGuardAnchorOffset, index, 32, out); }
bool GetSpawnAnchor(std::uint32_t index, SAreaGroupAnchor* out) { return ReadAreaGroupAnchor(kSpawnAnchorOffset, index, 64, out); }
bool GetRespawnAnchor(std::uint32_t index, SAreaGroupAnchor* out) {
    return ReadAreaGroupAnchor(kRespawnAnchorOffset, index, 32, out);
}

float AnchorAngleToRadians(std::int32_t degrees) {
    // Clamping comes first, so -90 becomes 0 and not 270. After it 270 turns into -90, about
    // -1.571 radians, while 180 stays and 360 becomes 0.
    degrees = degrees < 0 ? 0 : (degrees > 360 ? 360 : degrees);
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
    return static_cast<float>(degrees) * 0.017453292f;
}

std::uint32_t SpawnArmsUnit(std::uint32_t index) {
    CBattle* world = SpawnWorld();
    SAreaGroupAnchor anchor;
    if (world == nullptr || index > 15 || !GetGuardAnchor(index, &anchor)) return CBattle::kArmyCount;
    const S_ARMS_ENTRY& entry = world->GetScenarioObjects().arms[index];
    if (entry.state == 1 || entry.armsId < 0 || entry.armsId > 9) return CBattle::kArmyCount;
    // The anchor's own y is not used. The height starts at 0, and Place raises it to the terrain
    // or ground below the point.
    const Vector4 at = {static_cast<float>(anchor.x), 0.0f, static_cast<float>(anchor.z), 1.0f};
    // An arms entry owns a fixed slot, so there is no search: index 3 goes to slot 491.
    const std::uint32_t slot = 488 + index;
    const CUnitKey key = CUnitKey::Make(static_cast<std::uint16_t>(entry.armsId), CUnitKey::kArms);
    return SetupSpawnedUnit(&world->GetArmy(slot), 0, at, AnchorAngleToRadians(anchor.angleDegrees), key) ? slot : CBattle::kArmyCount;
}

std::uint32_t SpawnEnemyAt(const Vector4& position, float facing, std::uint32_t packedKey) {
    SSpawnRequest request;
    request.side = 1;
    // Unpacks from the low end: 0x01020018 gives id 24, kind 2 and party 1.
    request.key = CUnitKey::Make(static_cast<std::uint16_t>(packedKey & 0xFFFFu), static_cast<std::uint8_t>(packedKey >> 16 & 0xFFu),
                                 static_cast<std::uint8_t>(packedKey >> 24));
    request.position = position;
    request.facing = facing;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Word 21 of parameter block 1 sets the chance, 0 without the blocks. SpawnUnit turns special
    // into unit flag 29.
    request.special = RandomChance(blocks != nullptr ? blocks->Get(1, 21) : 0) ? 1 : 0;
    return SpawnUnit(request);
}

// A refused move is not reported to the caller. The position goes through ApplyMove because that
// also refreshes the area index and the unit grid, which a plain write would leave behind.
void MoveUnitTo(std::uint32_t slot, const Vector4& position, float facing) {
    CBattle* world = SpawnWorld();
    CArmy* army = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    if (army == nullptr || !army->IsActive() || !army->IsOnSide()) return;
    // NaN fails every comparison and stays off the field too.
    if (!(position.x >= 0.0f && position.x < 64000.0f && position.z >= 0.0f && position.z < 64000.0f && position.y >= 0.0f)) return;
    army->ApplyMove(position);
    army->SetDirection(facing);
}

namespace {

CArmy* FirstPlayerUnit(CBattle& world) {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? world.GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
}

} // namespace

void RegroupParty(const Vector4& position, float yaw, bool keepPositions) {
    CBattle* world = SpawnWorld();
    CArmy* player = world != nullptr ? FirstPlayerUnit(*world) : nullptr;
    if (player == nullptr) return;
    // The player is skipped in the loop and so stays put, which keeps this area valid for the
    // whole pass.
    const std::uint32_t area = player->GetAreaIndex();
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    std::uint32_t moved = 0;
    for (std::uint32_t p = 0; p < CBattle::kPartySize; ++p) {
        const std::uint32_t slot = world->GetPartyUnitSlot(p);
        if (slot >= CBattle::kArmyCount || slot == player->GetSlot()) continue;
        // moved counts the members handled, not party indexes, so skipping the player leaves no
        // gap in the offset pairs: the first member reads words 77 and 78, the next 79 and 80. It
        // advances even if MoveUnitTo then refuses the point.
        const std::uint32_t word = 77 + 2 * moved++;
        const Vector4 offset = {blocks != nullptr ? static_cast<float>(blocks->Get(1, word)) : 0.0f, 0.0f,
                                blocks != nullptr ? static_cast<float>(blocks->Get(1, word + 1)) : 0.0f, 0.0f};
        Vector4 turned;
        (void)Vector4RotateY(&turned, &offset, yaw);
        Vector4 point = {position.x + turned.x, position.y + turned.y, position.z + turned.z, 1.0f};
        // Area numbers are compared, so a point just across an area border counts as off, however
        // near it is. Several members can end up on the player's own position this way.
        if (!keepPositions && world->GetAreaIndexAt(point, true) != area) point = player->GetPosition();
        MoveUnitTo(slot, point, yaw);
    }
    if (CAlgManager* ai = GetAlgManager()) ai->SetCameraFocus(position);
}

void RegroupPartyAtPlayer() {
    CBattle* world = SpawnWorld();
    const CArmy* player = world != nullptr ? FirstPlayerUnit(*world) : nullptr;
    if (player != nullptr) RegroupParty(player->GetPosition(), player->GetDirection(), false);
}

void LiftToTerrain(Vector4* position) {
    const float terrain = GetBattleServices().GetTerrainHeight(position->x, position->z);
    // The larger value wins, so a point already above the terrain keeps its height.
    position->y = std::fmax(position->y, terrain);
}

void LiftToGround(Vector4* position) {
    LiftToTerrain(position);
    const IBattleServices& services = GetBattleServices();
    const float cell = services.GetAreaCellValue(position->x, position->z);
    // A cell value of 30000 or more is not taken as a height, and the ground is looked up from
    // above instead. CArmy::Place uses the same limit, so the two must change together.
    const float ground = cell < 30000.0f ? cell : services.GetGroundHeightFromAbove(position->x, position->z);
    position->y = std::fmax(position->y, ground);
}

void MarkUnitFlag22(CArmy* army) {
    if (army == nullptr) return;
    // Flag 21 is cleared first so that it does not remain set beside 22.
    army->ClearFlags(1ull << 21);
    army->SetFlags(1ull << 22);
}

void UpdateUnitNow(std::uint32_t slot) {
    CBattle* world = SpawnWorld();
    CArmy* army = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    if (army != nullptr && army->IsActive() && army->IsOnSide()) army->Update();
}

std::uint32_t SpawnGuardianUnit(std::uint32_t spawnPoint) {
    CBattle* world = SpawnWorld();
    if (world == nullptr || spawnPoint > 63) return CBattle::kArmyCount;
    const S_SPAWN_POINT_RECORD& record = world->GetScenarioObjects().spawnPoints[spawnPoint];
    S_SPAWN_POINT* point = world->GetSpawnPointRecord(spawnPoint);
    // The scenario record says whether the point is in use, and the battle's own spawn point must
    // exist with a valid index. Both are settled before a slot is looked for.
    if (record.state == 1 || record.enabled != 1 || point == nullptr || point->index < 0) return CBattle::kArmyCount;
    const std::uint32_t slot = FirstFreeSlot(504, 520);
    if (slot >= CBattle::kArmyCount) return CBattle::kArmyCount;
    const Vector4 at = point->GetFrontPoint();
    CArmy& army = world->GetArmy(slot);
    const CUnitKey key = CUnitKey::Make(static_cast<std::uint16_t>(record.monsterId), CUnitKey::kEnemyMonster);
    // The id is tested at its full width before the set-up, so a negative one leaves the slot's
    // record untouched.
    if (record.monsterId < 0 || !SetupSpawnedUnit(&army, 1, at, point->direction, key)) return CBattle::kArmyCount;
    army.SetFlags2(1u << 8);
    army.SetSpawnFields(-1, static_cast<std::int32_t>(spawnPoint), -1, -1);
    point->guardianSlot = slot;
    // A percentage of the HP that Place gave: 2000 at 150 percent is 3000. The product is 64 bits
    // wide so that it cannot overflow before the division.
    const std::int64_t hp = static_cast<std::int64_t>(army.GetMaxHp()) * record.hpPercent / 100;
    const std::int32_t m = static_cast<std::int32_t>(hp < 0 ? 0 : (hp > 999999 ? 999999 : hp));
    // The maximum goes first: raising it does not refill the unit, and HP set earlier would be
    // measured against the old maximum.
    army.SetMaxHp(m);
    (void)army.SetHp(m);
    if (CAlgManager* ai = CAlgManager::GetInstance()) {
        CAlgArmy* guard = ai->GetArmy(slot);
        guard->IssueOrderAt(0, point->area, at, point->direction, false);
        guard->ClearRequestsAndLinks();
        guard->MarkFlag(17);
    }
    return slot;
}

namespace {

// A companion's point is fit on first-tier ground not far above or below its owner.
bool IsCompanionPointFit(const Vector4& point, float ownerHeight) {
    const CBattle* world = SpawnWorld();
    const std::uint32_t area = world != nullptr ? world->GetAreaIndexAt(point, true) : 160;
    // 160 stands for no area, and area 0 is refused too. Without parameter blocks the limit below
    // is 0, so a point passes only at exactly the owner's height.
    const S_BATTLE_AREA* record = area >= 1 && area < 160 ? world->GetArea(area) : nullptr;
    if (record == nullptr || record->kind != 1) return false;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const float limit = blocks != nullptr ? static_cast<float>(blocks->Get(1, 18)) : 0.0f;
    return std::fabs(GetBattleServices().GetAreaCellValue(point.x, point.z) - ownerHeight) <= limit;
}

// Wraps once, which is enough for a heading within half a circle plus a turn of up to half a
// circle: 3.0 + 3.14 = 6.14 becomes about -0.14.
float WrapHeading(float a) {
    constexpr float kTwoPi = 6.2831855f;
    if (a > 3.1415927f) a -= kTwoPi;
    if (a < -3.1415927f) a += kTwoPi;
    return a;
}

} // namespace

std::uint32_t SpawnCompanionUnit(std::uint32_t ownerSlot, const CUnitKey& key) {
    CBattle* world = SpawnWorld();
    const CArmy* owner = world != nullptr ? world->GetArmyOrNull(ownerSlot) : nullptr;
    const std::uint32_t slot = FirstFreeSlot(464, 488);
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const auto* type = types != nullptr ? dynamic_cast<const CBattleUnitType*>(types->FindUnitType(key)) : nullptr;
    if (owner == nullptr || slot >= CBattle::kArmyCount || type == nullptr) return CBattle::kArmyCount;
    const Vector4 p = owner->GetPosition();
    const float f = owner->GetDirection();
    const Vector4 offset = {static_cast<float>(type->GetAllyValueB()), static_cast<float>(type->GetAllyValueC()),
                            static_cast<float>(type->GetAllyValueD()), 0.0f};
    Vector4 turned;
    (void)Vector4RotateY(&turned, &offset, f);
    Vector4 point = {p.x + turned.x, p.y + turned.y, p.z + turned.z, 1.0f};
    if (!IsCompanionPointFit(point, p.y)) {
        const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
        const float distance = blocks != nullptr ? static_cast<float>(blocks->Get(1, 19)) : 0.0f;
        bool found = false;
        // Behind the owner first, then a quarter turn to one side and to the other. The first fit
        // point wins.
        for (const float turn : {3.1415927f, 1.5707964f, -1.5707964f}) {
            const float heading = WrapHeading(f + turn);
            // Heading 0 points along +z, so the sine goes to x and the cosine to z. For an owner
            // facing 0, the half turn puts the point at z minus distance.
            point = {p.x + distance * std::sin(heading), p.y, p.z + distance * std::cos(heading), 1.0f};
            if (IsCompanionPointFit(point, p.y)) {
                found = true;
                break;
            }
        }
        // Without the AI's passage test to fall back on, the owner's own point.
        if (!found) point = p;
    }
    CArmy& army = world->GetArmy(slot);
    // Place leaves the type's random height offset out for slots 464 to 487, so a companion starts
    // at ground height.
    if (!SetupSpawnedUnit(&army, owner->GetSide(), point, f, key)) return CBattle::kArmyCount;
    army.SetFlags(1ull << 28);
    army.SetControllerLinkSlot(ownerSlot);
    return slot;
}

void CBattle::ActivateUnit(std::uint32_t slot) {
    CArmy* army = GetArmyOrNull(slot);
    if (army == nullptr) return;
    // A held unit was out of the grid (bit 1); the grid moves only units it holds.
    const bool wasHeld = (army->GetFlags() & (1ull << 1)) != 0;
    army->ClearFlags(1ull << 1);
    if (S_BATTLE_SIDE* side = army->IsOnSide() ? GetSide(static_cast<std::uint32_t>(army->GetSide())) : nullptr) {
        (void)S_BATTLE_SIDE::AddUniqueUnit(side->units, slot);
        if (wasHeld) (void)m_unitGrid.Insert(static_cast<std::uint32_t>(army->GetSide()), slot, m_unitGrid.GetCellIndex(army->GetPosition()));
    }
    CAlgManager* ai = CAlgManager::GetInstance();
    CAlgArmy* record = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    // A record that already runs is left alone, so activating a unit twice does not start its AI
    // afresh.
    if (record != nullptr && !record->IsRunning()) (void)InitUnitAi(army, false);
}

void RemoveArmyUnit(std::uint32_t slot) {
    CBattle* world = SpawnWorld();
    CArmy* army = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    if (army == nullptr || !army->IsActive()) return;
    // The actor goes first: a unit with an actor stays on the field.
    if (army->IsActorBacked()) {
        if (CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance())
            actors->DetachActor(static_cast<std::uint32_t>(army->GetActorId()));
    }
    army->KillNow();
}
