/*
 * Forwards calls on the stage interface to the stage's free query functions and adds only small
 * conversions: defaults for outputs, guards on signed indices and a null check. It keeps no state
 * of its own, so each answer reflects the stage at the moment of the call. The one real
 * calculation is the wall and deck resolution of a finished move, which both resolve methods
 * share.
 */
#include "game/stage/StageActionAdapter.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StagePatternMap.h"
#include "game/stage/StageQueries.h"

float CStageActionAdapter::GetGroundHeight(const Vector4& position, Vector4* normal, std::int32_t* surfaceKind) const {
    // The normal starts as straight up, so a caller still gets a usable one if the query leaves it
    // unwritten.
    if (normal != nullptr) *normal = {0.0f, 1.0f, 0.0f, 0.0f};
    std::int32_t object = -1;
    const float h = ::GetGroundHeight(position, normal, &object);
    // The object reported by the height query is passed on, so height and surface kind describe
    // the same ground; it stays -1 when none was named.
    if (surfaceKind != nullptr) *surfaceKind = ::GetGroundKind(position, object, false);
    return h;
}

// The leading :: picks the free function; without it the method would call itself without end.
bool CStageActionAdapter::IsAreaKind14(const Vector4& position) const { return ::IsAreaKind14(position); }
std::uint32_t CStageActionAdapter::GetStageModelCount() const { return ::GetStageModelCount(); }

bool CStageActionAdapter::StageCollisionSweep(const Vector4& from, const Vector4& to, float radius, Vector4* hit,
                                              Vector4* normal) const {
    return ::StageCollisionSweep(from, to, radius, hit, normal, nullptr);
}

// Only x and z come from the sweep, while y and w are taken from the requested displacement, so
// walls never change the vertical move. Example: position x 500 with displacement (100, -5, 0)
// starts at x 400; if the sweep ends at x 460, the result is (60, -5, 0).
bool CStageActionAdapter::ResolveStageObjectsAt(Vector4* first, Vector4* second, const Vector4& position,
                                                const Vector4& displacement) const {
    // The move ended at the position and started one displacement back; the walls slide
    // it, and what is left of it is the resolved displacement.
    const Vector4 start{position.x - displacement.x, position.y - displacement.y, position.z - displacement.z, 1.0f};
    Vector4 end = position, normal{};
    // Without a hit the end is set back to the position, so the full displacement survives
    // whatever the sweep wrote.
    if (!::StageCollisionSweep(start, position, 0.0f, &end, &normal, nullptr)) end = position;
    *first = {end.x - start.x, displacement.y, end.z - start.z, displacement.w};
    // Whoever stands on a ship's deck goes where the deck took the point it stands on,
    // on top of its own move.
    Vector4 carried{}, turned{};
    if (FindDeckMotion(&carried, &turned, position, displacement)) {
        first->x += carried.x;
        first->y += carried.y;
        first->z += carried.z;
    }
    *second = *first;
    // True is returned even when neither wall nor deck changed the move, so both outputs are
    // always filled.
    return true;
}

bool CStageActionAdapter::ResolveStageObjects(Vector4* first, Vector4* second, const Vector4& position,
                                              const Vector4& displacement, std::int32_t /*area*/) const {
    // The stage's walls stand in every area.
    return ResolveStageObjectsAt(first, second, position, displacement);
}

// The stage's ceiling query supplies this answer, not its ground query.
float CStageActionAdapter::GetGroundHeightWithModels(const Vector4& position) const { return ::GetCeilingHeight(position); }
float CStageActionAdapter::GetTerrainHeight(const Vector4& position) const { return ::GetTerrainHeight(position); }
float CStageActionAdapter::GetAreaCellValue(const Vector4& position) const {
    // An inactive world gives 0 here without running the query.
    return IsStageWorldActive() ? static_cast<float>(::GetAreaCellValue(position)) : 0.0f;
}
float CStageActionAdapter::GetAreaCellValueInterpolated(const Vector4& position) const {
    return ::GetAreaCellValueInterpolated(position);
}
void CStageActionAdapter::MarkModelGimmickHit(std::uint32_t part) {
    ::MarkModelGimmickHit(static_cast<std::int32_t>(part));
}

std::int32_t CStageActionAdapter::GetClimbSpotClaims(std::int32_t spot) const {
    // The sign is tested before the cast, since -1 would turn into index 4294967295.
    return spot < 0 ? 0 : static_cast<std::int32_t>(GetLadderCounter(static_cast<std::uint32_t>(spot)));
}
void CStageActionAdapter::ReleaseClimbSpotClaim(std::int32_t spot) {
    if (spot >= 0) DecrementLadderCounter(static_cast<std::uint32_t>(spot));
}

void CStageActionAdapter::BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader) const { ::BindStageEnvMap(view, shader); }
void CStageActionAdapter::BindEnvironmentMap(std::uint32_t view, fzgl::CShader* shader) const {
    ::BindEnvironmentMap(view, shader);
}
const fzgl::CDX11TexContext* CStageActionAdapter::GetStageEnvMapEntry(std::uint32_t view) const {
    return ::GetStageEnvMapEntry(view);
}
void CStageActionAdapter::BindStageProjectedTexture(fzgl::CShader* shader) const { ::BindStagePattern(shader); }
fzgl::CDX11TexContext* CStageActionAdapter::GetStageProjectedTextures() const {
    // The pattern map may not exist, and then null is returned.
    const StagePatternMap* pattern = GetStagePatternMap();
    return pattern != nullptr ? pattern->textures : nullptr;
}
