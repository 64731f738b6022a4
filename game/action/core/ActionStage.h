#pragma once
// What the actor layer asks of the stage: ground heights, area kinds and the stage
// models' shown state. The stage sits above this layer and installs itself while it
// exists; without it every answer is the not-ready one.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {
class CDX11TexContext;
class CShader;
} // namespace fzgl

class IActionStage {
public:
    virtual ~IActionStage() = default;
    // The ground height at the position within [0, 30000]; 0 with the default normal
    // (0, 1, 0, 0) while not ready, outside the stage or on an area cell of kind 14.
    // normal and surfaceKind may be null.
    virtual float GetGroundHeight(const Vector4& /*position*/, Vector4* normal, std::int32_t* surfaceKind) const {
        if (normal != nullptr) *normal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (surfaceKind != nullptr) *surfaceKind = -1;
        return 0.0f;
    }
    // Outside the stage area or on a cell of kind 14.
    virtual bool IsAreaKind14(const Vector4& /*position*/) const { return true; }
    virtual std::uint32_t GetStageModelCount() const { return 0; }
    // A stage model that exists and whose shown byte is positive.
    virtual bool IsStageModelShown(std::uint32_t /*model*/) const { return false; }
    // The surface-kind classes: one whose contacts are dropped, five handed on at once.
    virtual bool IsSurfaceKindIgnored(std::int32_t /*kind*/) const { return false; }
    virtual bool IsSurfaceKindSpecial(std::int32_t /*kind*/) const { return false; }
    // The view tests of the stage: the sphere misses the bounding record of stage model
    // slot `view`; the +-500 square around the position is visible in the view; the
    // view's own sphere query (false without a query object).
    virtual bool IsOutsideStageModelBounds(std::uint32_t /*view*/, const Vector4& /*position*/, float /*radius*/) const {
        return false;
    }
    virtual bool IsAreaVisibleInView(std::uint32_t /*view*/, const Vector4& /*position*/) const { return true; }
    virtual bool IsSphereVisibleForView(std::uint32_t /*view*/, const Vector4& /*position*/, float /*radius*/) const {
        return false;
    }
    // The stage's point table (points 0..2); false for a point it does not hold.
    virtual bool GetStagePoint(std::uint32_t /*point*/, Vector4* /*position*/) const { return false; }
    // A sphere swept from one point to the other against the stage's walls: true on
    // contact, with the corrected end point and the wall's normal.
    virtual bool StageCollisionSweep(const Vector4& /*from*/, const Vector4& /*to*/, float /*radius*/,
                                     Vector4* /*hit*/, Vector4* /*normal*/) const {
        return false;
    }
    // A frame's displacement resolved against the stage objects: the first vector in
    // the position's own area, the second in the given one (At: the area under the
    // position). False, writing nothing, when it cannot be resolved.
    virtual bool ResolveStageObjects(Vector4* /*first*/, Vector4* /*second*/, const Vector4& /*position*/,
                                     const Vector4& /*displacement*/, std::int32_t /*area*/) const {
        return false;
    }
    virtual bool ResolveStageObjectsAt(Vector4* /*first*/, Vector4* /*second*/, const Vector4& /*position*/,
                                       const Vector4& /*displacement*/) const {
        return false;
    }

    // --- what actors meet: ceilings and stage parts ---
    // The area height lowered to the lowest downward-facing stage-model surface below
    // 30000 over (x, z): the ceiling over an actor; 30000 without a stage.
    virtual float GetGroundHeightWithModels(const Vector4& /*position*/) const { return 30000.0f; }
    // The stage data's own ground height (0 outside the stage) and the value of its
    // 256 x 256 area grid at the position (0 without a stage).
    virtual float GetTerrainHeight(const Vector4& /*position*/) const { return 0.0f; }
    virtual float GetAreaCellValue(const Vector4& /*position*/) const { return 0.0f; }
    // The area grid's interpolated cell height; 30000 or more when it holds none.
    virtual float GetAreaCellValueInterpolated(const Vector4& /*position*/) const { return 30000.0f; }
    // A stage part (the tag of a stage collision object): its kind byte (0 plain wall,
    // 1 and 10 walls for some actors, 5..9 zones) and gimmick code; false for none.
    virtual bool GetStagePart(std::uint32_t /*part*/, std::uint8_t* /*kind*/, std::int32_t* /*gimmick*/) const {
        return false;
    }
    // A sphere swept from one point to the other against the ground: true on a hit,
    // with the hit point and whether the ground was met from its lower side.
    virtual bool StageGroundSweep(const Vector4& /*from*/, const Vector4& /*to*/, float /*radius*/, Vector4* /*hit*/,
                                  bool* /*fromBelow*/) const {
        return false;
    }

    // Whether the gimmick stands still (its kind's state word is at rest).
    virtual bool IsGimmickIdle(std::int32_t /*gimmick*/) const { return false; }
    // An attack object stopped at the stage part: the part's gimmick takes it as a hit on
    // its model (a lever moves, a breakable breaks); nothing without a stage.
    virtual void MarkModelGimmickHit(std::uint32_t /*part*/) {}

    // --- climb spots (0..64): how many climbers hold a spot (not 0: occupied), and a
    // climber letting go of one ---
    virtual std::int32_t GetClimbSpotClaims(std::int32_t /*spot*/) const { return 0; }
    virtual void ReleaseClimbSpotClaim(std::int32_t /*spot*/) {}

    // --- the view's environment map bound to a character shader: as the stage map
    // (slot 6), and as a physically based material's ambient map (slot 26); nothing
    // without a stage or a map ---
    virtual void BindStageEnvMap(std::uint32_t /*view*/, fzgl::CShader* /*shader*/) const {}
    virtual void BindEnvironmentMap(std::uint32_t /*view*/, fzgl::CShader* /*shader*/) const {}
    // The view's environment-map entry itself, for a renderer that binds it through a
    // material's own typed operations; null without a stage or a map.
    virtual const fzgl::CDX11TexContext* GetStageEnvMapEntry(std::uint32_t /*view*/) const { return nullptr; }

    // --- the stage's projected texture (its pattern, laid straight down over the field):
    // bound as resource 7 with its world-to-texture matrix "mW2Pt"; its texture set, null
    // without one ---
    virtual void BindStageProjectedTexture(fzgl::CShader* /*shader*/) const {}
    virtual fzgl::CDX11TexContext* GetStageProjectedTextures() const { return nullptr; }
};

// Null removes the installed stage.
void SetActionStage(IActionStage* stage);
IActionStage& GetActionStage();
