/*
 * Answers questions about the stage at a world point: ground and ceiling height, area kind, wall
 * contacts and zone points. Heights come from the terrain grids and from vertical rays against the
 * stage objects' collision bodies, and GetGroundHeight takes the higher of the two. Wall and zone
 * questions go to the area data, with the null checks and fallback answers added here. The state
 * kept between calls is a table of atomic deck records and a counter of the answers it had no room
 * for; GetGroundHeight feeds them and ResetStageDeckGround empties them.
 */
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageQueries.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/ai/manager/AlgServices.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageAreaData.h"

#include <atomic>
#include <cmath>

namespace {

// Top of the height range: heights are clamped to it, and it is the ceiling where nothing lower is
// known.
constexpr float kQueryTop = 30000.0f;
constexpr float kQueryDefaultExtent = 64000.0f;
constexpr Vector4 kQueryUp = {0.0f, 1.0f, 0.0f, 0.0f};
// Groups 3 and 4: the stage objects' collision bodies.
constexpr std::uint64_t kStageObjectGroups = 24;

// Written so that a NaN fails the first comparison and comes out as 0.
float ClampQueryHeight(float h) { return h > 0.0f ? (h < kQueryTop ? h : kQueryTop) : 0.0f; }

// An area that exists but is not loaded counts as absent, so callers need only the null test
// before using their fallback.
const CStageAreaData* LoadedArea() {
    const CStageAreaData* area = GetStageAreaData();
    return area != nullptr && area->IsLoaded() ? area : nullptr;
}

// Without a loaded area the kind is 0, which neither blocked test accepts, so nothing is blocked
// then.
std::int32_t QueryAreaKind(const Vector4& p) {
    const CStageAreaData* area = LoadedArea();
    return area != nullptr ? area->GetAreaKind(p) : 0;
}

// 0xA088 has bits 3, 7, 13 and 15 set, so those four kinds block. The range test comes first
// because a shift by a negative or too large count is undefined. The hard test below leaves out
// kind 13.
bool IsBlockedKind(std::int32_t kind) { return kind >= 0 && kind < 16 && ((0xA088u >> kind) & 1u) != 0; }
bool IsHardBlockedKind(std::int32_t kind) { return kind == 3 || kind == 7 || kind == 15; }

// A downward or upward ray through the battle collision world; a ray the world would
// refuse (no length, a coordinate that is not finite) is a miss.
std::int32_t CastStageRay(Vector4* hit, Vector4* normal, const Vector4& from, const Vector4& to,
                          fzgl::ICollisionObjectVisitor* visitor) {
    // The x and z of the end point are not tested, so callers pass the start's own x and z. The
    // negated comparison turns away a ray whose ends share one height.
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z) || !std::isfinite(to.y) ||
        !(std::fabs(to.y - from.y) > 0.0f))
        return -1;
    return CastCollisionRay(hit, normal, from, to, kStageObjectGroups, visitor);
}

// The model bits of the four 100-unit cells around the point's nearest corner.
bool HasModelBitsNear(const Vector4& p) {
    // A cheap filter in front of the ray cast: without a ground or obstacle bit in these cells, no
    // ray is sent.
    const StageAreaGrids* grids = GetStageAreaGrids();
    if (grids == nullptr) return false;
    // Adding 0.5 before truncating picks the nearest cell corner: x = 1234 gives 12.84, so corner
    // 12, and cells 11 and 12 are looked at, which cover 1100 to 1300.
    const float fx = p.x / 100.0f + 0.5f, fz = p.z / 100.0f + 0.5f;
    // Clamped before the cast, since converting a float outside the integer's range is undefined;
    // a NaN becomes 0. The 700 lies past the last cell, and the clamp to 639 below brings it back.
    const auto cx = static_cast<std::int64_t>(fx > 0.0f ? (fx < 700.0f ? fx : 700.0f) : 0.0f);
    const auto cz = static_cast<std::int64_t>(fz > 0.0f ? (fz < 700.0f ? fz : 700.0f) : 0.0f);
    for (std::int64_t dz = -1; dz <= 0; ++dz) {
        for (std::int64_t dx = -1; dx <= 0; ++dx) {
            const std::int64_t x = cx + dx, z = cz + dz;
            const auto ux = static_cast<std::uint32_t>(x < 0 ? 0 : (x > 639 ? 639 : x));
            const auto uz = static_cast<std::uint32_t>(z < 0 ? 0 : (z > 639 ? 639 : z));
            if (TestStageBit(grids->groundBits, ux, uz) || TestStageBit(grids->obstacleBits, ux, uz)) return true;
        }
    }
    return false;
}

// The terrain and its normal at a point already known to lie inside the stage off the
// void (kind 14).
float TerrainInside(Vector4* normalOut, const Vector4& position) {
    // Set before anything can return, so the caller has an upward normal even without grids.
    if (normalOut != nullptr) *normalOut = kQueryUp;
    const StageAreaGrids* grids = GetStageAreaGrids();
    if (grids == nullptr) return 0.0f;
    const float h = ClampQueryHeight(SampleStageTerrain(*grids, position.x, position.z, normalOut));
    // A sample at or below 0 is flattened to height 0, so the slope it came with no longer applies
    // and the normal goes back to straight up.
    if (h == 0.0f && normalOut != nullptr) *normalOut = kQueryUp;
    return h;
}

// The model ground under a point already known to lie inside the stage: one downward
// ray, only where the model bits say an object is near.
float GroundRayInside(const Vector4& position, Vector4* normalOut, std::int32_t* objectOut) {
    // Both outputs get their miss values first; the early returns below rely on that.
    if (normalOut != nullptr) *normalOut = kQueryUp;
    if (objectOut != nullptr) *objectOut = -1;
    if (!HasModelBitsNear(position)) return 0.0f;
    // The ray starts 50 above the point, so a surface slightly over it still counts as ground
    // while one further up does not: from y = 120 it starts at 170 and passes under a deck at 200.
    // With y at -50 or lower the start is 0, the ray has no length, and CastStageRay reports a
    // miss.
    const float top = position.y + 50.0f > 0.0f ? position.y + 50.0f : 0.0f;
    Vector4 hit{}, normal{};
    CHeightVisitor visitor;
    const std::int32_t id =
        CastStageRay(&hit, &normal, {position.x, top, position.z, 1.0f}, {position.x, 0.0f, position.z, 1.0f}, &visitor);
    // Only a hit above height 0 whose normal points upward is ground, so the underside of a model
    // is refused. The negated comparisons refuse a NaN too.
    if (id < 0 || id >= 1024 || !(hit.y > 0.0f) || !(normal.y > 0.0f)) return 0.0f;
    if (normalOut != nullptr) *normalOut = normal;
    // The caller gets the tag value of the body that was hit, not its collision id; GetGroundKind
    // and NoteDeckGround take this value as the stage object index.
    if (objectOut != nullptr)
        *objectOut = static_cast<std::int32_t>(GetTagValueOfObject(GetBattleCollisionObject(static_cast<std::uint32_t>(id))));
    return ClampQueryHeight(hit.y);
}

// Side test of a wall kind for the move (dx, dz).
bool WallSideBlocks(std::int32_t kind, float dx, float dz) { return CStageWalls::IsBehindWall(kind, dx, dz); }

// Shared body of the sphere sweeps; the mask chooses which walls take part. After a miss the
// caller's position and normal are left as they were, but type and mask are still written. With no
// loaded area or an inactive world nothing is written at all.
bool SweepWalls(const Vector4& from, const Vector4& to, float radius, Vector4* positionOut, Vector4* normalOut,
                std::int32_t mask, std::int32_t* typeOut, std::int32_t* maskOut, std::uint8_t* marks) {
    const CStageAreaData* area = LoadedArea();
    if (area == nullptr || !IsStageWorldActive()) return false;
    Vector4 position{}, normal{};
    std::int32_t type = 8, wallMask = 0;
    const bool hit = area->GetWalls().MoveSphere(from, to, radius, &position, &normal, &type, &wallMask, mask, true, marks);
    if (hit) {
        if (positionOut != nullptr) *positionOut = position;
        if (normalOut != nullptr) *normalOut = normal;
    }
    if (typeOut != nullptr) *typeOut = type;
    if (maskOut != nullptr) *maskOut = wallMask;
    return hit;
}

} // namespace

// Both edges belong to the stage. An area 40 cells wide reaches from x = 0 to x = 20000, and
// without a loaded area the side is 64000. A NaN coordinate is outside, as its comparisons fail.
bool IsInsideStage(const Vector4& position) {
    const CStageAreaData* area = LoadedArea();
    const float w = area != nullptr ? static_cast<float>(area->GetWidth()) * 500.0f : kQueryDefaultExtent;
    const float h = area != nullptr ? static_cast<float>(area->GetHeight()) * 500.0f : kQueryDefaultExtent;
    return position.x >= 0.0f && position.x <= w && position.z >= 0.0f && position.z <= h;
}

bool HasAreaHeaderFlag50() {
    const CStageAreaData* area = LoadedArea();
    return area != nullptr && area->GetHeaderU16(50) != 0;
}

bool IsBlockedAreaKindAt(const Vector4& position) { return IsBlockedKind(QueryAreaKind(position)); }
bool IsHardBlockedAreaKindAt(const Vector4& position) { return IsHardBlockedKind(QueryAreaKind(position)); }

// Changes the target in place. A blocked target goes back to the start point whole, height
// included.
void RevertBlockedMove(bool enabled, const Vector4& from, const Vector4& ref, Vector4* toInOut) {
    if (!enabled || toInOut == nullptr) return;
    if (IsBlockedAreaKindAt(*toInOut)) {
        *toInOut = from;
        return;
    }
    const float dx = toInOut->x - from.x, dz = toInOut->z - from.z;
    // Steps shorter than 3 on the ground plane are cancelled, but the height is taken from ref, so
    // a standing mover still follows it. A step of (2, 2) is 2.83 long and is cancelled; (3, 0) is
    // kept.
    if (std::sqrt(dx * dx + dz * dz) < 3.0f) *toInOut = {from.x, ref.y, from.z, from.w};
}

// A point outside the stage answers true to this and to both tests below, so a true result alone
// does not prove that the cell has that kind.
bool IsAreaKind11(const Vector4& position) { return !IsInsideStage(position) || QueryAreaKind(position) == 11; }
bool IsAreaKind12(const Vector4& position) { return !IsInsideStage(position) || QueryAreaKind(position) == 12; }
bool IsAreaKind14(const Vector4& position) { return !IsInsideStage(position) || QueryAreaKind(position) == 14; }

// The answers are tried in a fixed order: 1 for an inactive world, 9 when the caller asks for it,
// then the object's own kind, then the area's cell, and 0 without a loaded area.
std::int32_t GetGroundKind(const Vector4& position, std::int32_t objectIndex, bool asKind9) {
    if (!IsStageWorldActive()) return 1;
    if (asKind9) return 9;
    // A stage object the ground was found on (a deck, a bridge) names its own ground
    // kind in its definition; 16 and above leave the area's cell to answer.
    const CStageObjectManager* objects = GetStageObjectManager();
    const SStageObject* object =
        objects != nullptr && objectIndex >= 0 ? objects->GetObject(static_cast<std::uint32_t>(objectIndex)) : nullptr;
    // Zero is a real kind here, so only a negative value passes the question on to the area.
    if (const std::int32_t own = object != nullptr ? object->GetOwnGroundKind() : -1; own >= 0) return own;
    const CStageAreaData* area = LoadedArea();
    return area != nullptr ? area->GetCellGroundKind(position) : 0;
}

// An inactive world gives false whatever the threshold.
bool IsAreaCellValueAbove(std::uint32_t column, std::uint32_t row, std::uint32_t threshold) {
    return IsStageWorldActive() && GetAreaCellValueAt(column, row) > threshold;
}

// Blends the value of the point's 250-unit cell with its nearer neighbour along x and along z, so
// the result changes gradually across linked cells instead of jumping at their border.
float GetAreaCellValueInterpolated(const Vector4& position) {
    if (!IsStageWorldActive() || GetStageAreaGrids() == nullptr) return 0.0f;
    const std::uint32_t column = StageCoordinateWord(position.x) / 250u, row = StageCoordinateWord(position.z) / 250u;
    const auto v = static_cast<float>(GetAreaCellValueAt(column, row));
    // Values are taken to sit at cell centres. For x = 700 the column is 2, its centre is 625, and
    // the point lies right of it, so the neighbour is column 3.
    const float centreX = 250.0f * static_cast<float>(column) + 125.0f, centreZ = 250.0f * static_cast<float>(row) + 125.0f;
    const std::uint32_t nx = position.x >= centreX ? column + 1 : column - 1;
    const std::uint32_t nz = position.z >= centreZ ? row + 1 : row - 1;
    float vx = v, vz = v, valueX = v, valueZ = v;
    // The link must hold in both directions. Across a one-way link the values are not blended, and
    // the cell's own value stands along that axis.
    const bool alongX = AreAreaCellsLinkedAt(column, row, nx, row) && AreAreaCellsLinkedAt(nx, row, column, row);
    const bool alongZ = AreAreaCellsLinkedAt(column, row, column, nz) && AreAreaCellsLinkedAt(column, nz, column, row);
    if (alongX) {
        valueX = static_cast<float>(GetAreaCellValueAt(nx, row));
        // With x = 700, v = 100 and a neighbour of 200, the distance from the centre is 75, so the
        // result is 100 + 100 x 75 / 250 = 130.
        vx = v + (valueX - v) * std::fabs(position.x - centreX) / 250.0f;
    }
    if (alongZ) {
        valueZ = static_cast<float>(GetAreaCellValueAt(column, nz));
        vz = v + (valueZ - v) * std::fabs(position.z - centreZ) / 250.0f;
    }
    if (alongX && alongZ) {
        // The axis with the steeper change gets the greater weight. Continuing the example with a
        // z neighbour of 400 and the same offset of 75, vz is 190, dx is 100 and dz is 300, so w
        // is 0.25 and the result is 0.75 x 190 + 0.25 x 130 = 175.
        const auto dx = static_cast<std::uint32_t>(std::fabs(valueX - v)), dz = static_cast<std::uint32_t>(std::fabs(valueZ - v));
        // Without a difference on either axis the weight would be 0 / 0.
        if (dx + dz == 0) return v;
        const float w = static_cast<float>(dx) / static_cast<float>(dx + dz);
        return (1.0f - w) * vz + w * vx;
    }
    return alongX ? vx : (alongZ ? vz : v);
}

// Outside the stage and over kind 14 the height is 0 with an upward normal, so a height of 0 does
// not tell these cases from flat terrain at 0.
float GetTerrainHeightAndNormal(Vector4* normalOut, const Vector4& position) {
    if (normalOut != nullptr) *normalOut = kQueryUp;
    if (!IsInsideStage(position) || QueryAreaKind(position) == 14) return 0.0f;
    return TerrainInside(normalOut, position);
}

float CastGroundRay(const Vector4& position, Vector4* normalOut, std::int32_t* objectOut, bool skipSpecialModels) {
    // The stage objects whose model kinds 5..9 a skipping ray passes come with the
    // object manager; until then every hit counts.
    (void)skipSpecialModels;
    // GroundRayInside expects a point inside the stage, so the miss values it would set are
    // written here. Kind 14 is not tested, unlike in GetGroundHeight: a model over such a cell is
    // still found.
    if (!IsInsideStage(position)) {
        if (normalOut != nullptr) *normalOut = kQueryUp;
        if (objectOut != nullptr) *objectOut = -1;
        return 0.0f;
    }
    return GroundRayInside(position, normalOut, objectOut);
}

namespace {

// Asked from the stepping thread and the AI worker alike: each figure its own atomic,
// and a deck's record claimed by one exchange of its object index.
struct SDeckTally {
    // -1 marks a free record; DeckTally claims it by exchanging in the object index.
    std::atomic<std::int32_t> object{-1};
    std::atomic<std::uint32_t> answers{0};
    // The extremes start reversed, so the first x recorded replaces both. The other two start at 0
    // and only grow until the reset.
    std::atomic<std::int32_t> lowX{INT32_MAX}, highX{INT32_MIN}, above{0}, offTop{0};
};
SDeckTally g_decks[kStageDecksTallied];
std::atomic<std::uint32_t> g_untalliedDeckAnswers{0};

void Lower(std::atomic<std::int32_t>& to, std::int32_t v) {
    // A failed exchange reloads the current value into was, so the loop tries again only while v
    // is still lower; another thread's smaller value is never overwritten.
    for (std::int32_t was = to.load(); v < was && !to.compare_exchange_weak(was, v);) {}
}
void Raise(std::atomic<std::int32_t>& to, std::int32_t v) {
    for (std::int32_t was = to.load(); v > was && !to.compare_exchange_weak(was, v);) {}
}

// Finds the object's record or claims the first free one; null when the table is full of other
// objects.
SDeckTally* DeckTally(std::int32_t object) {
    for (SDeckTally& t : g_decks) {
        std::int32_t held = t.object.load();
        // If another thread claims the record first, held receives the winner's index, and the
        // next line accepts it when it is the same object. The strong form matters: a spurious
        // failure would leave held at -1 and move on, which could give one object two records.
        if (held == -1 && t.object.compare_exchange_strong(held, object)) return &t;
        if (held == object) return &t;
    }
    return nullptr;
}

void NoteDeckGround(const Vector4& position, float answer, float terrain, std::int32_t object) {
    const CStageObjectManager* objects = GetStageObjectManager();
    const SStageObject* deck = objects != nullptr && object >= 0 ? objects->GetObject(static_cast<std::uint32_t>(object)) : nullptr;
    // Only an answer strictly above the terrain counts, though GetGroundHeight also takes the
    // model on a tie. A miss arrives with object -1 and stops here as well.
    if (deck == nullptr || !(answer > terrain) || !std::isfinite(position.x)) return;
    SDeckTally* t = DeckTally(object);
    if (t == nullptr) {
        g_untalliedDeckAnswers.fetch_add(1);
        return;
    }
    // The clamp to one thousand million either way keeps the rounded value within 32 bits.
    const auto x = static_cast<std::int32_t>(std::lround(std::fmax(std::fmin(position.x, 1.0e9f), -1.0e9f)));
    Lower(t->lowX, x);
    Raise(t->highX, x);
    Raise(t->above, static_cast<std::int32_t>(std::lround(answer - terrain)));
    // The largest distance seen between the answer and the top of the object's world box; near 0
    // means the ground found was the box's top.
    Raise(t->offTop, static_cast<std::int32_t>(std::lround(std::fabs(answer - ClampQueryHeight(deck->worldBoxMax.y)))));
    // Counted last: a record read with answers holds its figures.
    t->answers.fetch_add(1);
}

} // namespace

std::uint32_t GetStageDeckGrounds(SStageDeckGround* out, std::uint32_t capacity) {
    std::uint32_t n = 0;
    for (const SDeckTally& t : g_decks) {
        // The count is read before the figures, the reverse of the order NoteDeckGround writes
        // them in, so a nonzero count means at least one full set of figures is there.
        const std::uint32_t answers = t.answers.load();
        if (answers == 0 || n >= capacity || out == nullptr) continue;
        out[n++] = {t.object.load(), answers, t.lowX.load(), t.highX.load(), t.above.load(), t.offTop.load()};
    }
    return n;
}

std::uint32_t GetStageUntalliedDeckAnswers() { return g_untalliedDeckAnswers.load(); }

// Records are cleared field by field, not in one step, so a ground query running on another thread
// can see one half cleared.
void ResetStageDeckGround() {
    for (SDeckTally& t : g_decks) {
        t.object = -1;
        t.answers = 0;
        t.lowX = INT32_MAX;
        t.highX = INT32_MIN;
        t.above = 0;
        t.offTop = 0;
    }
    g_untalliedDeckAnswers = 0;
}

// Takes the higher of terrain and model. Over terrain at 120 with a deck at 310, a point at y =
// 300 gets 310, while a point at y = 200 is below the deck, its ray starts at 250, and it gets
// 120. On the two early returns objectOut keeps the caller's value.
float GetGroundHeight(const Vector4& position, Vector4* normalOut, std::int32_t* objectOut) {
    if (!IsStageWorldActive()) return 0.0f;
    if (!IsInsideStage(position) || QueryAreaKind(position) == 14) {
        if (normalOut != nullptr) *normalOut = kQueryUp;
        return 0.0f;
    }
    // Inside the stage and off the void from here: each piece below asks neither again.
    float base = normalOut != nullptr ? TerrainInside(normalOut, position) : GetTerrainHeight(position);
    Vector4 normal{};
    std::int32_t object = -1;
    const float model = GroundRayInside(position, &normal, &object);
    // A tie goes to the model. Over terrain at 0 a missed ray also lands here, harmlessly, since
    // its normal is straight up and its object is -1.
    if (model >= base) {
        NoteDeckGround(position, model, base, object);
        base = model;
        if (normalOut != nullptr) *normalOut = normal;
        if (objectOut != nullptr) *objectOut = object;
    } else if (objectOut != nullptr) {
        *objectOut = -1;
    }
    return ClampQueryHeight(base);
}

bool IsOwnZonePoint(const Vector4& position) {
    // A cell of two levels (a bridge over the ground below it) whose lower side the point
    // is on: only there can a stage model hang over it.
    bool twoLevels = false, lowerSide = false;
    return QueryCellLevel(position, &twoLevels, &lowerSide) && twoLevels && lowerSide;
}

// The ceiling is the area's base height, or 30000 without a loaded area. Only on the lower side of
// a two-level cell is a ray sent upward to look for a model hanging over the point.
float GetCeilingHeight(const Vector4& position) {
    if (!IsStageWorldActive() || !IsInsideStage(position)) return kQueryTop;
    const CStageAreaData* area = LoadedArea();
    const float c = area != nullptr ? area->GetBaseHeight(position) : kQueryTop;
    if (!IsOwnZonePoint(position)) return c;
    Vector4 hit{}, normal{};
    CHeightVisitor visitor;
    const std::int32_t id = CastStageRay(&hit, &normal, position, {position.x, kQueryTop, position.z, 1.0f}, &visitor);
    // The hit must be lower than the ceiling already known and face downward, so it is the
    // underside of something above the point.
    return id >= 0 && hit.y < c && normal.y < 0.0f ? hit.y : c;
}

bool GetWaterSurfaceHeight(const Vector4& position, float* heightOut) {
    // Only while the object load found a water group.
    const CStageEnvSystem* env = GetStageEnvSystem();
    const CStageObjectManager* objects = GetStageObjectManager();
    float h = 0.0f;
    if (env == nullptr || (env->GetFlags() & CStageEnvSystem::kWaterGroups) == 0 || objects == nullptr ||
        !objects->GetWaterHeight(position.x, position.z, &h))
        return false;
    // Written only when water was found; on false the caller's value is untouched.
    if (heightOut != nullptr) *heightOut = h < 0.0f ? 0.0f : h > kQueryTop ? kQueryTop : h;
    return true;
}

// The point's own height plays no part: the ray falls from 30000 to the terrain, so under a bridge
// the answer is the bridge's top. When the point is refused, the height is 0 and onTerrainOut is
// not written.
bool CheckDeployPoint(const Vector4& position, std::int32_t* onTerrainOut, float* heightOut) {
    if (!IsInsideStage(position)) {
        if (heightOut != nullptr) *heightOut = 0.0f;
        return false;
    }
    if (IsBlockedAreaKindAt(position)) {
        if (heightOut != nullptr) *heightOut = 0.0f;
        return false;
    }
    float h = GetTerrainHeight(position);
    Vector4 hit{}, normal{};
    CDeployVisitor visitor;
    const std::int32_t id = CastStageRay(&hit, &normal, {position.x, kQueryTop, position.z, 1.0f},
                                         {position.x, h, position.z, 1.0f}, &visitor);
    bool refused = false;
    std::int32_t onTerrain = 1;
    if (id >= 0 && hit.y > h) {
        // Every hit object is a ground surface until the object records say otherwise.
        h = hit.y;
        onTerrain = 0;
    }
    if (onTerrainOut != nullptr) *onTerrainOut = onTerrain;
    if (heightOut != nullptr) *heightOut = ClampQueryHeight(h);
    return !refused;
}

bool IsOnSpecialModel(const Vector4& position) {
    // Model kinds 5 and 8 come with the stage objects' records.
    (void)position;
    return false;
}

std::uint32_t GetStageModelCount() { return 0; }

bool StageCollisionSweep(const Vector4& from, const Vector4& to, float radius, Vector4* positionOut, Vector4* normalOut,
                         std::uint8_t* marks) {
    return SweepWalls(from, to, radius, positionOut, normalOut, 2, nullptr, nullptr, marks);
}

bool StageCollisionSweepMask4(const Vector4& from, const Vector4& to, float radius, Vector4* positionOut,
                              Vector4* normalOut, std::uint8_t* marks) {
    return SweepWalls(from, to, radius, positionOut, normalOut, 4, nullptr, nullptr, marks);
}

// Mask 24 selects two wall bits, 8 and 16. Position and normal are filled on any contact, even
// when the result is false because the wall was met from a side that lets the move through, so use
// them only after a true result.
bool StageCollisionSweepOneWay(const Vector4& from, const Vector4& to, float radius, Vector4* positionOut,
                               Vector4* normalOut, bool* blockedOut, std::uint8_t* marks) {
    std::int32_t type = 8, mask = 0;
    if (!SweepWalls(from, to, radius, positionOut, normalOut, 24, &type, &mask, marks)) return false;
    const bool side = WallSideBlocks(type, to.x - from.x, to.z - from.z);
    if (blockedOut != nullptr) *blockedOut = side;
    // A wall carrying both bits stops the move whatever the side test says; blockedOut still
    // reports the side test alone.
    return side || mask == CStageWalls::kBothSidesMask;
}

namespace {
bool RayWalls(const Vector4& from, const Vector4& to, Vector4* hitOut, Vector4* normalOut, std::int32_t* typeOut,
              std::int32_t mask, float tolerance) {
    const CStageAreaData* area = LoadedArea();
    if (area == nullptr || !IsStageWorldActive()) return false;
    Vector4 hit{};
    const bool found = area->GetWalls().RaycastWalls(from, to, &hit, normalOut, typeOut, mask, tolerance);
    // Unlike the sweep, the hit point is written on a miss too, so callers must go by the return
    // value.
    if (hitOut != nullptr) *hitOut = hit;
    return found;
}
} // namespace

bool StageCollisionRay(const Vector4& from, const Vector4& to, Vector4* hitOut, Vector4* normalOut, float tolerance) {
    return RayWalls(from, to, hitOut, normalOut, nullptr, 2, tolerance);
}

bool StageCollisionRayMask4(const Vector4& from, const Vector4& to, Vector4* hitOut, Vector4* normalOut,
                            float tolerance) {
    return RayWalls(from, to, hitOut, normalOut, nullptr, 4, tolerance);
}

bool StageCollisionRayOneWay(const Vector4& from, const Vector4& to, bool* blockedOut, float tolerance) {
    Vector4 hit{}, normal{};
    std::int32_t type = 8;
    if (!RayWalls(from, to, &hit, &normal, &type, 24, tolerance)) return false;
    const bool side = WallSideBlocks(type, to.x - from.x, to.z - from.z);
    if (blockedOut != nullptr) *blockedOut = side;
    // Here the side test alone decides, without the both-sides exception of the sweep. After a
    // miss blockedOut is untouched.
    return side;
}

namespace {
// Asks only that the area object exists, not that it is loaded as LoadedArea does, so an unloaded
// area answers from whatever its zones object holds.
const CStageZones* LoadedZones() {
    const CStageAreaData* area = GetStageAreaData();
    return area != nullptr ? &area->GetZones() : nullptr;
}
} // namespace

bool HasZoneBetween(std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode, bool includeKind2) {
    const CStageZones* zones = LoadedZones();
    return zones != nullptr && zones->FindZoneRecord(areaFrom, areaTo, mode, includeKind2) != nullptr;
}

bool IsInZone(const Vector4& position) {
    const CStageZones* zones = LoadedZones();
    return zones != nullptr && zones->FindZoneAt(position) >= 0;
}

// Zone 0 is a valid index, so a miss is a negative number and the test must be >= 0.
bool IsOnZoneMarker(const Vector4& position) { return GetZoneIndexAt(position) >= 0; }

std::int32_t GetZoneIndexAt(const Vector4& position) {
    const CStageZones* zones = LoadedZones();
    return zones != nullptr ? zones->FindZoneByMarker(position) : -1;
}

std::int32_t GetZonePairedArea(const Vector4& position, std::int32_t area) {
    const CStageZones* zones = LoadedZones();
    return zones != nullptr ? zones->GetOtherArea(position, area) : CStageZones::kNoArea;
}

bool IsInZoneBetween(const Vector4& position, std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode,
                     bool includeKind2) {
    const CStageZones* zones = LoadedZones();
    return zones != nullptr && zones->FindZoneContaining(position, areaFrom, areaTo, mode, nullptr, includeKind2) >= 0;
}

std::int32_t FindZoneBetweenAt(const Vector4& position, std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode,
                               bool* reversedOut) {
    const CStageZones* zones = LoadedZones();
    return zones != nullptr ? zones->FindZoneContaining(position, areaFrom, areaTo, mode, reversedOut, false) : -1;
}

// A zone has three parts, the cells of side A, the cells of side B and the markers, and i counts
// within the chosen part. The outputs are written only on success, and each may be null.
bool GetZonePoint(std::int32_t zone, std::uint32_t i, std::int32_t part, Vector4* posOut, float* widthOut,
                  float* depthOut, std::int32_t* orderOut) {
    const CStageZones* zones = LoadedZones();
    if (zones == nullptr || zone < 0) return false;
    const std::uint8_t* r = zones->GetRecord(static_cast<std::uint32_t>(zone));
    if (r == nullptr) return false;
    if (part == CStageZones::kSideA || part == CStageZones::kSideB) {
        if (i >= (part == CStageZones::kSideA ? CStageZones::SideACount(r) : CStageZones::SideBCount(r))) return false;
        std::uint32_t column = 0, row = 0;
        CStageZones::GetSideCell(r, part, i, &column, &row);
        // Sides are made of 500-unit cells and the point is the cell's centre: column 3, row 7
        // gives x = 1750, z = 3750.
        Vector4 p{500.0f * static_cast<float>(column) + 250.0f, 0.0f, 500.0f * static_cast<float>(row) + 250.0f, 1.0f};
        const float cell = static_cast<float>(GetAreaCellValue(p));
        const float terrain = GetTerrainHeight(p);
        // The higher of the two is used, so the point does not sink below the terrain when the
        // cell's value is lower.
        p.y = cell > terrain ? cell : terrain;
        if (posOut != nullptr) *posOut = p;
        if (widthOut != nullptr) *widthOut = 500.0f;
        if (depthOut != nullptr) *depthOut = 500.0f;
        // Markers carry their own order; with -1 for side A and 127 for side B, markers ordered 0
        // to 126 sort between the two sides.
        if (orderOut != nullptr) *orderOut = part == CStageZones::kSideA ? -1 : 127;
        return true;
    }
    if (part != CStageZones::kMarker || i >= CStageZones::MarkerCount(r)) return false;
    const CStageZones::SMarker m = CStageZones::GetMarker(r, i);
    if (posOut != nullptr) *posOut = {static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.z), 1.0f};
    if (widthOut != nullptr) *widthOut = static_cast<float>(static_cast<std::int32_t>(m.width));
    if (depthOut != nullptr) *depthOut = static_cast<float>(static_cast<std::int32_t>(m.depth));
    if (orderOut != nullptr) *orderOut = m.order;
    return true;
}

namespace {

// Offers the free zone functions through the IStageZones interface. The leading :: in the calls is
// needed: a plain name would find the member itself and recurse without end.
class CStageZoneQueries final : public IStageZones {
public:
    std::int32_t FindZoneAt(const Vector4& position) const override {
        const CStageZones* zones = LoadedZones();
        return zones != nullptr ? zones->FindZoneAt(position) : -1;
    }
    bool GetZonePoint(std::int32_t zone, std::uint32_t i, std::int32_t part, Vector4* posOut, float* widthOut,
                      float* depthOut, std::int32_t* orderOut) const override {
        return ::GetZonePoint(zone, i, part, posOut, widthOut, depthOut, orderOut);
    }
    std::int32_t LocateZonePoint(std::int32_t zone, const Vector4& point, std::int32_t* partOut, Vector4* posOut,
                                 float* widthOut, float* depthOut, std::int32_t* orderOut) const override {
        return ::LocateZonePoint(zone, point, partOut, posOut, widthOut, depthOut, orderOut);
    }
    bool HasZoneBetween(std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode, bool includeKind2) const override {
        return ::HasZoneBetween(areaFrom, areaTo, mode, includeKind2);
    }
    // The three outputs are written without a null test, so callers must pass all of them; they
    // are left alone when the result is false.
    bool GetZoneAreas(std::int32_t zone, std::uint32_t* areaA, std::uint32_t* areaB, bool* twoWay) const override {
        const CStageZones* zones = LoadedZones();
        // The sign is tested before the cast, as -1 would otherwise become a huge unsigned index.
        const std::uint8_t* r = zones != nullptr && zone >= 0 ? zones->GetRecord(static_cast<std::uint32_t>(zone)) : nullptr;
        if (r == nullptr || CStageZones::IsEmpty(r)) return false;
        // An area byte is signed: a negative one is no area.
        const std::int32_t a = CStageZones::AreaA(r), b = CStageZones::AreaB(r);
        *areaA = a < 0 ? static_cast<std::uint32_t>(CStageZones::kNoArea) : static_cast<std::uint32_t>(a);
        *areaB = b < 0 ? static_cast<std::uint32_t>(CStageZones::kNoArea) : static_cast<std::uint32_t>(b);
        *twoWay = CStageZones::IsTwoWay(r);
        return true;
    }
};

// Holds no data and looks the zones up on each call, so one shared object keeps serving when the
// area data changes.
const CStageZoneQueries g_stageZoneQueries;

} // namespace

const IStageZones& GetStageZoneQueries() { return g_stageZoneQueries; }

std::int32_t CompareZones(const Vector4& a, const Vector4& b, std::int32_t area, std::int32_t* forwardOut) {
    const CStageZones* zones = LoadedZones();
    return zones != nullptr ? zones->CompareZonePositions(a, b, area, forwardOut) : -1;
}

std::int32_t GetNearestZonePoint(std::int32_t zone, std::uint32_t refIndex, std::int32_t refPart, bool forward,
                                 std::int32_t* partOut, Vector4* posOut, float* widthOut, float* depthOut,
                                 std::int32_t* orderOut) {
    const CStageZones* zones = LoadedZones();
    std::int32_t index = -1, part = -1;
    // Adapts the terrain query to the one-argument form the search takes, with no normal asked
    // for.
    const auto terrain = [](const Vector4& p) { return GetTerrainHeightAndNormal(nullptr, p); };
    if (zones == nullptr || !zones->FindNearestPart(zone, refIndex, refPart, forward, terrain, &index, &part)) return -1;
    // Written before GetZonePoint can still fail, so the part means something only when the
    // returned index is not negative.
    if (partOut != nullptr) *partOut = part;
    if (!GetZonePoint(zone, static_cast<std::uint32_t>(index), part, posOut, widthOut, depthOut, orderOut)) return -1;
    return index;
}

// Finds which part of the zone holds the point, then reads that part through GetZonePoint, so the
// position returned is that of the cell or marker, not the point passed in.
std::int32_t LocateZonePoint(std::int32_t zone, const Vector4& point, std::int32_t* partOut, Vector4* posOut,
                             float* widthOut, float* depthOut, std::int32_t* orderOut) {
    const CStageZones* zones = LoadedZones();
    if (zone < 0 || zones == nullptr) return -1;
    std::int32_t part = -1, index = -1;
    if (!CStageZones::LocateInZone(point, zones->GetRecord(static_cast<std::uint32_t>(zone)), false, &part, &index))
        return -1;
    if (partOut != nullptr) *partOut = part;
    if (!GetZonePoint(zone, static_cast<std::uint32_t>(index), part, posOut, widthOut, depthOut, orderOut)) return -1;
    return index;
}
