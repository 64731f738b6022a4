#pragma once
// The flat set of free functions through which the rest of the game (paragraphs, scripts,
// the sound, the HUD, the AI and the renderer) reads and nudges the stage: its time of
// day and weather, the ambient-sound placements, facts about the placed objects and
// their gimmicks, the marker points, the alternate-lighting switch and the region and
// occluder culling. Each reaches one stage singleton through its static and answers
// from it; a missing singleton gives the neutral answer (0, -1, false, or the default
// position (0, 1000, 0, 1)) and a write to it is skipped. All run on the scene's
// stepping thread.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SStageTextureAnimSet;
struct StageModelEntry;

namespace fzgl {
class CDX11TexContext;
struct S_AABB;
struct S_CAPSULE;
struct S_ORIENTED_BOX;
struct S_SEGMENT;
} // namespace fzgl

// --- environment ---
// The time of day 0..3; -1 without the environment.
std::int32_t GetStageTimeOfDay();
// The time set at once (held for its own hold time), then the lighting refreshed.
void SetStageTimeOfDay(std::int32_t time);
// Rain for any non-zero value, else clear, with the weather's own hold time.
void SetStageWeather(std::int32_t weather);
bool IsStageRaining();
// The area's rain weather effect while it rains, else 0.
std::int32_t GetStageRainEffectId();
void ApplyStagePresetRow(std::uint32_t index);
// The index in the area's preset rows of the environment's row now; 0 when not found.
std::int32_t GetStagePresetIndex();
std::int32_t GetStageViewWeatherEffect(std::uint32_t view);
bool IsStageViewRaining(std::uint32_t view);
// The view's special area's location, else -1 while the view rains, else its location.
std::int32_t GetStageViewLocation(std::uint32_t view);
// The view's height fog (colour r, g, b and density, its distances and its band) while
// the environment exists; the next set applied to the view replaces it.
void SetStageHeightFogParams(std::uint32_t view, const Vector4& colourAndDensity, float start, float end, float bottom,
                             float top);
// The view's wind vector; (0, 0, 0, 0) without the environment, nothing written before
// the stage's start made the view's wind.
void GetStageWindVector(Vector4* out, std::uint32_t view);
// The sea's surface texture list; null without a sea.
fzgl::CDX11TexContext* GetStageOceanTexture();
// Only while the stage world is active: the marker list's flag, the environment's sky
// of view 0 (with its transition) and the gimmicks that appear or go with it.
void SetStageAlternateLighting(bool on);
// The marker list's alternate-lighting flag (false without the list).
bool IsStageAlternateLighting();

// --- ambient sound ---
// The cell's ambient byte through the ambient table; the default cell's outside the grid.
std::int32_t GetCellAmbientSoundId(std::int32_t column, std::int32_t row);
// Layer 0..3 through the layer table; -1 for layer 4 and above.
std::int32_t GetCellAmbientLayerSoundId(std::int32_t column, std::int32_t row, std::uint32_t layer);
std::uint16_t GetAmbientPointCount();
std::uint16_t GetAmbientLineCount();
// Point i at its cell's centre on the terrain and its sound id; -1 for none.
std::int32_t GetAmbientPoint(std::uint32_t i, Vector4* posOut);
// The sound id of line kind i and the lines' nearest point to the listener with its
// distance (FLT_MAX and nothing written without one); a point nearer than 5000 lies on
// the terrain. -1 for none.
std::int32_t GetAmbientLineNearest(std::uint32_t i, const Vector4& listener, Vector4* posOut, float* distOut);
// Only while the world is active: 16 flags cleared, then flag k set for every ground
// kind k below 16 of a 500-unit cell or of a placed object.
void CollectUsedGroundKinds(bool flagsOut[16]);

// --- stage objects and their records ---
// The object's model kind (its definition's byte 489) is `kind` 0..10; while the world
// is inactive kind 0 answers true and the others false. False outside the records.
bool IsStageModelKind(std::int32_t object, std::int32_t kind);
// The definition's byte 490 / 492 / 501 is positive; while the world is inactive the
// first answers true and the third false, the second does not test the world.
bool HasStageModelByte490(std::int32_t object);
bool HasStageModelByte492(std::int32_t object);
bool HasStageModelByte501(std::int32_t object);
bool IsSpecialCollisionKind(std::int32_t kind);
// 2, 1 or 0 by how far y less half the object's diagonal and the offset lies above the
// draw distance of its class times the distance entries 12 and 11; 0 outside the records.
std::int32_t GetStageModelLevel(std::int32_t object, float y, float offset);
// The resource of the object's model i (0..3, one per model group): null when the
// object's model index i is -1 or outside the group. The test tells the same, writes i
// when true, and is false for an object flagged as having no model.
StageModelEntry* GetStageModelResource(std::int32_t object, std::int32_t i);
bool HasStageModelResource(std::int32_t object, std::int32_t* indexOut, std::int32_t i);
// The texture-animation set the object's definition names for its variant now (or the
// one given), as its clock advances on it; null for none.
const SStageTextureAnimSet* GetStageModelTextureSet(std::int32_t object);
const SStageTextureAnimSet* GetStageModelTextureSetFor(std::int32_t object, std::int32_t variant);
// The stage resources' shared texture list the object's models may sample; null while
// the resources keep none.
fzgl::CDX11TexContext* GetStageSharedTexture(std::int32_t object);
// The object manager's model list `row` handed to the render manager's list for `kind`
// (0 the main shadow list, 1 the shadow list of cascade `index`, 3 the reflection list).
void CollectStageModelLists(std::int32_t row, std::int32_t kind, std::int32_t index);
// Whether an effect point of kind 1 of any model record names the effect id.
bool IsStageEffectIdUsed(std::int32_t effectId);
// The stage in world units; 64000 x 64000 without area data.
void GetStageExtent(float* widthOut, float* depthOut);
// The gimmick type of the object's group; -1 outside the records or without a gimmick.
std::int32_t GetModelGimmickType(std::int32_t object);
// An attack met the object: a breakable of its group (types 40, 45, 62) breaks at its
// next update, a lever (29) at rest starts pulling and a pulled one returning; other
// groups, and indices outside the records, are left alone.
void MarkModelGimmickHit(std::int32_t object);
bool IsModelGimmickIntact(std::int32_t object);
// Nothing written for an index outside the records.
void GetStageModelMatrix(Matrix44* out, std::int32_t object);
// The same, false (out untouched) when the stage has no such object.
bool FindStageModelMatrix(Matrix44* out, std::int32_t object);
// 0 while the world is inactive or without object data.
std::int32_t GetModelRecordCount();
// Model record i's part table entry: its first effect point and count / its first stand
// point and count; nothing written for i not below the record count.
void GetModelEffectPointRange(std::int32_t i, std::int32_t* firstOut, std::int32_t* countOut);
void GetModelStandPointRange(std::int32_t i, std::int32_t* firstOut, std::int32_t* countOut);
// The effect id of model record i's effect point k (0..7); -1 outside the records.
std::int16_t GetModelEffectId(std::int32_t i, std::int32_t k);
// A body record of the object manager's break pool built from a shape description at
// `pos` with the Euler rotation: its handle (below 0x10000), or 0x10000 when `shapeData`
// is null, no record is free or the build fails.
std::int32_t AddStageCollisionBody(const void* shapeData, const Vector4& pos, const Vector4& eulerAngles,
                                   std::int32_t extra, const void* record, std::int32_t value1, std::int32_t value2);
// Every break-pool record of the handle (below 0x10000) gone, its bodies queued for
// removal from the battle collision world.
void RemoveStageCollisionBody(std::int32_t handle);
// -1 for a group out of range.
std::uint32_t GetObjectGroupScriptValue(std::int32_t group);
// 0 for a group out of range or without a gimmick.
float GetObjectGroupGimmickHp(std::int32_t group);
float GetObjectGroupGimmickPreviousHp(std::int32_t group);
float GetObjectGroupGimmickMaxHp(std::int32_t group);
// Nothing written for a group out of range.
void GetObjectGroupCentre(Vector4* out, std::int32_t group);

// --- markers ---
// While the world is active the marker list's position k (Vector4 zero for an empty
// entry), otherwise (0, 1000, 0, 1).
void GetMarkerPosition(Vector4* posOut, std::int32_t k);
// The battle's focus point and value while the world is active; (0, 1000, 0, 1) and 1000
// otherwise.
void GetStageFocusPoint(Vector4* posOut);
std::int32_t GetStageFocusValue();

// --- visibility ---
// The box's region bits against the view's visible mask (every region for an eye region
// of -1): hidden when no word overlaps. False without area data.
bool IsBoxRegionHidden(std::uint32_t view, const Vector4& boxMin, const Vector4& boxMax);
bool IsPointRegionHidden(std::uint32_t view, const Vector4& pos);
// The view's occluder set hides the shape; false without one.
bool IsSphereOccluded(std::uint32_t view, const Vector4& centre, float radius);
bool IsPointOccluded(std::uint32_t view, const Vector4& point);
bool IsCapsuleOccluded(std::uint32_t view, const fzgl::S_CAPSULE& capsule);
bool IsSegmentOccluded(std::uint32_t view, const fzgl::S_SEGMENT& segment);
bool IsBoxOccluded(std::uint32_t view, const fzgl::S_AABB& box);
bool IsOrientedBoxOccluded(std::uint32_t view, const fzgl::S_ORIENTED_BOX& box);
