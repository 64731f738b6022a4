#include "tools/datagen/StageObjects.h"

#include "game/stage/StageObjectManager.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/StageCloth.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageTerrains.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace datagen {

namespace {

using fixtures::StageObjectModel;
using fixtures::StageObjectPlacement;
using fixtures::StageObjectType;

// The group models of each stage by their index in the model package (StageGroupModels).
enum EStage0Model : std::int16_t { kGround, kWall, kBridge, kDoor, kLever, kBreakWall, kDebris, kHull, kRock, kTrunk, kCrown, kCrossing };
enum EStage52Model : std::int16_t { kTent, kFence, kCauldron, kSignpost };
// Their collision objects (BuildStageCollisionFile).
enum EStage0Collision : std::int16_t { kWallShape, kDeckShape, kDoorShape, kBreakWallShape, kPieceShape, kCrossingShape, kHullShape, kBallShape, kBreakGateShape, kPierShape,
                                       kLeftLeafShape, kRightLeafShape, kFieldFenceShape };
enum EStage52Collision : std::int16_t { kTentShape, kFenceShape, kCauldronShape };

// A box model of the half extents standing on y = 0, as the package's box models are.
StageObjectModel BoxObject(std::int16_t model, float hx, float hy, float hz, std::int16_t collision) {
    StageObjectModel m;
    m.models[0] = model;
    m.boxMin = {-hx, 0.0f, -hz};
    m.boxMax = {hx, 2.0f * hy, hz};
    m.firstCollision = collision;
    // Into the sun's cascades and the lamps' cubes, and the bounce light's main list.
    m.shadowClass = 7;
    return m;
}

// A model of the box standing at its place, casting a shadow, drawn to its distance class.
StageObjectModel PlacedModel(std::int16_t model, float half, float height, std::int8_t distanceClass) {
    StageObjectModel m;
    m.models[0] = model;
    m.boxMin = {-half, 0.0f, -half};
    m.boxMax = {half, height, half};
    m.shadowClass = 7;
    m.distanceClass = distanceClass;
    return m;
}

class CLayout {
public:
    CLayout(const StageTerrainHeights& heights) : m_heights(heights) {}

    // A type of the models, placed once per position.
    std::uint16_t Type(const std::vector<StageObjectModel>& models, std::int16_t gimmick = -1, std::uint8_t instanced = 0) {
        StageObjectType t;
        t.firstModel = static_cast<std::int16_t>(file.models.size());
        t.modelCount = static_cast<std::uint16_t>(models.size());
        t.gimmickType = gimmick;
        t.instanced = instanced;
        file.models.insert(file.models.end(), models.begin(), models.end());
        file.types.push_back(t);
        return static_cast<std::uint16_t>(file.types.size() - 1);
    }
    // Placed on the ground at (x, z) (plus `lift`), turned `yaw` about y.
    StageObjectPlacement& Place(std::uint16_t type, float x, float z, float yaw = 0.0f, float lift = 0.0f) {
        StageObjectPlacement p;
        p.type = type;
        p.position = {x, Ground(x, z) + lift, z};
        p.angles = {0.0f, yaw, 0.0f};
        file.placements.push_back(p);
        return file.placements.back();
    }
    float Ground(float x, float z) const { return SampleTerrainHeight(m_heights, x, z); }

    fixtures::StageObjectFile file;

private:
    const StageTerrainHeights& m_heights;
};

constexpr float kDeckHalfLength = kBridgeDeckHalfLength, kDeckHalfWidth = kBridgeDeckHalfWidth,
                kDeckHalfThickness = kBridgeDeckHalfThickness;

void Stage0GimmickYard(CLayout& layout);
void RollingStoneRun(CLayout& layout);
void Stage0Harbour(CLayout& layout);
void Stage0FieldBreakables(CLayout& layout);
void Stage0FightFire(CLayout& layout);
void Stage0FightLantern(CLayout& layout);

// Gimmick ids of stage 0's gates and devices and of the yard's lever, which its id list
// and packs name.
enum EStage0Gimmick : std::int16_t {
    kYardLever = 41, kYardGate = 70, kWaterBody = 71, kMapSwitch = 72, kBreakGate = 73, kGust = 74, kSlidingGate = 75,
    kSinkingDoor = 76, kRisingDoor = 77, kFoldingDoor = 78, kAnimatedGate = 79, kBreakGate56 = 80,
    kAimingTrap = 81, kIntercept = 82, kStoneMachine = 83, kShipA = 84, kShipB = 85, kHarbour = 86,
    kMoveShip = 87, kDummyShip = 88, kDeckCrate = 89, kDeckFire = 90, kDeckLamp = 91, kDeckSignal = 92, kYardStone = 93,
    kYardDrawbridge = 43, kYardActingPoint = 58, kFieldWall = 94, kFieldGate = 95,
    kFightFire = 96, kFightLantern = 97
};

// Where the story fight's fire burns: beside the line from the leader to the enemy leader.
constexpr float kFightFireX = 30450.0f, kFightFireZ = 31950.0f;
// Where the lantern by the fight stands: a few steps ahead of the leader's start and to
// her right, before the fire, where the field camera behind her sees it beside the wall.
constexpr float kFightLanternX = 30250.0f, kFightLanternZ = 31900.0f;

// The yard's ships: two ships chained side by side and the harbour's pier west of them, in
// a row north of the yard's pieces, in ship group 0 (indices 0, 1 and 2). They float on
// the harbour's water (terrain_0.txt's basin, sunk below the sea's level, 0 in every set
// of stage_0.txt), their keels below it, and sway with the sea's lift from there.
constexpr float kHarbourX = 29400.0f, kHarbourZ = 41000.0f, kShipGap = 600.0f;
constexpr float kSeaLevel = 0.0f;
// How deep a hull lies in the water (its deck stands 1 m over it), and the pier's deck,
// a floating stage half in the water.
constexpr float kHullDraft = 60.0f, kPierDraft = 20.0f;
constexpr std::int8_t kShipAIndex = 0, kShipBIndex = 1, kHarbourIndex = 2, kMoveShipIndex = 3, kDummyShipIndex = 4;
// Each link point lets out 4 m of chain.
constexpr float kChainReach = 400.0f;

// The moving ship sails once round the water east of the yard, bow first: out of the
// harbour along +x, a quarter turn south down the yard's east side towards the story
// field, west, north again and round to where it set out (a key at each end of each turn;
// the heading in degrees about y, 90 = bow along +x, rising all the way round). It moves
// 5 m a second, so the round takes about 21 s; from the story field its southern leg lies
// in the open east of the yard.
struct STrackCorner {
    float x, z, yaw;
};
constexpr STrackCorner kMoveShipTrack[] = {{32400, 41700, 90},  {33600, 41700, 90},  {34000, 41300, 180},
                                           {34000, 38400, 180}, {33600, 38000, 270}, {32400, 38000, 270},
                                           {32000, 38400, 360}, {32000, 41300, 360}, {32400, 41700, 450}};
constexpr float kMoveShipSpeed = 500.0f;
// The dummy ship lies anchored inside the moving ship's round, bow along z.
constexpr float kDummyShipX = 33000.0f, kDummyShipZ = 40000.0f;
// What rides on the moving ship's deck (the hull's top), in the ship's space: x across,
// z along (bow +z).
struct SDeckRider {
    std::int16_t gimmick, id;
    float x, z;
};
constexpr SDeckRider kDeckRiders[] = {
    {47, kDeckCrate, 60.0f, -300.0f}, {49, kDeckFire, 0.0f, 250.0f}, {50, kDeckLamp, -80.0f, -420.0f}, {51, kDeckSignal, 80.0f, -420.0f}};
constexpr float kDeckTop = 2.0f * kHullHalfHeight;

// The rolling stone's place on the knoll's flank (terrain_0.txt's hill at (28200, 37000))
// and how far ahead along +z the wall stands across its way.
constexpr float kStoneRunX = 28200.0f, kStoneRunZ = 37600.0f, kStoneRunLength = 1000.0f;

// Where they stand: two rows along the island's south edge.
constexpr float kSouthRowZ = 22600.0f, kSecondRowZ = 23600.0f;
constexpr float SouthRowX(int i) { return 24000.0f + 900.0f * static_cast<float>(i); }
constexpr int kPoolPlace = 9, kTowerPlace = 0;
// The breakable gates' row behind the second and their places along it, 7 m between the
// two 20 m gates.
constexpr float kThirdRowZ = kSecondRowZ + 1200.0f;
constexpr int kBreakGatePlace = 1, kBreakGate56Place = 4;
// The story field's breakable gate: its leaves along z at x kFieldGateLeavesX, 1.45 m east
// of the leader's line and 0.55 m short of the enemy leader's, from kFieldGateSouthEndZ 20 m
// north, so that the line meets them 8 m from their south end and the fight is fought
// across them. The AI's grid (250-unit cells) sees the gate only at its footprint's points
// 6.25 and 8.75 m either side of its centre (z 30925, 31175, 32425, 32675: rows 123, 124,
// 129 and 130): the four rows between (z 31250 to 32250), where every unit of the fight
// starts, stay open, and the blocked cells lie on nobody's way into the fight.
constexpr float kFieldGateLeavesX = 30145.0f, kFieldGateSouthEndZ = 30800.0f;

// A double door of two leaves, one each side of the gate's centre, meeting there.
std::vector<StageObjectModel> DoorLeaves() {
    StageObjectModel left = BoxObject(kDoor, kDoorLeafHalfWidth, kDoorLeafHalfHeight, kDoorLeafHalfThickness, kDoorShape),
                     right = left;
    left.position = {-kDoorLeafHalfWidth, 0.0f, 0.0f};
    right.position = {kDoorLeafHalfWidth, 0.0f, 0.0f};
    return {left, right};
}

// A double swing gate's two leaves hung at its posts, the door's width either side of its
// centre, each reaching to the centre from its post: a leaf turns about its own origin, so
// the open gate's leaves stand out from the posts.
std::vector<StageObjectModel> HingedDoorLeaves() {
    StageObjectModel left = BoxObject(StageGroupModelIndex(0, "leftleaf"), kDoorLeafHalfWidth, kDoorLeafHalfHeight,
                                      kDoorLeafHalfThickness, kLeftLeafShape),
                     right = BoxObject(StageGroupModelIndex(0, "rightleaf"), kDoorLeafHalfWidth, kDoorLeafHalfHeight,
                                       kDoorLeafHalfThickness, kRightLeafShape);
    left.boxMin[0] = 0.0f;
    left.boxMax[0] = 2.0f * kDoorLeafHalfWidth;
    right.boxMin[0] = -2.0f * kDoorLeafHalfWidth;
    right.boxMax[0] = 0.0f;
    left.position = {-2.0f * kDoorLeafHalfWidth, 0.0f, 0.0f};
    right.position = {2.0f * kDoorLeafHalfWidth, 0.0f, 0.0f};
    return {left, right};
}

// The model meets the attack objects and scatters three pieces when it breaks.
StageObjectModel BreakableUnderBlows(StageObjectModel model) {
    model.meetsAttackObjects = 1;
    model.firstDebris = kDebris;
    model.debrisCount = 3;
    model.debrisLifetime = 2;
    model.materialKind = 1;
    return model;
}

// A breakable wall of the breakable wall's model.
StageObjectModel BreakableWallModel() { return BreakableUnderBlows(BoxObject(kBreakWall, 150, 100, 25, kBreakWallShape)); }

// A breakable gate's two leaves of the gate leaf's own model (boards and two ledges, the
// leaf's size), meeting at the gate's centre on the row its blocked cells are centred on:
// they meet the attack objects and scatter three pieces each when they break. The low
// fence's leaves are the same boards and ledges at the fence's height.
std::vector<StageObjectModel> BreakableDoorLeaves(bool lowFence = false) {
    StageObjectModel left = BreakableUnderBlows(
                         BoxObject(StageGroupModelIndex(0, lowFence ? "fenceleaf" : "gateleaf"), kBreakGateLeafHalfWidth,
                                   lowFence ? kFieldFenceLeafHalfHeight : kDoorLeafHalfHeight, kDoorLeafHalfThickness,
                                   lowFence ? kFieldFenceShape : kBreakGateShape)),
                     right = left;
    left.position = {-kBreakGateLeafHalfWidth, 0.0f, kBreakGateLeafLine};
    right.position = {kBreakGateLeafHalfWidth, 0.0f, kBreakGateLeafLine};
    return {left, right};
}

// Every gate and device kind along the island's south edge, far from where the story
// battles are fought (their collision is made only near the eye, their blocked cells lie
// on nobody's way): rows facing north.
void Stage0GatesAndDevices(CLayout& layout) {
    const float z0 = kSouthRowZ, z1 = kSecondRowZ;
    int place = 0;
    float x = SouthRowX(place);
    const auto next = [&place]() { return SouthRowX(++place); };
    layout.Place(layout.Type(HingedDoorLeaves(), 0), x, z0).gimmickId = kYardGate;
    layout.Place(layout.Type(DoorLeaves(), 1), next(), z0).gimmickId = kSlidingGate;
    layout.Place(layout.Type({BoxObject(kDoor, 120, 110, 8, kDoorShape)}, 2), next(), z0).gimmickId = kSinkingDoor;
    layout.Place(layout.Type({BoxObject(kDoor, 120, 110, 8, kDoorShape)}, 3), next(), z0).gimmickId = kRisingDoor;
    // The folding door: on each side a hinged panel and the panel it carries.
    std::vector<StageObjectModel> folding;
    for (float px : {-90.0f, -30.0f, 90.0f, 30.0f}) {
        StageObjectModel panel = BoxObject(kDoor, 30, 110, 8, kDoorShape);
        panel.position = {px, 0.0f, 0.0f};
        folding.push_back(panel);
    }
    layout.Place(layout.Type(folding, 4), next(), z0).gimmickId = kFoldingDoor;
    layout.Place(layout.Type(DoorLeaves(), 60), next(), z0).gimmickId = kAnimatedGate;
    // The breakable gates: leaves that scatter pieces, 20 durability (class 1). Their 20 m
    // would cross their neighbours here: they stand in a third row behind the second, their
    // places in this one left empty.
    const std::vector<StageObjectModel> breakable = BreakableDoorLeaves();
    const std::uint16_t breakType = layout.Type(breakable, 55);
    layout.file.types[breakType].durabilityClass = 1;
    layout.Place(breakType, SouthRowX(kBreakGatePlace), kThirdRowZ).gimmickId = kBreakGate;
    layout.Place(layout.Type(breakable, 56), SouthRowX(kBreakGate56Place), kThirdRowZ).gimmickId = kBreakGate56;
    next();
    next();
    // A gust along +z from a marker stone (its kind-4 block gives its size).
    // Its stone's effect point: the dust it blows while it blows (stage effect 42).
    StageObjectModel stone = PlacedModel(kRock, 30.0f, 30.0f, 5);
    stone.attachments.push_back({{0, 0, 0}, {0, 35, 0}, 0, 42});
    layout.Place(layout.Type({stone}, 43), next(), z0).gimmickId = kGust;
    // A pool whose level its kind-3 block raises.
    StageObjectModel pool = BoxObject(kGround, 200, 2, 200, -1);
    pool.models[3] = kGround;
    pool.shadowClass = 0;
    layout.Place(layout.Type({pool}, 28), next(), z0, 0.0f, -2.0f).flags = 1;
    layout.file.placements.back().gimmickId = kWaterBody;
    // An aiming plate (class 1: anyone) whose model names its target by a numbered point.
    StageObjectModel plate = BoxObject(kGround, 60, 2, 60, -1);
    plate.attachments.push_back({{0, 0, 0}, {0, 120, 0}, 1, 0});
    const std::uint16_t aimType = layout.Type({plate}, 36);
    layout.file.types[aimType].aimingClass = 1;
    layout.Place(aimType, next(), z0).gimmickId = kAimingTrap;
    // Second row: a watchtower on a breakable base that topples along its track, the
    // rolling-stone machine (two stones on a swinging arm, an effect post) and the switch.
    place = kTowerPlace;
    x = SouthRowX(place);
    StageObjectModel tower = BoxObject(kWall, 40, 200, 40, kWallShape), base = BoxObject(kBreakWall, 80, 20, 80, kBreakWallShape);
    base.firstDebris = kDebris;
    base.debrisCount = 3;
    base.debrisLifetime = 2;
    layout.Place(layout.Type({tower, base}, 22), x, z1).gimmickId = kIntercept;
    StageObjectModel stoneA = PlacedModel(kRock, 40.0f, 60.0f, 5), stoneB = stoneA, arm = BoxObject(kWall, 20, 150, 20, -1),
                     post = BoxObject(kTrunk, 14, 90, 14, -1);
    stoneA.position = {-120.0f, 250.0f, 0.0f};
    stoneB.position = {120.0f, 250.0f, 0.0f};
    post.position = {0.0f, 0.0f, 200.0f};
    layout.Place(layout.Type({stoneA, stoneB, arm, post}, 24), next(), z1).gimmickId = kStoneMachine;
    layout.Place(layout.Type({BoxObject(kLever, 5, 40, 5, -1)}, 48), next(), z1).gimmickId = kMapSwitch;
}

void Stage0Objects(CLayout& layout) {
    // Where the story battles' units meet: the leader at (30000, 31600) faces the monsters
    // along +x, and so does the field camera behind it; the objects stand ahead of them.
    const float cx = 31200.0f, cz = 31600.0f;
    // Two ground slabs, sunk to their top so they follow the slope.
    const std::uint16_t slab = layout.Type({BoxObject(kGround, 300, 20, 300, -1)});
    layout.Place(slab, cx + 200.0f, cz - 1300.0f, 0.0f, -30.0f);
    layout.Place(slab, cx + 600.0f, cz + 1400.0f, 0.3f, -30.0f);
    // A bridge east of the field: a deck the height rays stand on, on two walls.
    StageObjectModel deck = BoxObject(kBridge, kDeckHalfLength, kDeckHalfThickness, kDeckHalfWidth, kDeckShape);
    deck.position = {0.0f, 120.0f, 0.0f};
    deck.deckMark = 1;
    deck.distanceClass = 6;
    StageObjectModel pierA = BoxObject(kWall, 250, 120, 20, kWallShape), pierB = pierA;
    pierA.angles = pierB.angles = {0.0f, 1.5707964f, 0.0f};
    pierA.position = {-100.0f, -120.0f, -360.0f};
    pierB.position = {-100.0f, -120.0f, 360.0f};
    layout.Place(layout.Type({deck, pierA, pierB}), cx + 2600.0f, cz - 900.0f, 0.0f);
    // A low crossing on the way back from the fight, four metres behind the leader
    // (nobody fights there): a deck whose top is a step above the highest ground under
    // it, so that a unit walking back steps onto it and off its far end.
    float highest = layout.Ground(kCrossingX, kCrossingZ);
    for (float x = -kCrossingHalfLength; x <= kCrossingHalfLength; x += 50.0f)
        for (float z = -kCrossingHalfWidth; z <= kCrossingHalfWidth; z += 50.0f)
            highest = std::fmax(highest, layout.Ground(kCrossingX + x, kCrossingZ + z));
    StageObjectModel crossing = BoxObject(kCrossing, kCrossingHalfLength, kCrossingHalfThickness, kCrossingHalfWidth, kCrossingShape);
    crossing.position = {0.0f, highest + kCrossingRise - 2.0f * kCrossingHalfThickness - layout.Ground(kCrossingX, kCrossingZ), 0.0f};
    crossing.deckMark = 1;
    crossing.distanceClass = 6;
    layout.Place(layout.Type({crossing}), kCrossingX, kCrossingZ);
    // A water group: a thin slab drawn through its water slot.
    StageObjectModel pool = BoxObject(kGround, 300, 2, 300, -1);
    pool.models[3] = kGround;
    pool.shadowClass = 0;
    layout.Place(layout.Type({pool}), cx + 1800.0f, cz + 2200.0f, 0.0f, -2.0f).flags = 1;
    // An instanced field of rocks in a loose ring beside the units' way, each on the ground:
    // one instanced type placed twelve times, so that its one model record counts every
    // rock and the rocks draw as copies of one instanced draw. The ring lies a few metres
    // ahead of the leader and to its left, in the near field the camera behind it sees,
    // and its rocks are twice the model's size, so they stand out of the grass.
    const std::uint16_t rockType = layout.Type({PlacedModel(kRock, 40.0f, 50.0f, 4)}, -1, 1);
    const float fx = cx - 700.0f, fz = cz - 400.0f;
    for (int i = 0; i < 12; ++i) {
        const float a = 0.5236f * static_cast<float>(i), r = 120.0f + 70.0f * static_cast<float>(i % 3);
        StageObjectPlacement& rock = layout.Place(rockType, fx + r * std::cos(a), fz + r * std::sin(a), a * 1.7f, -10.0f);
        rock.scale = {2.0f, 2.0f, 2.0f};
    }
    // A grove beyond the rocks: nine trees, each a trunk with its crown on top, scattered
    // on the slope (every object on the ground under it).
    std::vector<StageObjectModel> grove;
    const float gx = cx + 1400.0f, gz = cz - 1500.0f;
    for (int i = 0; i < 9; ++i) {
        const float x = 260.0f * static_cast<float>(i % 3 - 1) + 70.0f * std::sin(2.3f * static_cast<float>(i));
        const float z = 260.0f * static_cast<float>(i / 3 - 1) + 70.0f * std::cos(1.7f * static_cast<float>(i));
        const float y = layout.Ground(gx + x, gz + z) - layout.Ground(gx, gz) - 5.0f;
        StageObjectModel trunk = BoxObject(kTrunk, 14, 90, 14, -1);
        trunk.distanceClass = 6;
        trunk.position = {x, y, z};
        StageObjectModel crown = PlacedModel(kCrown, 130.0f, 420.0f, 6);
        // A crown shades the ground through the cascades; the light it would bounce, from
        // under the canopy, is left to the trunks.
        crown.shadowClass = 4;
        crown.position = {x, y + 150.0f, z};
        crown.angles = {0.0f, 0.9f * static_cast<float>(i), 0.0f};
        grove.push_back(trunk);
        grove.push_back(crown);
    }
    layout.Place(layout.Type(grove), gx, gz);
    // A far landmark (class 9, never culled by distance): a tall hull on the rise ahead.
    StageObjectModel hull = BoxObject(kHull, 150, 80, 500, -1);
    hull.distanceClass = 9;
    StageObjectPlacement& landmark = layout.Place(layout.Type({hull}), 42000.0f, 33500.0f, 0.4f);
    landmark.scale = {4.0f, 6.0f, 4.0f};
    // The gimmicks' objects: a double door (type 0), a lever with its throw, a breakable
    // wall (type 45) that scatters three pieces.
    StageObjectModel left = BoxObject(kDoor, 60, 110, 8, kDoorShape), right = left;
    left.position = {-60.0f, 0.0f, 0.0f};
    right.position = {60.0f, 0.0f, 0.0f};
    layout.Place(layout.Type({left, right}, 0), cx + 1500.0f, cz + 900.0f, 1.5707964f).gimmickId = 10;
    StageObjectModel lever = BoxObject(kLever, 5, 40, 5, -1);
    lever.motions[0] = 0;
    layout.Place(layout.Type({lever}), cx + 1500.0f, cz + 700.0f).gimmickId = 11;
    StageObjectModel broken = BoxObject(kBreakWall, 150, 100, 25, kBreakWallShape);
    broken.firstDebris = kDebris;
    broken.debrisCount = 3;
    broken.debrisLifetime = 2;
    broken.materialKind = 1;
    layout.Place(layout.Type({broken}, 45), cx + 3200.0f, cz + 600.0f, 1.2f).gimmickId = 12;
    Stage0GimmickYard(layout);
    Stage0GatesAndDevices(layout);
    Stage0Harbour(layout);
    Stage0FieldBreakables(layout);
    Stage0FightFire(layout);
    Stage0FightLantern(layout);
}

// A lantern on a post by the story fight: a type-14 fire lit by its pack from the
// battle's start, whose flame (stage effect 44) throws its own spot light down about the
// post while a camera is within 40 m. It stands in nobody's way: no collision.
void Stage0FightLantern(CLayout& layout) {
    // The flame hangs at the post's top (the trunk's model is 180 high).
    StageObjectModel post = BoxObject(kTrunk, 8, 90, 8, -1);
    post.attachments.push_back({{0, 0, 0}, {0, 185, 0}, 0, 44});
    StageObjectPlacement& lantern = layout.Place(layout.Type({post}, 14), kFightLanternX, kFightLanternZ);
    lantern.gimmickId = kFightLantern;
    // A post, not a tree: the trunk's model a third as thick.
    lantern.scale = {0.35f, 1.0f, 0.35f};
}

// A fire burning by the story fight (a type-14 fire, lit by its pack from the battle's
// start): its flames and the warm flickering light they cast (stage effect 43) over the
// ground the units fight on. It stands on nobody's way: a small model with no collision.
void Stage0FightFire(CLayout& layout) {
    StageObjectModel fire = BoxObject(kRock, 20, 20, 20, -1);
    fire.attachments.push_back({{0, 0, 0}, {0, 45, 0}, 0, 43});
    layout.Place(layout.Type({fire}, 14), kFightFireX, kFightFireZ).gimmickId = kFightFire;
}

// The story fight's own breakables where the first blows of the fight fall, about the
// line from the leader (30000, 31600) to the enemy leader two metres ahead along +x
// (scenario 2). A type-18 wall a metre ahead of the leader, across the line, takes 50
// (class 2): the first blow that meets it breaks it, scattering its pieces. A breakable
// gate (type 55, 20 durability), closed from the battle's start by its pack, passes its
// blows to its guard (scenario 2's gate link) until the guard falls, then takes them
// itself and breaks; its break fells the units still bound to it. Its guard stands a few
// steps behind it, south of the enemy leader.
void Stage0FieldBreakables(CLayout& layout) {
    const std::uint16_t type = layout.Type({BreakableWallModel()}, 18);
    layout.file.types[type].durabilityClass = 2;
    // Both turned a quarter: their length across the line along +x.
    layout.Place(type, 30100.0f, 31600.0f, 1.5707964f).gimmickId = kFieldWall;
    const std::uint16_t gate = layout.Type(BreakableDoorLeaves(true), 55);
    layout.file.types[gate].durabilityClass = 1;
    // Turned a quarter, its leaves (the low fence's) stand along z 1.25 m behind its centre.
    layout.Place(gate, kFieldGateLeavesX - kBreakGateLeafLine, kFieldGateSouthEndZ + kBreakGateLeafHalfWidth * 2.0f, 1.5707964f)
        .gimmickId = kFieldGate;
}

// A ship: the hull (a deck), its four hinged gangways at the corners of the deck (objects
// 1..4) with the planks they replace once down (5..8), a mast, the chain hanging from its
// bow (object 10) and a lamp.
std::vector<StageObjectModel> ShipObjects() {
    StageObjectModel hull = BoxObject(kHull, kHullHalfWidth, kHullHalfHeight, kHullHalfLength, kHullShape);
    hull.deckMark = 1;
    hull.distanceClass = 7;
    std::vector<StageObjectModel> ship{hull};
    // The gangways (decks), then the planks inboard of them.
    for (const auto& [half, side, deck] : {std::tuple{80.0f, 150.0f, 1}, std::tuple{60.0f, 120.0f, 0}})
        for (int i = 0; i < 4; ++i) {
            StageObjectModel board = BoxObject(StageGroupModelIndex(0, deck == 1 ? "gangway" : "plank"), 20, 4, half, -1);
            board.position = {i % 2 == 0 ? side : -side, 80.0f, i < 2 ? 200.0f : -200.0f};
            board.deckMark = static_cast<std::uint8_t>(deck);
            board.distanceClass = 7;
            ship.push_back(board);
        }
    StageObjectModel mast = BoxObject(StageGroupModelIndex(0, "mast"), 14, 300, 14, -1);
    mast.position = {0.0f, 80.0f, 0.0f};
    mast.distanceClass = 7;
    StageObjectModel chain = BoxObject(kRock, 10, 10, 10, -1);
    chain.position = {0.0f, 60.0f, 520.0f};
    chain.firstDebris = kDebris;
    chain.debrisCount = 3;
    chain.debrisLifetime = 2;
    chain.distanceClass = 7;
    StageObjectModel lamp = BoxObject(kRock, 10, 10, 10, -1);
    lamp.position = {0.0f, 80.0f, -300.0f};
    lamp.distanceClass = 7;
    ship.push_back(mast);
    ship.push_back(chain);
    ship.push_back(lamp);
    return ship;
}

// The harbour's pier (a deck) with its four mooring posts (its link points).
std::vector<StageObjectModel> HarbourObjects() {
    StageObjectModel pier = BoxObject(StageGroupModelIndex(0, "pier"), 200, 20, 600, kPierShape);
    pier.deckMark = 1;
    pier.distanceClass = 7;
    std::vector<StageObjectModel> harbour{pier};
    for (int i = 0; i < 4; ++i) {
        StageObjectModel post = BoxObject(kTrunk, 14, 60, 14, -1);
        post.position = {180.0f, 40.0f, -450.0f + 300.0f * static_cast<float>(i)};
        post.distanceClass = 7;
        harbour.push_back(post);
    }
    return harbour;
}

// The moving ship's hull keeps its collision wherever the eyes are, so that what rides on
// its deck finds it below.
std::vector<StageObjectModel> MoveShipObjects() {
    std::vector<StageObjectModel> ship = ShipObjects();
    ship[0].alwaysCollide = 1;
    return ship;
}

// The dummy ship: a hull and its mast, nobody aboard.
std::vector<StageObjectModel> DummyShipObjects() {
    const std::vector<StageObjectModel> ship = ShipObjects();
    return {ship[0], ship[9]};
}

// Where a point of the ship's space at (x, z) on its deck lies while the ship is at
// (sx, sz) heading `yaw` degrees.
std::pair<float, float> OnDeck(float sx, float sz, float yaw, float x, float z) {
    const float a = yaw * 0.017453292f, c = std::cos(a), s = std::sin(a);
    return {sx + x * c + z * s, sz - x * s + z * c};
}

void Stage0Harbour(CLayout& layout) {
    const std::uint16_t chained = layout.Type(ShipObjects(), 25);
    layout.file.types[chained].durabilityClass = 1;
    const auto ship = [&](float x, std::int16_t id, std::int8_t index) {
        StageObjectPlacement& p = layout.Place(chained, x, kHarbourZ);
        p.position[1] = kSeaLevel - kHullDraft;
        p.gimmickId = id;
        p.shipGroup = 0;
        p.shipIndex = index;
    };
    ship(kHarbourX, kShipA, kShipAIndex);
    ship(kHarbourX + kShipGap, kShipB, kShipBIndex);
    StageObjectPlacement& pier = layout.Place(layout.Type(HarbourObjects(), 35), kHarbourX - 700.0f, kHarbourZ);
    pier.position[1] = kSeaLevel - kPierDraft;
    pier.gimmickId = kHarbour;
    pier.shipGroup = 0;
    pier.shipIndex = kHarbourIndex;
    // The moving ship at its track's first key, and what rides on its deck.
    const STrackCorner& start = kMoveShipTrack[0];
    const float yaw = start.yaw * 0.017453292f;
    StageObjectPlacement& mover = layout.Place(layout.Type(MoveShipObjects(), 26), start.x, start.z, yaw);
    mover.position[1] = kSeaLevel - kHullDraft;
    mover.gimmickId = kMoveShip;
    mover.shipGroup = 0;
    mover.shipIndex = kMoveShipIndex;
    const float deck = mover.position[1] + kDeckTop;
    for (const SDeckRider& r : kDeckRiders) {
        StageObjectModel box = BoxObject(kRock, 20, 20, 20, -1);
        box.distanceClass = 7;
        // The fire's flames and the lamps' glow (stage effect 40, a flickering light).
        if (r.gimmick != 47) box.attachments.push_back({{0, 0, 0}, {0, 45, 0}, 0, 40});
        const auto [x, z] = OnDeck(start.x, start.z, start.yaw, r.x, r.z);
        StageObjectPlacement& p = layout.Place(layout.Type({box}, r.gimmick), x, z, yaw);
        p.position[1] = deck;
        p.gimmickId = r.id;
    }
    StageObjectPlacement& dummy = layout.Place(layout.Type(DummyShipObjects(), 27), kDummyShipX, kDummyShipZ);
    dummy.position[1] = kSeaLevel - kHullDraft;
    dummy.gimmickId = kDummyShip;
    dummy.shipGroup = 0;
    dummy.shipIndex = kDummyShipIndex;
}

// The rolling stone's run, south-west of the yard's rows: a round stone high on the
// northern flank of a knoll of the ground (the terrain's own slope), and a wall across
// the foot of the slope, which stays in the world wherever the view is (the stone may
// roll unseen). Launched along +z, the stone rolls down, runs into the wall and breaks
// into pieces once it stops or its time is up.
void RollingStoneRun(CLayout& layout) {
    StageObjectModel stone;
    stone.models[0] = StageGroupModelIndex(0, "boulder");
    stone.boxMin = {-kStageBoulderRadius, -kStageBoulderRadius, -kStageBoulderRadius};
    stone.boxMax = {kStageBoulderRadius, kStageBoulderRadius, kStageBoulderRadius};
    stone.firstCollision = kBallShape;
    stone.shadowClass = 7;
    stone.firstDebris = kDebris;
    stone.debrisCount = 3;
    stone.debrisLifetime = 2;
    stone.materialKind = 1;
    // Its centre a radius above the ground.
    layout.Place(layout.Type({stone}, 23), kStoneRunX, kStoneRunZ, 0.0f, kStageBoulderRadius).gimmickId = kYardStone;
    StageObjectModel wall = BoxObject(kWall, 250, 120, 20, kWallShape);
    wall.alwaysCollide = 1;
    layout.Place(layout.Type({wall}), kStoneRunX, kStoneRunZ + kStoneRunLength);
}

// The gimmick yard: one of each stage piece the battles meet, in rows well north of the
// story field (six kilometres from where its units meet and off the valley they walk), so
// that nothing of it stands in their way or in the field camera's view. Paragraphs of the
// test battle break its wall, hide and raise its appearing pieces and move its towers.
void Stage0GimmickYard(CLayout& layout) {
    const float yx = 29000.0f, yz = 38000.0f, step = 400.0f;
    std::uint32_t slot = 0;
    const auto place = [&](std::uint16_t type, std::int16_t id = -1, std::int16_t list = -1) -> StageObjectPlacement& {
        const float x = yx + step * static_cast<float>(slot % 6), z = yz + step * static_cast<float>(slot / 6);
        ++slot;
        StageObjectPlacement& p = layout.Place(type, x, z);
        p.gimmickId = id;
        p.listIndex = list;
        return p;
    };
    const auto typed = [&](std::vector<StageObjectModel> models, std::int16_t gimmick, std::int8_t durability = 0) {
        const std::uint16_t t = layout.Type(models, gimmick);
        layout.file.types[t].durabilityClass = durability;
        return t;
    };
    const StageObjectModel wall = BreakableWallModel();
    StageObjectModel spare = wall;
    spare.position = {0.0f, 0.0f, 80.0f};
    // Breakables, one of each type; the three-part one (type 45, list 0) is the event wall
    // 0 the paragraphs break.
    place(typed({wall, spare}, 10, 1), 30, 0);
    place(typed({wall, spare}, 40, 1), 31, 1);
    place(typed({wall, spare}, 45, 1), 32, 0);
    place(typed({wall, spare}, 62, 1), 33, 1);
    place(typed({wall}, 18, 1), 34);
    std::vector<StageObjectModel> steps;
    for (int i = 0; i < 4; ++i) {
        StageObjectModel block = BoxObject(kBreakWall, 60, 40, 25, kBreakWallShape);
        block.meetsAttackObjects = 1;
        block.position = {120.0f * static_cast<float>(i), 0.0f, 0.0f};
        steps.push_back(block);
    }
    place(typed(steps, 21, 2), 35);
    // Hazards.
    const StageObjectModel slab = BoxObject(kGround, 100, 5, 100, -1);
    StageObjectModel spike = BoxObject(kRock, 30, 40, 30, -1);
    place(typed({slab}, 15), 36);
    place(typed({spike, slab}, 30), 37);
    StageObjectModel head = BoxObject(kRock, 40, 40, 40, -1), post = BoxObject(kTrunk, 14, 90, 14, -1);
    head.position = {0.0f, 150.0f, 0.0f};
    place(typed({head, post}, 33), 38);
    place(typed({slab}, 14), 39);
    place(typed({slab}, 41), 40);
    // Devices.
    StageObjectModel lever = BoxObject(kLever, 5, 40, 5, -1);
    lever.motions = {255, 255, 0, 0};
    place(typed({lever}, 29), kYardLever, 0);
    std::vector<StageObjectModel> wheel;
    for (int i = 0; i < 7; ++i) {
        StageObjectModel part = BoxObject(i < 2 ? kTrunk : kGround, 30, 20, 30, -1);
        part.position = {90.0f * static_cast<float>(i), 0.0f, 0.0f};
        wheel.push_back(part);
    }
    place(typed(wheel, 38), 42);
    StageObjectModel bridge = BoxObject(kBridge, kDeckHalfLength, kDeckHalfThickness, kDeckHalfWidth * 0.4f, kDeckShape);
    StageObjectModel raised = BoxObject(kWall, 80, 80, 10, kWallShape);
    place(typed({bridge, raised}, 5), kYardDrawbridge);
    // The ladders: rungs 2.4 m high whose lower section carries the climb run, its foot
    // and its top a quarter metre in front of the rungs (-z), each anchor turned a
    // quarter about x so that its up axis lies along +z: a climber faces the rungs.
    StageObjectModel rungs = BoxObject(kTrunk, 20, 120, 5, -1), climbed = rungs;
    for (const float y : {0.0f, 240.0f}) climbed.attachments.push_back({{1.5707964f, 0, 0}, {0, y, -25.0f}, 2, -1});
    place(typed({climbed, rungs}, 11), 44);
    place(typed({climbed, rungs}, 12, 0), 45);
    const StageObjectModel knob = BoxObject(kRock, 40, 40, 40, -1);
    place(typed({knob}, 42), 46);
    place(typed({head, post}, 34), 47);
    place(typed({head, post}, 61), 48, 0);
    // Appearing, effect and healing pieces: the type-13 ones answer the paragraphs' id 2.
    const StageObjectModel block = BoxObject(kWall, 60, 60, 20, kWallShape);
    place(typed({block}, 13), 2);
    place(typed({block}, 13), 2);
    place(typed({block}, 54), 50);
    place(typed({block}, 64), 51);
    place(typed({block}, 65), 52);
    place(typed({slab}, 8), 53);
    place(typed({slab}, 9), 54);
    place(typed({slab}, 57), 55);
    // Attack points and the towers.
    place(typed({knob}, 16), 56);
    place(typed({knob}, 31, 1), 57);
    // The acting point marks a spot 60 in front of it, facing its own right (+x), which it
    // publishes to the battle while shown: value 1, a point on a timer.
    StageObjectModel marked = knob;
    marked.attachments.push_back({{0.0f, 1.5707964f, 0.0f}, {0.0f, 0.0f, 60.0f}, 1, 1});
    place(typed({marked}, 63), kYardActingPoint);
    StageObjectModel storey = BoxObject(kWall, 100, 100, 100, kWallShape);
    StageObjectModel top = storey;
    top.position = {0.0f, 200.0f, 0.0f};
    place(typed({storey, top}, 58), 59);
    place(typed({storey, top}, 59), 60);
    RollingStoneRun(layout);
}

void Stage52Objects(CLayout& layout) {
    // The camp on its plateau: the leader enters at (13000, 11300) facing north (+z) with
    // the church and weapon keepers a few steps ahead. Each counter's tent stands behind
    // the place the leader talks to its keepers from, the alchemist's cauldron in the near
    // field, the signpost where the camp's screen points to it, and
    // a fence closes the plateau's north side behind the far tents.
    StageObjectModel tent;
    tent.models[0] = kTent;
    tent.boxMin = {-150.0f, 0.0f, -150.0f};
    tent.boxMax = {150.0f, 220.0f, 150.0f};
    tent.firstCollision = kTentShape;
    tent.shadowClass = 7;
    const std::uint16_t tents = layout.Type({tent});
    layout.Place(tents, 12950.0f, 12550.0f, 0.0f);
    layout.Place(tents, 13000.0f, 14450.0f, 0.2f);
    layout.Place(tents, 15300.0f, 12150.0f, -0.8f);
    layout.Place(tents, 15350.0f, 14300.0f, -0.4f);
    const std::uint16_t fence = layout.Type({BoxObject(kFence, 200, 45, 6, kFenceShape)});
    for (int i = 0; i < 6; ++i) layout.Place(fence, 12200.0f + 400.0f * static_cast<float>(i), 15000.0f);
    layout.Place(layout.Type({BoxObject(kSignpost, 8, 90, 8, -1)}), 14000.0f, 10900.0f);
    // The gate to the world map's road, south of the signpost below the camp's walks.
    StageObjectModel left = BoxObject(kFence, 60, 45, 6, kFenceShape), right = left;
    left.position = {-60.0f, 0.0f, 0.0f};
    right.position = {60.0f, 0.0f, 0.0f};
    layout.Place(layout.Type({left, right}, 0), 14000.0f, 8200.0f).gimmickId = 1;
    // The alchemist's cauldron: the animation group first in the motion list (gimmick 0),
    // which the camp's counters drive; its making plays variant 2.
    StageObjectModel cauldron = BoxObject(kCauldron, 40, 35, 40, kCauldronShape);
    cauldron.motions = {255, 255, 0, 0};
    // Its effect points over the rim: the brew while something is made (stage effect 40)
    // and the finished brew's burst (41).
    cauldron.attachments.push_back({{0, 0, 0}, {0, 75, 0}, 0, 40});
    cauldron.attachments.push_back({{0, 0, 0}, {0, 75, 0}, 0, 41});
    // It stands in the near field ahead of the leader's start and to its right, where the
    // camp's first view shows it between the keepers and the tents.
    StageObjectPlacement& pot = layout.Place(layout.Type({cauldron}, 61), 13250.0f, 12000.0f);
    pot.gimmickId = 0;
    pot.listIndex = 0;
}

} // namespace

float SampleTerrainHeight(const StageTerrainHeights& heights, float x, float z) {
    if (heights.side == 0 || heights.cell <= 0.0f) return 0.0f;
    const float side = static_cast<float>(heights.side);
    const float fx = std::fmin(std::fmax(x / heights.cell, 0.0f), side), fz = std::fmin(std::fmax(z / heights.cell, 0.0f), side);
    const auto ix = static_cast<std::uint32_t>(std::fmin(fx, side - 1.0f)), iz = static_cast<std::uint32_t>(std::fmin(fz, side - 1.0f));
    const float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    const std::size_t row = heights.side + 1;
    const auto h = [&](std::uint32_t i, std::uint32_t k) { return heights.heights[std::size_t{k} * row + i]; };
    const float a = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx;
    const float b = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * tx;
    return a + (b - a) * tz;
}

fixtures::StageObjectFile StageObjectLayout(std::uint32_t stageId, const StageTerrainHeights& heights) {
    CLayout layout(heights);
    if (stageId == 52) Stage52Objects(layout);
    else Stage0Objects(layout);
    AddStageClothObjects(stageId, heights, layout.file);
    return layout.file;
}

namespace {

// The moving ship's track keys: each corner with the keel below the sea's level as the
// ship lies at its first, timed by the distance from the one before at the ship's speed
// (frames at 60 a second).
fixtures::Bytes MoveShipTrack() {
    std::vector<fixtures::GimmickTrackKey> keys;
    float seconds = 0.0f;
    for (std::size_t i = 0; i < std::size(kMoveShipTrack); ++i) {
        const STrackCorner& c = kMoveShipTrack[i];
        if (i > 0) {
            const STrackCorner& b = kMoveShipTrack[i - 1];
            seconds += std::hypot(c.x - b.x, c.z - b.z) / kMoveShipSpeed;
        }
        keys.push_back({{c.x, kSeaLevel - kHullDraft, c.z}, {0.0f, c.yaw, 0.0f}, static_cast<std::uint32_t>(std::lround(seconds * 60.0f)), false});
    }
    return fixtures::WriteGimmickTrack(keys);
}

} // namespace

fixtures::GimmickDataFile StageGimmickData(std::uint32_t stageId, const StageTerrainHeights* heights) {
    fixtures::GimmickDataFile data;
    // The id list the scripts address the gimmicks by: {gimmick id, request} a script
    // index. The story field's door (id 10) is asked to close and its wall (id 12) to
    // break; the camp's cauldron (id 0) to stand.
    const auto entry = [](std::uint16_t id, std::uint16_t request) { return std::uint32_t{id} | std::uint32_t{request} << 16; };
    if (stageId == 52) {
        // The road gate (id 1) is asked to open.
        data.values = {entry(0, 0), entry(1, 3)};
        return data;
    }
    data.values = {entry(10, 0), entry(12, 1)};
    // Then the requests the battle's packs make of the south edge's gimmicks (script
    // indices 2..9): the yard gate opens and later closes, the water rises, the map
    // switches to its alternate, the breakable gate breaks, the gust blows, the machine
    // runs and the trap is armed.
    for (const auto& [id, request] : {std::pair{kYardGate, 3}, {kYardGate, 2}, {kWaterBody, 3}, {kMapSwitch, 1},
                                      {kBreakGate, 6}, {kGust, 1}, {kStoneMachine, 1}, {kAimingTrap, 1}})
        data.values.push_back(entry(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(request)));
    // Script index 10: the yard's lever (id 41) is pulled, and counts as reached once it
    // stands pulled; the yard gate waits for it.
    data.values.push_back(entry(kYardLever, 3));
    // Script indices 11..13: both ships' hulls brighten; the harbour's link 0 starts to
    // unlink (its request 3).
    data.values.push_back(entry(kShipA, 1));
    data.values.push_back(entry(kShipB, 1));
    data.values.push_back(entry(kHarbour, 3));
    // Script indices 14..17: the moving ship brightens and sets sail (its request 25: it
    // stows its gangways, then sails its track), the fire on its deck is lit and the dummy
    // ship brightens.
    data.values.push_back(entry(kMoveShip, 1));
    data.values.push_back(entry(kMoveShip, 25));
    data.values.push_back(entry(kDeckFire, 1));
    data.values.push_back(entry(kDummyShip, 1));
    // Script index 18: the yard's rolling stone is launched.
    data.values.push_back(entry(kYardStone, 1));
    // Script indices 19 and 20: the yard's acting point is shown, and later hidden.
    data.values.push_back(entry(kYardActingPoint, 0));
    data.values.push_back(entry(kYardActingPoint, 1));
    // Script index 21: the yard's drawbridge turns out (lowers), once the lever stands pulled.
    data.values.push_back(entry(kYardDrawbridge, 3));
    // Script index 22: the story fight's breakable gate closes at once.
    data.values.push_back(entry(kFieldGate, 0));
    // Script index 23: the story fight's fire is lit.
    data.values.push_back(entry(kFightFire, 1));
    // Script index 24: the lantern by the story fight is lit.
    data.values.push_back(entry(kFightLantern, 1));
    // The door's swing time, and the lever's throw as a two-key track.
    data.entries.push_back({3, 10, fixtures::Bytes{0x00, 0x00, 0xC0, 0x3F}}); // 1.5
    data.entries.push_back({1, 11, fixtures::WriteGimmickTrack({{{0, 0, 0}, {0, 0, 0}, 0, false}, {{0, 0, 0}, {0, 0, 60}, 30, false}})});
    // The pool rises 60 above where it lies; the gust is 6 m wide and 25 m long.
    const auto floats = [](std::initializer_list<float> values) {
        fixtures::Bytes b;
        for (float v : values) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, 4);
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
        }
        return b;
    };
    const auto ground = [heights](float gx, float gz) { return heights != nullptr ? SampleTerrainHeight(*heights, gx, gz) : 0.0f; };
    const float poolX = SouthRowX(kPoolPlace), towerX = SouthRowX(kTowerPlace);
    data.entries.push_back({3, kWaterBody, floats({ground(poolX, kSouthRowZ) - 2.0f + 60.0f})});
    data.entries.push_back({4, kGust, floats({600.0f, 2500.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})});
    // The tower topples a quarter turn over a second, falling 100 as it goes.
    const float towerY = ground(towerX, kSecondRowZ);
    data.entries.push_back({1, kIntercept, fixtures::WriteGimmickTrack({{{towerX, towerY, kSecondRowZ}, {0, 0, 0}, 0, false},
                                                                        {{towerX, towerY - 100.0f, kSecondRowZ}, {0, 0, 90}, 60, false}})});
    // The links: ship A's starboard bow gangway (link 0) is chained to ship B's port bow
    // gangway (B's link 1), A's port bow gangway (link 1) to the harbour's first post
    // (its link 0). A part whose link is joined stands deployed.
    const auto links = [&floats](std::initializer_list<std::pair<std::int16_t, std::int16_t>> targets) {
        fixtures::Bytes b;
        for (const auto& [shipIndex, link] : targets)
            for (std::int16_t v : {shipIndex, link}) {
                b.push_back(static_cast<std::uint8_t>(v & 0xFF));
                b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
            }
        const fixtures::Bytes reach = floats({kChainReach, kChainReach, kChainReach, kChainReach});
        b.insert(b.end(), reach.begin(), reach.end());
        return b;
    };
    data.entries.push_back({0, kShipA, links({{kShipBIndex, 1}, {kHarbourIndex, 0}, {-1, -1}, {-1, -1}})});
    data.entries.push_back({0, kShipB, links({{-1, -1}, {kShipAIndex, 0}, {-1, -1}, {-1, -1}})});
    data.entries.push_back({0, kHarbour, links({{kShipAIndex, 1}, {-1, -1}, {-1, -1}, {-1, -1}})});
    // The moving ship lies with its two bow gangways down (named to the harbour's free
    // posts 1 and 2, which hold no chain) until it sails.
    data.entries.push_back({0, kMoveShip, links({{kHarbourIndex, 1}, {kHarbourIndex, 2}, {-1, -1}, {-1, -1}})});
    data.entries.push_back({1, kMoveShip, MoveShipTrack()});
    return data;
}

bool WriteStageObjects(const std::string& sourceFolder, EntrySink& sink) {
    for (std::uint32_t stage : kStageModelStages) {
        StageTerrainHeights heights;
        std::string error;
        if (!BuildStageTerrainHeights(sourceFolder, static_cast<std::int32_t>(stage), &heights, error)) return sink.Fail(error);
        const fixtures::Bytes container =
            fixtures::WriteStageObjectContainer(StageObjectLayout(stage, heights), StageGimmickData(stage, &heights));
        if (!sink.PutRaw(Writer::StageModels, CStageObjectManager::ContainerId(static_cast<std::int32_t>(stage)), container))
            return false;
    }
    return true;
}

} // namespace datagen
