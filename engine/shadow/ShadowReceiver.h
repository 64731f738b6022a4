#pragma once
// The constants a receiving shader samples the shadow maps with, written at the Begin of
// every receiving pass: value constants only when they change (no dirty bit, no upload
// otherwise), arrays bound to the mapper's own memory and marked over what was written.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CShader;
class CShaderStateManager;
class CShadowMapper;

// What a receiving shader asks for: its technique, its cascade variant (cascade count
// by kCascadeCountByVariant), how it samples and its flags (bit 10: the fade plane).
struct ShadowReceiveRecord {
    std::uint32_t receiveFlags;
    std::int32_t shadowTechnique;
    std::int32_t cascadeVariant;
    std::int32_t shadowSampling;
};
inline constexpr std::uint32_t kReceiveFadePlane = 1u << 10;

// Where a receiver writes: its state manager and graphics context, and its record (null:
// the shader has none, and gets only the matrices).
struct ShadowReceiverTarget {
    CShaderStateManager* state;
    CDX11SynergisticGraphicsContext* context;
    const ShadowReceiveRecord* record;
};
// The record of a shader: technique word 8 is its shadow technique, word 9 its cascade
// variant. The shader system carries no sampling mode or receive flags yet: both 0.
ShadowReceiveRecord ReadShadowReceiveRecord(const CShader& shader);
ShadowReceiverTarget ShadowReceiverOf(CShader* shader, ShadowReceiveRecord* storage);

// Cascade count of a shader's variant; outside 0..15 one cascade.
std::uint32_t CascadeCountOfVariant(std::int32_t variant);

// Clip space to map texture space: x and y halved around 0.5 (y flipped), z and w kept.
Matrix44 MakeShadowTextureMatrix(const Matrix44& viewProjection);
// Transform parameter 2 = the n matrices; the view-to-shadow matrices (parameter 3) =
// inverse camera view, then each matrix.
void WriteShadowMatrices(CShaderStateManager* state, const Matrix44* matrices, std::uint32_t n);
// The light-view z and w rows of a texture-space point, for technique 9.
void ComputeDepthParamsInTexture(const CShadowMapper& mapper, Vector4 depthParams[2], const Matrix44& texture);
// "nSSLoop" only when it changes.
void SetSampleLoopConstant(CShaderStateManager* state, std::uint32_t value);
void BindAuxiliaryTexture(const CShadowMapper& mapper, CDX11SynergisticGraphicsContext* context);

// The single-map form (plain and light-space-perspective mappers).
void ApplyShadowReceiver(CShadowMapper* mapper, const ShadowReceiverTarget& target);

// Shared by the receiver forms: the map size pair "scSM"/"scSM2", a bound array marked
// over at least `count` elements from 0, and the soft-shadow plane of a texture matrix.
void WriteShadowMapSize(CShaderStateManager* state, float width, float height);
void BindReceiverArray(CShaderStateManager* state, std::uint32_t constant, const void* memory, std::uint32_t bytes,
                       std::uint32_t count);
Vector4 ShadowPlaneOfTexture(const Vector4& lightVector, const Matrix44& texture, float planeDistance);

}  // namespace fzgl
