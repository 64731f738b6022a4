/*
 * Writes the shader constants a receiving pass needs to sample a single shadow map.
 * BaseApplyToReceiver builds a record from the shader and hands it to ApplyShadowReceiver, which
 * writes the map size and matrices for any target with a state manager, then adds the constants of
 * the record's technique. Plane and depth arrays are bound by address to memory inside the mapper,
 * so the mapper must stay alive while they are bound, and its arrays are refilled before being
 * marked dirty.
 */
#include "engine/shadow/ShadowReceiver.h"

#include <cstring>

#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathLookAt.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/ShadowMapper.h"

namespace fzgl {

namespace {

// Indexed by cascade variant: variant 8 gives 4 cascades, variant 9 gives 2, variant 12 gives 1.
constexpr std::uint32_t kCascadeCountByVariant[16] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 2, 3, 4, 1, 2, 3, 4};

Vector4 RowTimes(const Vector4& v, const Matrix44& m) {
    Vector4 out;
    Vector4Transform(&out, &m, &v);
    return out;
}

// Falls back to the state manager's default camera when there is no scene block or the block has
// no camera.
const Matrix44& ReceiverCameraView(const CShaderStateManager& state) {
    const S_SCENE_VIEW_BLOCK* scene = state.GetSceneContext();
    return scene && scene->m_camera ? scene->m_camera->view : state.m_defaultCamera.view;
}

}  // namespace

ShadowReceiveRecord ReadShadowReceiveRecord(const CShader& shader) {
    return ShadowReceiveRecord{0, static_cast<std::int32_t>(shader.m_technique[8]),
                               static_cast<std::int32_t>(shader.m_technique[9]), 0};
}

// The returned target points into storage, so storage must outlive it. Technique 0 gives a null
// record.
ShadowReceiverTarget ShadowReceiverOf(CShader* shader, ShadowReceiveRecord* storage) {
    *storage = ReadShadowReceiveRecord(*shader);
    return ShadowReceiverTarget{shader->m_stateManager, shader->m_context,
                                storage->shadowTechnique != 0 ? storage : nullptr};
}

std::uint32_t CascadeCountOfVariant(std::int32_t variant) {
    return variant >= 0 && variant < 16 ? kCascadeCountByVariant[variant] : 1u;
}

// Works on columns for row vectors. Half of w is added before the perspective divide, so it
// becomes an offset of 0.5 afterwards: clip (1, 1, z, 1) maps to x = 0.5 + 0.5 = 1 and y = -0.5 +
// 0.5 = 0.
Matrix44 MakeShadowTextureMatrix(const Matrix44& m) {
    Matrix44 t;
    for (int r = 0; r < 4; ++r) {
        const float w = m.m[r][3];
        t.m[r][0] = 0.5f * m.m[r][0] + 0.5f * w;
        t.m[r][1] = -0.5f * m.m[r][1] + 0.5f * w;
        t.m[r][2] = m.m[r][2];
        t.m[r][3] = w;
    }
    return t;
}

void WriteShadowMatrices(CShaderStateManager* state, const Matrix44* matrices, std::uint32_t n) {
    CShaderConstantSet* transform = state->Set(kSetTransform);
    SetShaderParamMatrixArray(transform, kW2S, 0, n, matrices);
    Matrix44 inverseView;
    Matrix44InverseCopy(&inverseView, &ReceiverCameraView(*state));
    // Shader positions here start in view space, so the inverse view takes them back to world
    // space before the shadow matrix applies. At most four products are stored.
    for (std::uint32_t i = 0; i < n && i < 4; ++i) Matrix44Product(&state->m_data->p2s[i], &inverseView, &matrices[i]);
    // These products are written straight into the state's data, past the parameter setters, so
    // the dirty range has to be marked by hand; a shader set without this parameter is skipped.
    if (transform->Slot(kP2S)->storage != kStorageUnbound) {
        transform->MarkDirty(kP2S);
        transform->WidenDirty(kP2S, 0, n);
    }
}

void ComputeDepthParamsInTexture(const CShadowMapper& mapper, Vector4 depthParams[2], const Matrix44& texture) {
    if (!mapper.m_fits) return;
    const ShadowSetup& setup = mapper.m_fits->setup;
    const Vector4 d = setup.lightDirection;
    const float ay = d.y < 0 ? -d.y : d.y;
    // A light within about 0.0012 of vertical would be nearly parallel to the y axis and leave the
    // look-at basis undefined, so z becomes the up hint: d.y = -1 takes z, d.y = -0.9 keeps y.
    const Vector4 up = ay >= 0.9988079f && ay <= 1.0011921f ? Vector4{0, 0, 1, 0} : Vector4{0, 1, 0, 0};
    const Vector4 eye{setup.cameraPosition.x, setup.cameraPosition.y + 1000.0f, setup.cameraPosition.z,
                      setup.cameraPosition.w};
    const Vector4 ahead{eye.x + d.x, eye.y + d.y, eye.z + d.z, eye.w + d.w};
    Matrix44 look, inverse, n;
    MatrixLookAt(&look, eye, Vector4{eye.x - ahead.x, eye.y - ahead.y, eye.z - ahead.z, 0.0f}, up);
    Matrix44InverseCopy(&inverse, &texture);
    // Texture space back to world, then into the light view. Columns 2 and 3 of the product are
    // stored as vectors, so a dot product with a texture-space point gives its light-view z or w.
    Matrix44Product(&n, &inverse, &look);
    depthParams[0] = Vector4{n.m[0][2], n.m[1][2], n.m[2][2], n.m[3][2]};
    depthParams[1] = Vector4{n.m[0][3], n.m[1][3], n.m[2][3], n.m[3][3]};
}

void SetSampleLoopConstant(CShaderStateManager* state, std::uint32_t value) {
    SetShaderParamInt(state->Set(kSetGlobal), kNSSLoop, static_cast<std::int32_t>(value));
}

void BindAuxiliaryTexture(const CShadowMapper& mapper, CDX11SynergisticGraphicsContext* context) {
    if (mapper.m_auxiliaryTexture && context)
        context->BindTextureCached(kGfxPixelStage, 15, &mapper.m_auxiliaryTexture->m_binding);
}

// Both sizes must be non-zero. For a 1024 map the x parts are 1/1024 and 1024 in the first vector,
// -1.5/1024 and 2/1024 in the second.
void WriteShadowMapSize(CShaderStateManager* state, float w, float h) {
    CShaderConstantSet* set = state->Set(kSetGlobal);
    const Vector4 size{1.0f / w, 1.0f / h, w, h};
    const Vector4 step{-1.5f / w, -1.5f / h, 2.0f / w, 2.0f / h};
    SetConstantVectorCached(set, kScSM, &size.x);
    SetConstantVectorCached(set, kScSM2, &step.x);
}

// The set is given the address of the data, so changed contents behind an unchanged address would
// go unnoticed without the explicit dirty mark.
void BindReceiverArray(CShaderStateManager* state, std::uint32_t constant, const void* memory, std::uint32_t bytes,
                       std::uint32_t count) {
    CShaderConstantSet* set = state->Set(kSetGlobal);
    set->BindExternal(constant, memory, bytes);
    set->MarkDirty(constant);
    set->WidenDirty(constant, 0, count);
}

// Planes transform by the inverse transpose of the point matrix. The w that comes out is replaced
// by planeDistance.
Vector4 ShadowPlaneOfTexture(const Vector4& lightVector, const Matrix44& texture, float planeDistance) {
    Matrix44 inverse, transposed;
    Matrix44InverseCopy(&inverse, &texture);
    Matrix44Transpose(&transposed, &inverse);
    Vector4 plane = RowTimes(lightVector, transposed);
    plane.w = planeDistance;
    return plane;
}

// The size is written only when a target is bound, and a null record stops after the matrices.
// Technique 9 uses the depth rows, other techniques from 4 up use the light planes and jitter, and
// lower ones need neither.
void ApplyShadowReceiver(CShadowMapper* mapper, const ShadowReceiverTarget& target) {
    const ShadowMapperThreadCheck check(mapper);
    CShaderStateManager* state = target.state;
    if (!state) return;
    if (const CDX11Texture* map = mapper->m_boundTargets[0])
        WriteShadowMapSize(state, map->m_binding.m_width, map->m_binding.m_height);
    const Matrix44 texture = MakeShadowTextureMatrix(mapper->m_viewProjection);
    WriteShadowMatrices(state, &texture, 1);
    const ShadowReceiveRecord* record = target.record;
    if (!record) return;
    CShaderConstantSet* set = state->Set(kSetGlobal);
    const std::int32_t technique = record->shadowTechnique;
    if (technique == 9) {
        // The depth rows are kept in the mapper between receivers and recomputed only after the
        // flag is raised again; whatever changes the light or the matrix must raise it.
        if (mapper->m_depthParamsDirty) {
            ComputeDepthParamsInTexture(*mapper, mapper->m_depthParams, texture);
            mapper->m_depthParamsDirty = 0;
        }
        BindReceiverArray(state, kS2LZ, mapper->m_depthParams, 32, 2);
        SetShaderParamFloat(set, kLSize, mapper->m_lightSize * 0.003f);
    } else if (technique >= 4) {
        mapper->m_lightPlanes[0] = RowTimes(mapper->m_lightAxisU, texture);
        mapper->m_lightPlanes[1] = RowTimes(mapper->m_lightAxisV, texture);
        // Binds all three planes (48 bytes) but marks only the first two, since the third is
        // filled for technique 8 alone.
        BindReceiverArray(state, kLPlane, mapper->m_lightPlanes, 48, 2);
        Vector4 jitter;
        // Starts from the current value because techniques 4 to 7 keep its z; techniques 10 and 11
        // write it back unchanged.
        std::memcpy(&jitter, set->Slot(kJitter)->value.bytes, sizeof jitter);
        // Tests bit 2, which holds for 4 to 7 but not for 8. A jitter scale of 16 gives x = y =
        // 0.5.
        if (technique & 4) {
            jitter = Vector4{mapper->m_jitterScale / 32.0f, mapper->m_jitterScale / 32.0f, jitter.z, 1.0f};
        } else if (technique == 8) {
            const bool spot = mapper->m_fits && mapper->m_fits->setup.lightKind == kShadowLightSpot;
            mapper->m_lightPlanes[2] = spot ? mapper->m_depthParams[1]
                                            : ShadowPlaneOfTexture(mapper->m_lightVector, texture,
                                                                   mapper->m_planeDistance);
            // Extends the range marked above, elements 0 and 1, to take in the plane just written
            // at index 2.
            set->WidenDirty(kLPlane, 2, 1);
            SetSampleLoopConstant(state, mapper->m_sampleLoopCount);
            if (record->shadowSampling == 2) BindAuxiliaryTexture(*mapper, target.context);
            jitter = RowTimes(mapper->m_lightVector, texture);
        }
        SetConstantVectorCached(set, kJitter, &jitter.x);
    }
    // Outside the technique branches, so any record with this flag gets the fade plane, whatever
    // its technique.
    if (record->receiveFlags & kReceiveFadePlane) state->ComputeShadowFadePlane();
}

void CShadowMapper::BaseApplyToReceiver(CShader* shader) {
    if (!shader) return;
    // Lives on the stack, which is enough because the target is used only during the call below.
    ShadowReceiveRecord record;
    ApplyShadowReceiver(this, ShadowReceiverOf(shader, &record));
}

}  // namespace fzgl
