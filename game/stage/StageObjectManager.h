#pragma once
// The objects placed on a stage: one group a placement of the stage object file (plus
// one left cleared for the types that need a second), its objects on consecutive model
// records, with world transforms and boxes, the gimmick of its type, and collision
// bodies in the battle collision world made only for groups near view 0's eye and
// refreshed once a second. Everything lives in one bounded arena sized at load; nothing
// grows per frame.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickData.h"
#include "game/stage/StageDebrisPool.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageSectorGrid.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CGimmickBasic;
class CStageClothSlots;
struct SStageObjectGroup;
namespace fzgl {
class CDX11TexContext;
class COccluder;
}

struct SStageObject {
    static constexpr std::uint32_t kEffectPoints = 8;
    static constexpr std::uint8_t kNoEffect = 255;
    // Flags.
    static constexpr std::uint32_t kNoModel = 2, kHidden = 4, kCollisionOff = 8, kCloth = 16, kWater = 64,
                                   kEmissive = 128, kInstanced = 0x200;

    std::uint8_t effectHandles[kEffectPoints];
    std::int16_t modelIndices[4];
    Vector4 position;
    Quaternion rotation;
    Vector4 scale;
    Vector4 localBoxMin, localBoxMax;
    Vector4 worldBoxMin, worldBoxMax;
    Vector4 centre;
    Matrix44 worldMatrix;
    std::int32_t drawState[2];
    std::uint32_t flags;
    float extent;
    float diagonal;
    // The object's image in the stage's texture pool package (negative: none) and the
    // pool's context it was given; the stage's pool holds one image per group-0 model, so
    // an object names its group-0 model's image.
    std::int32_t poolTextureIndex;
    fzgl::CDX11TexContext* poolTexture;
    const std::uint8_t* definition;
    const std::uint8_t* partTable;
    SStageObjectGroup* group;
    // Per collision instance: the battle collision id, or none.
    std::uint32_t* bodyHandles;
    std::uint32_t instanceCount;
    std::int32_t index;
    std::int32_t linkId;
    std::int32_t linkValue;
    std::int32_t collisionKind;
    std::int32_t collisionMode;
    std::int32_t variant;
    float clockTime;
    float clockSpeed;
    // An emissive object's (flag 128) emission-map values, set by its ship.
    float emissionIntensity;
    float emissionScale;

    void Clear();
    // Variant 0 at a random time in [0, 60) and a speed of 1 +- 0.2, so that like objects
    // do not play in step; the cloth slot is the cloth slots' own (they start with the stage).
    void ResetClock();
    // The four model slots and the link id from the model record; flag 2 exactly when no
    // slot names a model.
    void CopyModelIndices();
    std::int32_t DistanceClass() const;
    // The model record's shadow class: 0 casts none, above 0 casts (1..3 the main list,
    // 4..6 the cascades', 7..9 both).
    std::int32_t ShadowClass() const;
    bool HasBodies() const;

    // The effect points of the part table (the model's leading attached effects): each
    // point not playing yet started through the stage's effect seam, where the record
    // stores it when `attached` (owned by this object) or taken into the world by the
    // object's matrix and rotation; ids outside 0..511 are skipped. True when one started.
    bool StartEffects(bool attached);
    // One point, its position and rotation replaced by the overrides given; false when the
    // point is out of range or already playing.
    bool StartEffect(std::uint32_t point, bool attached, const Vector4* positionOverride = nullptr,
                     const Vector4* rotationOverride = nullptr);
    // Every playing effect stopped and its handle freed.
    void StopEffects();
    std::uint32_t EffectPointCount() const;
    // Whether effect point `point` holds a playing effect (false past the eight handles).
    bool IsEffectPlaying(std::uint32_t point) const {
        return point < kEffectPoints && effectHandles[point] != kNoEffect;
    }
    // A point and Euler rotation of the model's space taken into the world: the point
    // through the world matrix (w 1), the rotation after the object's own.
    void LocalToWorld(Vector4* positionOut, Vector4* eulerOut, const Vector4& localPosition,
                      const Vector4& localEuler) const;
    // The world matrix again from scale, rotation and position, and the box after it; the
    // collision bodies follow when `updateCollision` is set and the object has any.
    void RebuildWorldMatrix(bool updateCollision);
    // Point `point`'s effect id, position and Euler rotation, in model space when `local`,
    // else in the world; false outside the part table.
    bool GetEffectPoint(std::uint32_t point, std::int32_t* idOut, Vector4* positionOut, Vector4* eulerOut, bool local) const;
    // The ground kind the model's definition names for what stands on it (a deck, a
    // bridge), or -1 when it leaves the area's cell to answer (16 and above, or no
    // definition).
    std::int32_t GetOwnGroundKind() const;
    // Whether the model carries a climb segment (its run of climb anchors is not empty).
    bool HasAttachRecord() const;
    // The climb segment in the world: its lower and upper points (the run's first two
    // anchors) and the first anchor's up axis; false (nothing written) without one.
    bool GetAttachSegment(Vector4* lowerOut, Vector4* upperOut, Vector4* upOut) const;
};

struct SStageObjectGroup {
    // Flags.
    static constexpr std::uint32_t kWater = 1, kFarClass = 2, kMidClass = 4, kAlwaysListed = 8, kInstanced = 16,
                                   kTooClose = 0x20, kGimmickHidden = 0x40;

    Matrix44 world;
    Vector4 position;
    Quaternion rotation;
    Vector4 scale;
    Vector4 centre;
    Vector4 boxMin, boxMax;
    const std::uint8_t* placement;
    const std::uint8_t* definition;
    SStageObject* firstObject;
    CGimmickBasic* gimmick;
    std::int32_t index;
    std::uint32_t objectCount;
    float horizontalDiagonal;
    float diagonal;
    std::uint32_t flags;
    std::int32_t scriptValue;
    std::int32_t largestClass;
    // The objects a breakable's part choice last left shown (bit i, object i).
    std::uint32_t shownParts;

    void Clear();
};

// A texture-animation set of the stage's resources: its frame count and frame rate.
struct SStageTextureAnimSet {
    std::uint16_t frames;
    float rate;
};
// The stage resources' texture-animation set the object's definition names for `variant`
// (0..3; the definition's byte is -1 for none): null for none.
const SStageTextureAnimSet* FindObjectTextureAnimSet(const SStageObject& object, std::int32_t variant);
// The object's clock advanced by dt on its variant's set (null: none, and the time is 0):
// variants 2 and 3 play once and stop at the set's length, 0 and 1 loop. A length that is
// not finite or not above 0, or a time that is not finite, gives time 0. The set's frame
// count, 0 without one.
std::uint16_t AdvanceObjectClock(SStageObject& object, float dt, const SStageTextureAnimSet* set);
// Whether a once-played variant (2, 3) has reached its set's end; a looping variant or
// one without a set has nothing left to play.
bool IsObjectAnimationDone(const SStageObject& object);

// The box of an object from the eight corners of its local box through its world matrix.
void UpdateObjectBounds(SStageObject& object);
void UpdateGroupBounds(SStageObjectGroup& group);
// Every object's running effects stopped.
void StopGroupEffects(SStageObjectGroup& group);
// The group's attachment point (its definition's point through the group's world matrix)
// and Euler rotation (the group's rotation after the definition's attachment angles), only when the
// definition's attachment kind is 3; false (nothing written) otherwise.
bool AttachToGroup(const SStageObjectGroup& group, Vector4* pointOut, Vector4* eulerOut);

class CStageObjectManager {
public:
    static constexpr std::uint64_t kArenaBytes = 0x500000;
    static constexpr std::int32_t kContainerBase = 266;
    static constexpr std::int32_t kContainerStages = 150;
    static constexpr std::uint32_t kDistances = 14;
    static constexpr float kStreamPeriod = 1.0f;
    static constexpr float kStreamReach = 8000.0f;
    static constexpr std::uint32_t kCollisionGroup = 3;
    static constexpr std::uint32_t kGimmickCollisionGroup = 4;

    static bool Create();
    static void Destroy();
    static CStageObjectManager* Get();

    static constexpr std::int32_t ContainerId(std::int32_t stageId) {
        return stageId >= 0 && stageId < kContainerStages ? kContainerBase + stageId : kContainerBase;
    }
    // The stage's container from the archive; false (nothing loaded) when it is missing
    // or refused.
    bool Load(std::int32_t stageId);
    // The container's bytes: exactly two items, the object file and the gimmick data.
    bool LoadContainer(const std::uint8_t* bytes, std::uint64_t size, std::int32_t stageId);
    void Unload();
    bool IsLoaded() const { return m_groups != nullptr; }
    // The draw distances of the classes (halved in reduced detail), the far entry and the
    // shadow range.
    void SetupDistances(std::int32_t stageId, bool reducedDetail);
    float GetDistance(std::uint32_t entry) const { return entry < kDistances ? m_distance[entry] : 0.0f; }
    // After the load: the distance table set up again for the loaded stage and every
    // object's model slots, no-model flag and link id taken again from its definition.
    bool ReadyObjects();
    // Clocks reset, the stream timer at -1 and the streaming pass at once.
    void Start();
    void Update(float dt);
    // The cloth objects' update in the stage's wind, on the battle's step (their slots
    // are read by the frame that step records).
    void StepCloth(float dt, const Vector4& wind);
    const CStageClothSlots* GetClothSlots() const { return m_cloth.get(); }
    // Once a second (at once after Start): bodies made for the objects of the groups near
    // view 0's eye (or view 1's too in reduced detail), removed elsewhere.
    void StreamPass(const Vector4* eyes, std::uint32_t eyeCount);
    // The pass from the view manager's eyes.
    void StreamFromViews();
    float GetStreamTimer() const { return m_streamTimer; }
    // Every object's bodies gone (queued for removal in the collision world).
    void RemoveAllBodies();
    // Every object of the group drawn again with its collision bodies, or hidden with
    // them removed.
    void ShowGroupObjects(SStageObjectGroup& group);
    // One object drawn again with its bodies, or hidden with them removed.
    void ShowObject(SStageObject& object);
    void HideObject(SStageObject& object);
    void HideGroupObjects(SStageObjectGroup& group);
    // One object's collision as a gimmick moves it: on clears flag 8 and makes its bodies,
    // off sets it and removes them; the bodies placed at another pose than the object's
    // (its shapes' model centres through that pose).
    void SetObjectCollision(SStageObject& object, bool on);
    void SetCollisionPose(SStageObject& object, const Matrix44& world, const Quaternion& rotation);
    // The group's objects take the models of another object type (null: the one its own
    // type names as its alternate), only when `force` is set and the other type has the
    // group's object count and model set: object i takes the four model indices of the
    // other type's model i. False when nothing was swapped.
    bool ApplyDefinitionModels(SStageObjectGroup& group, const std::uint8_t* definition, bool force);
    // The breakables' chosen parts onto their groups: part i is object i; a breakable in
    // its removed state (3) shows none. Only the objects whose choice changed are touched.
    void ApplyGimmickParts();
    // The stage's pool package (the resource manager's texture pool) given to the
    // objects: each that names an image gets a pool context of its own, largest object
    // first, or the pool's default. False without a pool or when the package is unread.
    bool LoadTexturePool(std::uint32_t stageId);
    // Objects holding a context of the pool other than its default.
    std::uint32_t CountPoolTextures() const;

    SStageObjectGroup* GetGroup(std::uint32_t i) const { return m_groups != nullptr && i < m_groupCount ? &m_groups[i] : nullptr; }
    SStageObject* GetObject(std::uint32_t i) const { return m_objects != nullptr && i < m_objectCount ? &m_objects[i] : nullptr; }
    std::uint32_t GetGroupCount() const { return m_groupCount; }
    std::uint32_t GetObjectCount() const { return m_objectCount; }
    std::uint32_t CountBodies() const;
    const CStageObjectData& GetObjectData() const { return m_data; }
    const CGimmickData& GetGimmickData() const { return m_gimmickData; }
    CStageObjectHitQueue& GetHitQueue() { return m_hits; }
    CStageDebrisPool& GetDebrisPool() { return m_debris; }
    // A collision of the step on an object (the battle collision world's notices, from
    // whichever thread reports them): queued when the object's group gimmick takes it, a
    // hit when it can be attacked, a touch when it deals damage. False only when the
    // step's arena had no room left.
    bool QueueHit(std::int32_t object, std::int32_t collider);
    bool QueueTouch(std::int32_t object, std::int32_t collider, const Vector4& vector);
    // The step's hits (newest first) and touches handed to their objects' gimmicks, the
    // queue emptied.
    void DeliverHits();
    struct SHitTotals {
        std::uint32_t hits, touches, dropped;
    };
    // Since the load: hits and touches delivered, and those the full arena dropped.
    SHitTotals GetHitTotals() const;
    // The highest water object's top over (x, z); false for none or one below 0.
    bool GetWaterHeight(float x, float z, float* out) const;
    std::uint64_t GetArenaUsed() const { return m_arenaUsed; }
    const SStageSectorGrid& GetGrid() const { return *m_grid; }

    // One object the view draws: its world, its model (slot 3 for water objects), its
    // distance from the eye less half its extent, and whether it lies past entry 10.
    struct SViewDraw {
        Matrix44 world;
        std::int16_t model;
        std::uint8_t water;
        std::uint8_t far;
        float distance;
        std::uint32_t object;
        // 1: an instanced object (flag 512), drawn through its model's instance set.
        std::uint8_t instanced = 0;
        // The view's coordinator it joins: 0 regular, 1 far (distance class 9 or more),
        // 2 water (flag 64); cloth objects leave the regular ones on the draw side.
        std::uint8_t coordinator = 0;
        // 1: an emissive object (flag 128), with its emission-map values.
        std::uint8_t emissive = 0;
        float emissionIntensity = 0.0f, emissionScale = 0.0f;
    };
    static constexpr std::uint8_t kRegularObjects = 0, kFarObjects = 1, kWaterObjects = 2;
    static constexpr std::uint32_t kMaxDraws = 2048;
    static constexpr std::uint32_t kRegularCapacity = 1536;
    // The view's shadow casters: the objects within the shadow range (entry 13) whose
    // record casts, drawn or not, cloth and water aside (their model slot 0, distance
    // from the eye to the centre); at most 256 a view.
    struct SViewCasters {
        static constexpr std::uint32_t kCapacity = 256;
        SViewDraw draws[kCapacity];
        // Each caster's world box and its model record's shadow class, as the step saw them.
        Vector4 boxMin[kCapacity], boxMax[kCapacity];
        std::int8_t shadowClass[kCapacity];
        std::uint32_t count = 0;
    };
    // The object index of a view's draw or caster that is a piece of the break pool.
    static constexpr std::uint32_t kDebrisPiece = 0xFFFFFFFFu;
    // The view's visible groups from the sector grid (the regions seen from `eyeRegion`,
    // -1 all), by distance and view volume, then their objects by distance class and
    // clip space, into `out` (at most `capacity`, and kMaxDraws across both views of a
    // frame: view 0 starts the count). The count written. With `casters` the view's
    // shadow casters too, each taking one of the frame's draws after the view's own.
    std::uint32_t RecordView(std::uint32_t view, const Vector4& eye, const Matrix44& viewProjection, SViewDraw* out,
                             std::uint32_t capacity, std::int32_t eyeRegion = -1, SViewCasters* casters = nullptr);
    // Each view's eye as its objects were last classified from it: while the view looks
    // about the same way (its direction within a dot of 0.95 of the kept one) from about
    // the same place (within 500 of the kept eye), what it drew stays drawn without being
    // classified again, and only what it did not draw is looked at anew.
    struct SEyeTrack {
        static constexpr float kDirectionDot = 0.95f, kEyeReach = 500.0f;
        Vector4 eye{0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};
        std::uint8_t moved = 1;
    };
    // The view's eye and target of this step: moved when it turned or went far enough
    // from the kept eye, which only then is replaced. The moved byte is returned and kept
    // for the view's next RecordView. (Start clears the track, so the first step moves.)
    bool UpdateEyeTrack(std::uint32_t view, const Vector4& eye, const Vector4& target);
    const SEyeTrack& GetEyeTrack(std::uint32_t view) const { return m_eyeTrack[view & 1]; }
    // The eye region the stage environment tracks for the view (-1 none).
    static std::int32_t ViewEyeRegion(std::uint32_t view);
    std::uint32_t GetDrawCount() const { return m_drawCount; }

private:
    // What a view's classification of its objects shares: its clip space, its occluder
    // set (null: none), and the alternate lighting's far classes (`alternateFrom` on).
    struct SViewClassify {
        const Matrix44* viewProjection;
        const fzgl::COccluder* occluders;
        bool alternate;
        std::int32_t alternateFrom;
        // Added to every class's reach (the view's own walk adds none).
        float margin = 0.0f;
    };
    // The object's draw state for the view (also written to it) from its squared distance
    // to the eye: 1 beyond its class's reach, 2 outside the clip space, 3 wholly behind an
    // occluder, else 0. Class 9 and up, and the alternate lighting's far classes, are never
    // too far nor occluded.
    std::int32_t ClassifyObjectForView(SStageObject& object, std::uint32_t view, float distanceSquared,
                                       const SViewClassify& how) const;
    // The break pool's pieces of the view: each scattering whose sphere the view's clip
    // space meets draws its pieces at their bodies, after the groups and while the frame's
    // draws last; within the shadow range the pieces cast by their broken model's class, in
    // view or not.
    void RecordDebris(const Vector4& eye, const Matrix44& viewProjection, SViewDraw* out,
                      std::uint32_t& n, std::uint32_t capacity, SViewCasters* casters);
    bool Build(std::int32_t stageId);
    // The instance sets of the models whose records have instanced objects (`counts` per
    // model record).
    void BuildInstanceSets(const std::uint16_t* counts, std::uint32_t records);
    void BuildGroup(SStageObjectGroup& group, std::int32_t index, const std::uint8_t* placement,
                    const std::uint8_t* definition);
    void BuildObject(SStageObject& object, std::int32_t index, SStageObjectGroup& group, const std::uint8_t* model,
                     std::int32_t linkValue);
    bool AddCollisionBodies(SStageObject& object);
    void RemoveCollisionBodies(SStageObject& object);

    CStageObjectData m_data;
    CGimmickData m_gimmickData;
    CStageObjectHitQueue m_hits;
    mutable std::mutex m_hitLock;
    SHitTotals m_hitTotals = {};
    CStageDebrisPool m_debris;
    std::unique_ptr<std::uint8_t[]> m_arena;
    std::unique_ptr<SStageSectorGrid> m_grid;
    std::unique_ptr<CStageClothSlots> m_cloth;
    std::uint64_t m_arenaUsed = 0;
    std::int32_t m_stageId = 0;
    SStageObjectGroup* m_groups = nullptr;
    SStageObject* m_objects = nullptr;
    std::uint32_t m_groupCount = 0;
    std::uint32_t m_objectCount = 0;
    float m_distance[kDistances] = {};
    float m_streamTimer = -1.0f;
    std::uint32_t m_drawCount = 0;
    SEyeTrack m_eyeTrack[2];
    // The objects' clocks and the gimmicks' set-up draw from the stage's own sequence,
    // seeded by the stage id at each build: how many pieces a stage holds, however far
    // from a fight, leaves the shared sequence the battle's rolls come from alone, and the
    // same stage starts its clocks the same way every time.
    std::uint32_t m_loadRandom = 0;
};

// Whether all eight corners of the box through viewProjection x world lie beyond one
// clip plane.
bool IsBoxOutsideClip(const Matrix44& viewProjection, const Matrix44& world, const Vector4& boxMin, const Vector4& boxMax);

inline CStageObjectManager* GetStageObjectManager() { return CStageObjectManager::Get(); }
