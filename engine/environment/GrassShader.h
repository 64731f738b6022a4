#pragma once
// The grass blades' shader: its own constants are the grass user parameters (the wind,
// the eye and clip distances, the far scaling, phases and the field's range), written
// compare-then-write so only real changes reach the program. The wind can also be queued
// from another thread and is taken over at the next Apply. Textures of resource ids 128
// (the blade atlas) and 129 (the pigment map) are held by the shader and bound where the
// program samples them; selector words 0-3 pick the program variant.
#include "engine/environment/GrassWind.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/Shader.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kGrassAtlasResource = 128;
constexpr std::uint32_t kGrassPigmentResource = 129;

class CGrassShader : public CShader {
public:
    enum : std::uint32_t {
        kWindDir, kWindPower, kEyePosition, kFarClipBegin, kFarClipEnd, kNearClip, kNearThinOut, kFarScaleBegin,
        kFarScaleEnd, kWidthScale, kHeightScale, kPhase, kOscPhase, kAttribute, kAttCache0, kAttCache1, kFieldRange,
        kPigmentMapScale, kParameterCount
    };
    static const CShaderConstantTable& ConstantTable();
    // The sun's two cascade maps, after the blades' atlas and pigment map.
    static constexpr std::uint32_t kShadowMapSlot = 4;

    ~CGrassShader() override;
    // Lets go of both textures' owners, then the base.
    void Destroy() override;
    bool Setup() override;
    void Apply() override;
    // The shadow maps are the next frame's targets: the draw leaves neither bound.
    void End() override;
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    void SetWind(const grass::CWind& wind);
    // From any thread: the record is handed over under the shader's lock.
    void QueueWind(const S_GRASS_WIND& wind);
    void SetWindDirection(const Vector4& direction);
    void SetAttribute(const Vector4& attribute);
    void SetEyePosition(const Vector4& eye) { SetVector(kEyePosition, &eye.x); }
    void SetFarClipBegin(float v) { SetScalar(kFarClipBegin, v); }
    void SetFarClipEnd(float v) { SetScalar(kFarClipEnd, v); }
    void SetNearClip(float v) { SetScalar(kNearClip, v); }
    void SetGrassNearThinOut(float v) { SetScalar(kNearThinOut, v); }
    void SetPhase(float v) { SetScalar(kPhase, v); }
    void SetOscPhase(float v) { SetScalar(kOscPhase, v); }
    void SetFieldRange(float x, float y, float z, float w);
    void SetPigmentMapScale(float x, float y);
    // Begin, end, width - 1 and height - 1, each clamped to [-1, FLT_MAX].
    void SetFarScale(float begin, float end, float width, float height);
    void SetCameraCopyFlags(bool all) { SetCameraCopyFlags(all, all, all); }
    void SetCameraCopyFlags(bool eye, bool farClip, bool nearClip);
    // Word 0-3 of the parameter-set key; a change is resolved at the next Apply.
    void SetSelector(std::uint32_t word, std::uint32_t value);
    // Parameter 14 and 15 from the direction, power and attribute vector.
    void UpdateWindCaches();

    // The four floats parameter i holds (zeros for an index past the table).
    S_FLOAT4 GetParameter(std::uint32_t i) const { return SlotFloat4(m_constantSet, i); }

    std::uint8_t m_copyEye = 0;
    std::uint8_t m_copyFarClip = 0;
    std::uint8_t m_copyNearClip = 0;
    // Set under the lock by QueueWind; tested without it by Apply. A word of its own: the
    // compiler may read the three copy flags before it as one word.
    std::atomic<std::uint32_t> m_pending{0};
    S_GRASS_WIND m_queuedWind{};
    plat::CriticalSection m_lock;
    CResource* m_owners[2] = {};
    const S_TEXTURE_BINDING* m_textures[2] = {};
    // Set by an Apply that bound the sun's maps, cleared by End.
    std::uint8_t m_shadowBound = 0;

private:
    void SetVector(std::uint32_t i, const float v[4]);
    void SetScalar(std::uint32_t i, float v);
    void ApplyQueuedWind();
    // Power, direction and attribute, the caches from them, then both phases.
    void WriteWind(float power, const Vector4& direction, const Vector4& attribute, float phase,
                   float oscillationPhase);
};

} // namespace fzgl
