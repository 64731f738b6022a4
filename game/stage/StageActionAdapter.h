#pragma once
// The actor layer's questions of the stage (game/action/core/ActionStage.h) answered by
// the stage's ground and area queries (StageQueries.h): the stage lifecycle installs
// it while a stage system exists.
#include "game/action/core/ActionStage.h"

class CStageActionAdapter final : public IActionStage {
public:
    float GetGroundHeight(const Vector4& position, Vector4* normal, std::int32_t* surfaceKind) const override;
    bool IsAreaKind14(const Vector4& position) const override;
    std::uint32_t GetStageModelCount() const override;
    bool StageCollisionSweep(const Vector4& from, const Vector4& to, float radius, Vector4* hit,
                             Vector4* normal) const override;
    bool ResolveStageObjects(Vector4* first, Vector4* second, const Vector4& position, const Vector4& displacement,
                             std::int32_t area) const override;
    bool ResolveStageObjectsAt(Vector4* first, Vector4* second, const Vector4& position,
                               const Vector4& displacement) const override;
    float GetGroundHeightWithModels(const Vector4& position) const override;
    float GetTerrainHeight(const Vector4& position) const override;
    float GetAreaCellValue(const Vector4& position) const override;
    float GetAreaCellValueInterpolated(const Vector4& position) const override;
    void MarkModelGimmickHit(std::uint32_t part) override;
    // The climb spots are the ladder list's entries and a spot's claims its ladder's counter.
    std::int32_t GetClimbSpotClaims(std::int32_t spot) const override;
    void ReleaseClimbSpotClaim(std::int32_t spot) override;
    void BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader) const override;
    void BindEnvironmentMap(std::uint32_t view, fzgl::CShader* shader) const override;
    const fzgl::CDX11TexContext* GetStageEnvMapEntry(std::uint32_t view) const override;
    void BindStageProjectedTexture(fzgl::CShader* shader) const override;
    fzgl::CDX11TexContext* GetStageProjectedTextures() const override;
};
