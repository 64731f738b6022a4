#pragma once
// Billboards and sprites: per draw, the vertex constants that turn a shader's geometry
// towards the viewer (or the shadow-casting light) from the current camera, the current
// object's local-to-world rows and the shadow view-projection. "Type" picks one of
// twelve forms; "Switch" adds a quantised facing direction ("BbDir", "BbStep").
#include "engine/math/MathTypes.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

struct S_CAMERA;

class CBillboardAccessory : public CShaderAccessory {
public:
    // Reads "Type", "Switch" (types 0-2) and "S3D"; false when a required key is missing.
    bool ReadBillboardRecord(const std::uint8_t* record);

    std::int32_t m_type = 0;
    std::int32_t m_switchMode = 0;
    std::uint8_t m_useAlternateCamera = 0;
};

// The layouts: their constants (fixed names, then the "Switch" names) and defaults.
enum E_BILLBOARD_LAYOUT : std::uint32_t { kBbDefault = 0, kBbDefaultRoll, kBbUsePos, kBbUseW2V, kBbUseW2VRoll };

class CBillboardLinkedAccessory : public CBillboardAccessory {
public:
    explicit CBillboardLinkedAccessory(E_BILLBOARD_LAYOUT layout) : m_layout(layout) {}
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    std::uint32_t FixedCount() const;

    E_BILLBOARD_LAYOUT m_layout;
    S_ACCESSORY_CONSTANTS m_constants;
};

// The matrix layouts: "mBbL2W" and "mBbL2P" are bound to the first three rows of these.
class CBillboardMatrixAccessory : public CBillboardLinkedAccessory {
public:
    using CBillboardLinkedAccessory::CBillboardLinkedAccessory;
    bool Initialize(CShader* shader) override;
    // M into "mBbL2W", M x W into "mBbL2P", both marked for their three rows.
    void CommitBillboardMatrices(CShader* shader, const Matrix44& m, const Matrix44& w);

    alignas(16) Matrix44 m_localToWorld{};
    alignas(16) Matrix44 m_localToProjection{};
};

class CBillboardDefaultParamAccessoryImplement : public CBillboardMatrixAccessory {
public:
    CBillboardDefaultParamAccessoryImplement() : CBillboardMatrixAccessory(kBbDefault) {}
};
class CBillboardDefaultParamWithRollAccessoryImplement : public CBillboardMatrixAccessory {
public:
    CBillboardDefaultParamWithRollAccessoryImplement() : CBillboardMatrixAccessory(kBbDefaultRoll) {}
};
class CBillboardUsePosParamAccessoryImplement : public CBillboardLinkedAccessory {
public:
    CBillboardUsePosParamAccessoryImplement() : CBillboardLinkedAccessory(kBbUsePos) {}
};
class CBillboardUseW2VParamAccessoryImplement : public CBillboardMatrixAccessory {
public:
    CBillboardUseW2VParamAccessoryImplement() : CBillboardMatrixAccessory(kBbUseW2V) {}
};
class CBillboardUseW2VParamWithRollAccessoryImplement : public CBillboardMatrixAccessory {
public:
    CBillboardUseW2VParamWithRollAccessoryImplement() : CBillboardMatrixAccessory(kBbUseW2VRoll) {}
};

#define OVT_BILLBOARD_IMPLEMENT(NAME, BASE)                                                                        \
    class NAME final : public BASE {                                                                               \
    public:                                                                                                        \
        void Apply(CShader* shader) override;                                                                      \
    };
OVT_BILLBOARD_IMPLEMENT(CSpriteAccessoryImplement, CBillboardUseW2VParamAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CBillboardAccessoryImplement, CBillboardDefaultParamAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CEyeOrientBillboardAccessoryImplement, CBillboardUsePosParamAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CSpriteShadowAccessoryImplement, CBillboardDefaultParamAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CBillboardShadowAccessoryImplement, CBillboardDefaultParamAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CSpriteShadowTypeCAccessoryImplement, CBillboardDefaultParamAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CBillboardShadowTypeCAccessoryImplement, CBillboardDefaultParamAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CEyeOrientBillboardShadowTypeCAccessoryImplement, CBillboardUsePosParamAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CSpriteWithRollAccessoryImplement, CBillboardUseW2VParamWithRollAccessoryImplement)
OVT_BILLBOARD_IMPLEMENT(CBillboardWithRollAccessoryImplement, CBillboardDefaultParamWithRollAccessoryImplement)
#undef OVT_BILLBOARD_IMPLEMENT

// Reserves and applies nothing.
class CNoRotationBillboardAccessoryImplement final : public CBillboardAccessory {};

class CBillboardAccessoryCreator : public CShaderAccessoryCreator {
public:
    CBillboardAccessoryCreator() : CShaderAccessoryCreator("Billboard") {}
    std::uint32_t GetConstantCount(const std::uint8_t* record) override;
    std::uint32_t GetAccessorySize(const std::uint8_t* record) override;
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;

protected:
    explicit CBillboardAccessoryCreator(const char* name) : CShaderAccessoryCreator(name) {}
};

class CBillboardShadowAccessoryCreator final : public CBillboardAccessoryCreator {
public:
    CBillboardShadowAccessoryCreator() : CBillboardAccessoryCreator("BillboardShadow") {}
};

// Registered, but never builds an accessory.
class CVertexProcAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CVertexProcAccessoryCreator() : CShaderAccessoryCreator("VertexProc") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return 0; }
    CShaderAccessory* Construct(void*, const std::uint8_t*) override { return nullptr; }
};

void RegisterBillboardCreator();
void RegisterBillboardShadowCreator();
void RegisterVertexProcCreator();
// The camera whose eye, target and view replace the current ones for "S3D" accessories.
void SetBillboardAlternateCamera(S_CAMERA* camera);

// Row 0 = normalize(u x d), row 1 = normalize(u), row 2 = row 0 x row 1; zero stays zero.
void BuildFacingBasis(Matrix44* out, const Vector4& up, const Vector4& direction);
// -(R2 + k R3) of the inverse of the shadow view-projection.
Vector4 GetShadowFacingDirection(const Matrix44& shadow);
// The unit (x, z) turned by the mode's angle; (0, 0) for an unknown mode.
void QuantizeBillboardDirection(float x, float z, std::int32_t mode, bool stepUsed, float stepW, float* outX,
                                float* outZ);

} // namespace fzgl
