/*
 * Free functions through which other code asks about the current stage: environment, sounds,
 * objects, gimmicks, markers and visibility. They look up the stage's shared managers at the time
 * of the call, keep no state of their own, and turn a missing manager, unloaded area or negative
 * index into a fixed fallback answer. The fallbacks differ from function to function, and some
 * leave the output untouched, so callers depend on the exact value. Setters pass the change on to
 * the environment, the marker list and the gimmicks.
 */
#include "game/stage/StageAccessors.h"

#include "engine/collision/ShapeRecords.h"
#include "engine/model/Occluder.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/stage/GimmickBasic.h"
#include "game/stage/GimmickBreak.h"
#include "game/stage/GimmickDevice.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageEnvironmentDraw.h"
#include "game/stage/StageHeightFog.h"
#include "game/stage/StageMarkerList.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageQueries.h"
#include "game/stage/StageResourceManager.h"

#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

// The marker answer while no stage world is active, and the fixed focus point.
constexpr Vector4 kDefaultPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
// The cells' ambient byte and their four layer bytes to sound ids; the rest are none.
constexpr std::int32_t kAmbientSounds[] = {256, 257, 258, 259, 260, 269, 270, 271, 272};
// These ids fill the gap between 260 and 269 in the table above, so the same code means different
// sounds in the two tables.
constexpr std::int32_t kAmbientLayerSounds[] = {261, 262, 263, 264, 265, 266, 267, 268};
constexpr std::uint32_t kRainEffectWord = 68, kSpecialAreaTable = 88;
// The environment's sky-change flag: the alternate lighting leaves it set.
constexpr std::uint32_t kAlternateLightingEnvFlag = 0x2000;
// Gimmick types that SetStageAlternateLighting switches in opposite directions.
constexpr std::int32_t kAppearWithLighting = 64, kGoWithLighting = 65;

// Gives null for an area that exists but is not loaded, so callers need only one test.
const CStageAreaData* LoadedArea() {
    const CStageAreaData* area = GetStageAreaData();
    return area != nullptr && area->IsLoaded() ? area : nullptr;
}

const SStageObject* ObjectAt(std::int32_t object) {
    const CStageObjectManager* objects = GetStageObjectManager();
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return objects != nullptr && object >= 0 ? objects->GetObject(static_cast<std::uint32_t>(object)) : nullptr;
}

const SStageObjectGroup* GroupAt(std::int32_t group) {
    const CStageObjectManager* objects = GetStageObjectManager();
    return objects != nullptr && group >= 0 ? objects->GetGroup(static_cast<std::uint32_t>(group)) : nullptr;
}

const CGimmickBasic* GimmickOfObject(std::int32_t object) {
    const SStageObject* o = ObjectAt(object);
    // A gimmick belongs to a group, so all objects of one group lead to the same gimmick.
    return o != nullptr && o->group != nullptr ? o->group->gimmick : nullptr;
}

const CGimmickBasic* GimmickOfGroup(std::int32_t group) {
    const SStageObjectGroup* g = GroupAt(group);
    return g != nullptr ? g->gimmick : nullptr;
}

// Null means nothing can hide anything: the occlusion tests below then answer false.
const fzgl::COccluder* OccludersOf(std::uint32_t view) {
    const CStageAreaData* area = LoadedArea();
    return area != nullptr ? area->GetOccluders(view) : nullptr;
}

std::int32_t CellByte(std::int32_t column, std::int32_t row, std::uint32_t offset) {
    const CStageAreaData* area = LoadedArea();
    // -1 lies outside both sound tables, so the callers' range checks turn it into no sound.
    if (area == nullptr) return -1;
    // Negative cells wrap far past the grid: the default cell answers for them too.
    return area->GetCell(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row)).bytes[offset];
}

} // namespace

// --- environment ---

std::int32_t GetStageTimeOfDay() {
    const CStageEnvSystem* env = GetStageEnvSystem();
    return env != nullptr ? env->GetTimeCtrl().currentId : -1;
}

void SetStageTimeOfDay(std::int32_t time) {
    CStageEnvSystem* env = GetStageEnvSystem();
    if (env == nullptr) return;
    (void)env->SetTimeOfDay(time, true);
    // Runs after the time is set so that the lighting is refreshed for the new time, and also when
    // SetTimeOfDay reports a failure.
    env->RefreshLighting();
}

void SetStageWeather(std::int32_t weather) {
    if (CStageEnvSystem* env = GetStageEnvSystem()) env->SetWeatherAtOnce(weather);
}

bool IsStageRaining() {
    const CStageEnvSystem* env = GetStageEnvSystem();
    // Weather 1 counts as rain. This is the weather of the whole stage; IsStageViewRaining asks
    // about one view.
    return env != nullptr && env->GetWeather() == 1;
}

std::int32_t GetStageRainEffectId() {
    const CStageAreaData* area = LoadedArea();
    // 0 stands for no rain as well as for no area.
    if (!IsStageRaining() || area == nullptr) return 0;
    // Read as signed, so a stored 0xFFFF comes back as -1.
    return static_cast<std::int16_t>(area->GetHeaderU16(kRainEffectWord));
}

void ApplyStagePresetRow(std::uint32_t index) {
    CStageEnvSystem* env = GetStageEnvSystem();
    const CStageAreaData* area = LoadedArea();
    // The index is a position in the area's preset list; the environment is given the row found
    // there.
    if (env != nullptr && area != nullptr) env->SetTimeWeatherRow(area->GetPresetRow(index));
}

std::int32_t GetStagePresetIndex() {
    const CStageEnvSystem* env = GetStageEnvSystem();
    const CStageAreaData* area = LoadedArea();
    if (env == nullptr || area == nullptr) return 0;
    const std::int32_t row = env->GetTimeWeatherRow();
    // The reverse of ApplyStagePresetRow. If several presets name the same row, the lowest index
    // wins.
    for (std::uint32_t i = 0; i < CStageAreaData::kPresetRows; ++i)
        if (area->GetPresetRow(i) == row) return static_cast<std::int32_t>(i);
    // A row that is in no preset gives 0, the same answer as the first preset.
    return 0;
}

std::int32_t GetStageViewWeatherEffect(std::uint32_t view) {
    const CStageEnvSystem* env = GetStageEnvSystem();
    // The view is checked before the environment is asked, so an unknown view reads as 0.
    return env != nullptr && view < CStageEnvSystem::kViews ? env->GetViewEnvValue(view) : 0;
}

bool IsStageViewRaining(std::uint32_t view) {
    const CStageEnvSystem* env = GetStageEnvSystem();
    return env != nullptr && view < CStageEnvSystem::kViews && env->IsViewWeatherOne(view);
}

// Sources are tried in order: the special area the view is in, then -1 if the view has weather
// one, then the view's ordinary location. A special area with its own location therefore wins over
// the weather.
std::int32_t GetStageViewLocation(std::uint32_t view) {
    const CStageEnvSystem* env = GetStageEnvSystem();
    if (env == nullptr || view >= CStageEnvSystem::kViews) return -1;
    if (const std::int32_t special = env->GetViewSpecialAreaId(view); special >= 0) {
        const CStageAreaData* area = LoadedArea();
        // Entries are two apart: special area 3 reads at 88 + 6 = 94.
        const std::uint32_t word = kSpecialAreaTable + 2u * static_cast<std::uint32_t>(special);
        // The table's second byte of the entry (the word's high byte) is the location.
        const auto location = area != nullptr ? static_cast<std::int8_t>(area->GetHeaderU16(word) >> 8) : std::int8_t{-1};
        // A table value of 0x0500 gives location 5, while 0xFF00 gives -1, which means the entry
        // has no location and the search goes on.
        if (location != -1) return location;
    }
    if (env->IsViewWeatherOne(view)) return -1;
    return env->GetViewLocationId(view);
}

void SetStageHeightFogParams(std::uint32_t view, const Vector4& colourAndDensity, float start, float end, float bottom,
                             float top) {
    if (GetStageEnvSystem() == nullptr) return;
    HeightFogParams p;
    p.colour[0] = colourAndDensity.x, p.colour[1] = colourAndDensity.y, p.colour[2] = colourAndDensity.z;
    // The w component carries the density, not an alpha value.
    p.density = colourAndDensity.w;
    p.start = start, p.end = end, p.bottom = bottom, p.top = top;
    (void)SetStageEnvironmentHeightFog(view, p);
}

void GetStageWindVector(Vector4* out, std::uint32_t view) {
    // The output is written here too, so a caller without an environment gets no wind instead of
    // old data.
    if (GetStageEnvSystem() == nullptr) *out = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    else (void)GetStageEnvironmentWindVector(view, out);
}

fzgl::CDX11TexContext* GetStageOceanTexture() {
    return GetStageEnvSystem() != nullptr ? GetStageEnvironmentOceanTextures() : nullptr;
}

// Brings the marker list, sky and gimmicks to the same setting. The marker list is the one that
// remembers it: IsStageAlternateLighting reads it back from there.
void SetStageAlternateLighting(bool on) {
    if (!IsStageWorldActive()) return;
    if (CStageMarkerList* markers = CStageMarkerList::Get()) markers->SetAlternateLighting(on);
    if (CStageEnvSystem* env = GetStageEnvSystem()) {
        // True in both directions, since switching back changes the sky too.
        env->SetEnvFlag(kAlternateLightingEnvFlag, true);
        env->SetSky(0, on ? 1 : 0, false);
    }
    CGimmickManager* gimmicks = CGimmickManager::Instance();
    // The null test sits in the loop condition, so a stage without a gimmick manager still gets
    // the marker and sky changes.
    for (std::uint32_t s = 0; gimmicks != nullptr && s < CGimmickManager::kGimmicks; ++s) {
        CGimmickBasic* g = gimmicks->GetGimmick(s);
        if (g == nullptr) continue;
        // Switching on gives type 64 state 0 and type 65 state 1; switching off swaps the two.
        if (g->type == kAppearWithLighting) (void)g->SetState(on ? 0 : 1);
        else if (g->type == kGoWithLighting) (void)g->SetState(on ? 1 : 0);
    }
}

bool IsStageAlternateLighting() {
    const CStageMarkerList* markers = CStageMarkerList::Get();
    return markers != nullptr && markers->IsAlternateLighting();
}

// --- ambient sound ---

std::int32_t GetCellAmbientSoundId(std::int32_t column, std::int32_t row) {
    const std::int32_t code = CellByte(column, row, 19);
    // Code 5 gives 269, and code 9 or above gives -1.
    return code >= 0 && code < static_cast<std::int32_t>(std::size(kAmbientSounds)) ? kAmbientSounds[code] : -1;
}

std::int32_t GetCellAmbientLayerSoundId(std::int32_t column, std::int32_t row, std::uint32_t layer) {
    // Keeps the offset within bytes 20 to 23, one for each layer.
    if (layer >= 4) return -1;
    const std::int32_t code = CellByte(column, row, 20 + layer);
    // Code 0 gives 261 and code 7 gives 268; higher codes mean silence.
    return code >= 0 && code < static_cast<std::int32_t>(std::size(kAmbientLayerSounds)) ? kAmbientLayerSounds[code] : -1;
}

std::uint16_t GetAmbientPointCount() {
    const CStageAreaData* area = LoadedArea();
    return area != nullptr ? static_cast<std::uint16_t>(area->GetSoundPointCount()) : std::uint16_t{0};
}

std::uint16_t GetAmbientLineCount() {
    const CStageAreaData* area = LoadedArea();
    return area != nullptr ? static_cast<std::uint16_t>(area->GetSoundSegmentCount()) : std::uint16_t{0};
}

std::int32_t GetAmbientPoint(std::uint32_t i, Vector4* posOut) {
    const CStageAreaData* area = LoadedArea();
    if (area == nullptr) return -1;
    Vector4 at{};
    const std::int32_t id = area->GetSoundPoint(i, &at);
    if (i >= area->GetSoundPointCount()) return -1;
    // The point's height is replaced by that of the terrain, so the sound sits on the ground.
    at.y = GetTerrainHeightAndNormal(nullptr, at);
    // posOut may be null if only the id is wanted.
    if (posOut != nullptr) *posOut = at;
    return id;
}

// distOut is required and posOut is optional. The distance is preset to FLT_MAX, so a caller
// looking for the nearest line passes over one without an answer.
std::int32_t GetAmbientLineNearest(std::uint32_t i, const Vector4& listener, Vector4* posOut, float* distOut) {
    constexpr float kOnTerrain = 5000.0f;
    const CStageAreaData* area = LoadedArea();
    *distOut = FLT_MAX;
    if (area == nullptr) return -1;
    Vector4 at{};
    const std::int32_t id = area->GetNearestSoundSegmentPoint(i, listener, &at, distOut);
    // A distance still at FLT_MAX means no point was found, and posOut then keeps its old value.
    if (*distOut < FLT_MAX) {
        // Only points nearer than 5000 pay for a terrain query; others keep the height from the
        // area data. The distance was measured before this change and is not updated.
        if (*distOut < kOnTerrain) at.y = GetTerrainHeightAndNormal(nullptr, at);
        if (posOut != nullptr) *posOut = at;
    }
    return id;
}

// Merges two sources: the ground kind of each grid cell and the kinds that objects bring
// themselves. A kind that occurs only on an object is thus reported too.
void CollectUsedGroundKinds(bool flagsOut[16]) {
    constexpr std::uint32_t kKinds = 16;
    // Returns before the flags are cleared, so without an active stage the caller's values remain.
    if (!IsStageWorldActive()) return;
    for (std::uint32_t k = 0; k < kKinds; ++k) flagsOut[k] = false;
    if (const CStageAreaData* area = LoadedArea())
        for (std::uint32_t r = 0; r < area->GetHeight(); ++r)
            for (std::uint32_t c = 0; c < area->GetWidth(); ++c)
                if (const std::uint8_t kind = area->GetCell(c, r).GroundKind(); kind < kKinds) flagsOut[kind] = true;
    const CStageObjectManager* objects = GetStageObjectManager();
    for (std::uint32_t i = 0; objects != nullptr && i < objects->GetObjectCount(); ++i) {
        const SStageObject* o = objects->GetObject(i);
        // A negative value means the object has no ground kind of its own.
        if (const std::int32_t own = o->GetOwnGroundKind(); own >= 0) flagsOut[own] = true;
    }
}

// --- stage objects and their records ---

namespace {
// Bytes of the 512-byte model definition.
constexpr std::uint32_t kModelKindByte = 489, kModelByte490 = 490, kModelByte492 = 492, kModelByte501 = 501;
// Start of the first attachment's effect id; the next ones follow at steps of kAttachmentBytes.
constexpr std::uint32_t kEffectIdOffset = 114;
// Entries 0 to 9 of the distance table are base distances by class, while 11 and 12 are factors
// applied to them.
constexpr std::uint32_t kDistanceClasses = 10, kLevelFarEntry = 12, kLevelNearEntry = 11;

// The object's definition byte, or -1 (none) outside the records.
std::int32_t DefinitionByte(std::int32_t object, std::uint32_t offset) {
    const SStageObject* o = ObjectAt(object);
    // Bytes are read as signed, so a stored 0xFF cannot be told from a missing object, and values
    // from 0x80 up fail the "> 0" tests.
    return o != nullptr && o->definition != nullptr ? static_cast<std::int8_t>(o->definition[offset]) : -1;
}

// The index is that of a model record, not of a placed object. Callers use the first four bytes of
// the summary.
const std::uint8_t* ModelRecordSummary(std::int32_t i) {
    const CStageObjectManager* objects = GetStageObjectManager();
    return objects != nullptr && i >= 0 ? objects->GetObjectData().GetModelSummary(static_cast<std::uint32_t>(i)) : nullptr;
}
} // namespace

bool IsStageModelKind(std::int32_t object, std::int32_t kind) {
    // Without an active stage, each object counts as kind 0.
    if (!IsStageWorldActive()) return kind == 0;
    // The lower bound matters: without it, asking for kind -1 would match an object that has no
    // definition.
    return kind >= 0 && kind <= 10 && DefinitionByte(object, kModelKindByte) == kind;
}

// The three byte tests differ without an active stage: this one answers true, the one for byte 501
// answers false, and the one for byte 492 goes by the object's definition alone.
bool HasStageModelByte490(std::int32_t object) { return !IsStageWorldActive() || DefinitionByte(object, kModelByte490) > 0; }
bool HasStageModelByte492(std::int32_t object) { return DefinitionByte(object, kModelByte492) > 0; }
bool HasStageModelByte501(std::int32_t object) { return IsStageWorldActive() && DefinitionByte(object, kModelByte501) > 0; }

bool IsSpecialCollisionKind(std::int32_t kind) { return kind >= 5 && kind <= 9; }

// Picks level 0, 1 or 2, rising with distance. Half the object's diagonal is taken off first, so a
// big object keeps the lower level for longer.
std::int32_t GetStageModelLevel(std::int32_t object, float y, float offset) {
    const CStageObjectManager* objects = GetStageObjectManager();
    const SStageObject* o = ObjectAt(object);
    if (o == nullptr) return 0;
    const std::int32_t cls = o->DistanceClass();
    // Clamped to 0..9 so that the lookup cannot reach the factor entries: class -1 uses entry 0
    // and class 12 uses entry 9.
    const std::uint32_t entry = cls < 0 ? 0u : (cls >= static_cast<std::int32_t>(kDistanceClasses) ? kDistanceClasses - 1 : static_cast<std::uint32_t>(cls));
    const float d = y - o->diagonal * 0.5f - offset;
    // The manager needs no null test here, as ObjectAt found an object through it.
    const float c = objects->GetDistance(entry);
    // The far limit is tested first. With c = 1000 and factors 2 and 5, d = 6000 gives 2, d = 3000
    // gives 1, and d = 2000 gives 0 because the limit itself is not passed.
    if (d > c * objects->GetDistance(kLevelFarEntry)) return 2;
    return d > c * objects->GetDistance(kLevelNearEntry) ? 1 : 0;
}

// One number picks both the slot in the object's modelIndices and the resource group, so the two
// lists must keep the same order.
StageModelEntry* GetStageModelResource(std::int32_t object, std::int32_t i) {
    const SStageObject* o = ObjectAt(object);
    const CStageResourceManager* resources = GetStageResourceManager();
    if (o == nullptr || resources == nullptr || i < 0 || i >= static_cast<std::int32_t>(CStageResourceManager::kGroups))
        return nullptr;
    const std::int16_t model = o->modelIndices[i];
    // A negative index marks a slot without a model.
    return model >= 0 ? resources->GetGroupModel(static_cast<std::uint32_t>(i), model) : nullptr;
}

bool HasStageModelResource(std::int32_t object, std::int32_t* indexOut, std::int32_t i) {
    const SStageObject* o = ObjectAt(object);
    // The flag overrules the resource: an object marked kNoModel answers false even if its model
    // is loaded. indexOut is written only on success.
    if (o == nullptr || (o->flags & SStageObject::kNoModel) != 0 || GetStageModelResource(object, i) == nullptr)
        return false;
    *indexOut = i;
    return true;
}

const SStageTextureAnimSet* GetStageModelTextureSet(std::int32_t object) {
    const SStageObject* o = ObjectAt(object);
    // Uses the variant the object has now; the next function lets the caller name another one.
    return o != nullptr ? FindObjectTextureAnimSet(*o, o->variant) : nullptr;
}

const SStageTextureAnimSet* GetStageModelTextureSetFor(std::int32_t object, std::int32_t variant) {
    const SStageObject* o = ObjectAt(object);
    return o != nullptr ? FindObjectTextureAnimSet(*o, variant) : nullptr;
}

// Every placed object draws from the one resource manager: its shared list, null for an
// object outside the records or a stage without a list.
fzgl::CDX11TexContext* GetStageSharedTexture(std::int32_t object) {
    const CStageResourceManager* resources = GetStageResourceManager();
    return ObjectAt(object) != nullptr && resources != nullptr ? resources->GetSharedTextures() : nullptr;
}

// The object manager records no shadow casters or reflected objects into the render
// manager's lists yet (its objects draw through the stage's own view records), so there
// is no list to hand over.
void CollectStageModelLists(std::int32_t /*row*/, std::int32_t /*kind*/, std::int32_t /*index*/) {}

bool IsStageEffectIdUsed(std::int32_t effectId) {
    const CStageObjectManager* objects = GetStageObjectManager();
    return objects != nullptr && effectId >= 0 && objects->GetObjectData().HasAttachmentId(static_cast<std::uint32_t>(effectId));
}

void GetStageExtent(float* widthOut, float* depthOut) {
    const CStageAreaData* area = LoadedArea();
    *widthOut = area != nullptr ? static_cast<float>(area->GetWidth()) * CStageAreaData::kCellSize : 64000.0f;
    *depthOut = area != nullptr ? static_cast<float>(area->GetHeight()) * CStageAreaData::kCellSize : 64000.0f;
}

std::int32_t GetModelGimmickType(std::int32_t object) {
    const CGimmickBasic* g = GimmickOfObject(object);
    return g != nullptr ? g->type : -1;
}

void MarkModelGimmickHit(std::int32_t object) {
    // The lookup is written out because GimmickOfObject returns a const pointer and the request
    // flags must be set.
    const SStageObject* o = ObjectAt(object);
    CGimmickBasic* g = o != nullptr && o->group != nullptr ? o->group->gimmick : nullptr;
    if (g == nullptr) return;
    // The creator table gives these types exactly these classes.
    if (g->type == 40 || g->type == 45 || g->type == 62) static_cast<CGimmickBreak*>(g)->breakRequest = 1;
    else if (g->type == 29) static_cast<CGimmickLever*>(g)->toggleRequest = 1;
}

bool IsModelGimmickIntact(std::int32_t object) {
    const CGimmickBasic* g = GimmickOfObject(object);
    // An object without a gimmick is not intact, so false does not prove that something broke.
    return g != nullptr && IsGimmickIdle(g->slotIndex);
}

// Leaves the matrix unchanged for an unknown object; call FindStageModelMatrix where that has to
// be noticed.
void GetStageModelMatrix(Matrix44* out, std::int32_t object) { (void)FindStageModelMatrix(out, object); }

bool FindStageModelMatrix(Matrix44* out, std::int32_t object) {
    const SStageObject* o = ObjectAt(object);
    if (o == nullptr) return false;
    *out = o->worldMatrix;
    return true;
}

std::int32_t GetModelRecordCount() {
    const CStageObjectManager* objects = GetStageObjectManager();
    if (!IsStageWorldActive() || objects == nullptr) return 0;
    return static_cast<std::int32_t>(objects->GetObjectData().GetModelCount());
}

void GetModelEffectPointRange(std::int32_t i, std::int32_t* firstOut, std::int32_t* countOut) {
    // Bytes 0 and 1 hold the first index and count. For an unknown record both outputs keep their
    // old values, so callers should set them beforehand.
    if (const std::uint8_t* entry = ModelRecordSummary(i)) {
        *firstOut = entry[0];
        *countOut = entry[1];
    }
}

void GetModelStandPointRange(std::int32_t i, std::int32_t* firstOut, std::int32_t* countOut) {
    // The same layout in bytes 2 and 3, with the same rule for unknown records.
    if (const std::uint8_t* entry = ModelRecordSummary(i)) {
        *firstOut = entry[2];
        *countOut = entry[3];
    }
}

std::int16_t GetModelEffectId(std::int32_t i, std::int32_t k) {
    const CStageObjectManager* objects = GetStageObjectManager();
    const std::uint8_t* model =
        objects != nullptr && i >= 0 ? objects->GetObjectData().GetModel(static_cast<std::uint32_t>(i)) : nullptr;
    // Both indices are checked before any byte is read; k counts the attachments within one model.
    if (model == nullptr || k < 0 || k >= static_cast<std::int32_t>(CStageObjectData::kAttachments)) return -1;
    const std::uint8_t* p = model + kEffectIdOffset + CStageObjectData::kAttachmentBytes * static_cast<std::uint32_t>(k);
    // Low byte first and signed: bytes 0x34 0x12 give 4660, and 0xFF 0xFF gives -1, the same as a
    // failed lookup.
    return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

std::int32_t AddStageCollisionBody(const void* shapeData, const Vector4& /*pos*/, const Vector4& /*eulerAngles*/,
                                   std::int32_t /*extra*/, const void* /*record*/, std::int32_t /*value1*/,
                                   std::int32_t /*value2*/) {
    constexpr std::int32_t kNoRecord = static_cast<std::int32_t>(StageDebrisRecord::kFree);
    if (shapeData == nullptr || GetStageObjectManager() == nullptr) return kNoRecord;
    // The break pool builds bodies only from a model record's pieces so far; a shape
    // description has no builder yet, and the build failing is the answer.
    return kNoRecord;
}

void RemoveStageCollisionBody(std::int32_t handle) {
    CStageObjectManager* objects = GetStageObjectManager();
    // AddStageCollisionBody reports failure with kFree, which this range check rejects, so a
    // failed handle can be passed here without effect.
    if (objects == nullptr || handle < 0 || handle >= static_cast<std::int32_t>(StageDebrisRecord::kFree)) return;
    objects->GetDebrisPool().Remove(static_cast<std::uint32_t>(handle));
}

std::uint32_t GetObjectGroupScriptValue(std::int32_t group) {
    const SStageObjectGroup* g = GroupAt(group);
    // The fallback has all bits set, so a group whose own value is -1 looks the same as a missing
    // group.
    return g != nullptr ? static_cast<std::uint32_t>(g->scriptValue) : 0xFFFFFFFFu;
}

float GetObjectGroupGimmickHp(std::int32_t group) {
    const CGimmickBasic* g = GimmickOfGroup(group);
    // 0 is also the answer for a group without a gimmick, so it does not by itself mean destroyed.
    // The two functions below follow the same rule.
    return g != nullptr ? g->hp : 0.0f;
}

float GetObjectGroupGimmickPreviousHp(std::int32_t group) {
    const CGimmickBasic* g = GimmickOfGroup(group);
    return g != nullptr ? g->previousHp : 0.0f;
}

float GetObjectGroupGimmickMaxHp(std::int32_t group) {
    const CGimmickBasic* g = GimmickOfGroup(group);
    return g != nullptr ? g->maxHp : 0.0f;
}

// Gives the middle of the group's bounding box, not its stored centre: a box from x = -100 to 300
// answers x = 100. A missing group leaves the output unchanged.
void GetObjectGroupCentre(Vector4* out, std::int32_t group) {
    const SStageObjectGroup* g = GroupAt(group);
    if (g == nullptr) return;
    *out = {(g->boxMin.x + g->boxMax.x) * 0.5f, (g->boxMin.y + g->boxMax.y) * 0.5f, (g->boxMin.z + g->boxMax.z) * 0.5f,
            1.0f};
}

// --- markers ---

void GetMarkerPosition(Vector4* posOut, std::int32_t k) {
    const CStageMarkerList* markers = CStageMarkerList::Get();
    // Two different fallbacks: a point 1000 up without an active stage, and all zeros, w included,
    // in a stage without a marker list.
    if (!IsStageWorldActive()) *posOut = kDefaultPosition;
    else *posOut = markers != nullptr ? markers->GetPosition(k) : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

// The battle keeps no focus point of its own yet: the answers are those without one.
void GetStageFocusPoint(Vector4* posOut) { *posOut = kDefaultPosition; }
std::int32_t GetStageFocusValue() { return 1000; }

// --- visibility ---

bool IsBoxRegionHidden(std::uint32_t view, const Vector4& boxMin, const Vector4& boxMax) {
    const CStageAreaData* area = LoadedArea();
    const CStageEnvSystem* env = GetStageEnvSystem();
    if (area == nullptr || view >= CStageEnvSystem::kViews) return false;
    std::uint32_t bits[4] = {}, visible[4] = {};
    area->CollectRegions(bits, boxMin, boxMax);
    // Region -1 stands for an unknown eye position when there is no environment.
    area->GetRegionRecordA(visible, env != nullptr ? env->GetViewRecord(view).eyeRegion : -1);
    // One shared bit among the 128 is enough to show the box: 0110 against 0100 leaves 0100. A box
    // that touches no region counts as hidden.
    for (std::uint32_t w = 0; w < 4; ++w)
        if ((bits[w] & visible[w]) != 0) return false;
    return true;
}

bool IsPointRegionHidden(std::uint32_t view, const Vector4& pos) {
    // Widens the point to a flat square of 1000 by 1000, so it also counts the regions within 500
    // on either side.
    return IsBoxRegionHidden(view, {pos.x - 500.0f, pos.y, pos.z - 500.0f, 1.0f}, {pos.x + 500.0f, pos.y, pos.z + 500.0f, 1.0f});
}

bool IsSphereOccluded(std::uint32_t view, const Vector4& centre, float radius) {
    const fzgl::COccluder* occluders = OccludersOf(view);
    if (occluders == nullptr) return false;
    fzgl::S_SPHERE sphere{};
    sphere.centre = centre;
    sphere.radius = radius;
    return occluders->IsSphereOccluded(sphere);
}

// A point is handled as a sphere of radius 0.
bool IsPointOccluded(std::uint32_t view, const Vector4& point) { return IsSphereOccluded(view, point, 0.0f); }

bool IsCapsuleOccluded(std::uint32_t view, const fzgl::S_CAPSULE& capsule) {
    const fzgl::COccluder* occluders = OccludersOf(view);
    return occluders != nullptr && occluders->IsCapsuleOccluded(capsule);
}

bool IsSegmentOccluded(std::uint32_t view, const fzgl::S_SEGMENT& segment) {
    // A segment is the capsule of no radius between its ends.
    fzgl::S_CAPSULE capsule{};
    // From (0, 0, 0) to (0, 600, 800) the length is 1000, the centre (0, 300, 400), the axis (0,
    // 0.6, 0.8) and the half length 500.
    const Vector4 d = {segment.p1.x - segment.p0.x, segment.p1.y - segment.p0.y, segment.p1.z - segment.p0.z, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    capsule.centre = {(segment.p0.x + segment.p1.x) * 0.5f, (segment.p0.y + segment.p1.y) * 0.5f,
                      (segment.p0.z + segment.p1.z) * 0.5f, 1.0f};
    // Two equal ends would divide by zero, so such a segment gets an upright axis; with a half
    // length of 0 its direction does not matter.
    capsule.axis = length > 0.0f ? Vector4{d.x / length, d.y / length, d.z / length, 0.0f} : Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    capsule.halfLength = length * 0.5f;
    capsule.radius = 0.0f;
    return IsCapsuleOccluded(view, capsule);
}

bool IsBoxOccluded(std::uint32_t view, const fzgl::S_AABB& box) {
    const fzgl::COccluder* occluders = OccludersOf(view);
    return occluders != nullptr && occluders->IsBoxOccluded(box);
}

bool IsOrientedBoxOccluded(std::uint32_t view, const fzgl::S_ORIENTED_BOX& box) {
    const fzgl::COccluder* occluders = OccludersOf(view);
    return occluders != nullptr && occluders->IsOrientedBoxOccluded(box);
}
