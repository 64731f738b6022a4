#pragma once
// The stage's sea: the engine's statistical ocean sized to the stage, textured from the
// environment package's two ocean texture containers and drawn per view with the stage's
// ocean shader. Made when the stage starts, gone when it stops; the step adds time and
// writes the environment's ocean values, the draw of view 0 advances it.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {
class CDX11GraphicsDevice;
class CDX11TexContext;
class CDX11Texture;
class COceanShader;
class CStatisticalOcean;
class IMemoryAllocator;
struct S_CAMERA;
} // namespace fzgl

// The draw distance of every stage's sea: 0.75 x 80,000 x the draw-distance scale x the
// renderer's distance factor, both 1.0 when it is fixed (before any setting is read).
inline constexpr float kStageOceanDrawDistance = 60000.0f;

// The ocean wind of a set's wind classes: strength x direction x 100, each component at
// least 0.1, w 0; classes outside 0..4 / 0..8 count as not set (strength 0).
Vector4 StageOceanWind(std::int32_t strengthClass, std::int32_t directionClass);
// The same floor applied to a wind already made.
Vector4 ClampStageOceanWind(const Vector4& wind);
// The pattern frame the ocean binds of a list of `count` frames.
std::uint32_t StageOceanPatternFrame(std::uint32_t count);

// The deferred renderer's two inputs the sea sees through the water by: its scene-copy
// surface (what the frame holds behind the sea, copied from target 0 before the sea
// draws) and its depth surface (how deep the water lies over it). None: the sea is opaque.
struct SStageOceanInputs {
    fzgl::CDX11Texture* sceneCopy = nullptr;
    fzgl::CDX11Texture* depth = nullptr;
};

class CStageOcean {
public:
    CStageOcean() = default;
    ~CStageOcean() { Init(nullptr); }
    CStageOcean(const CStageOcean&) = delete;
    CStageOcean& operator=(const CStageOcean&) = delete;

    // Both texture lists dropped, no ocean.
    void Init(fzgl::IMemoryAllocator* allocator);
    // The environment package's ocean item: exactly two texture containers.
    bool LoadTextures(const std::uint8_t* package, std::uint32_t size, fzgl::CDX11GraphicsDevice* device);
    // Stop, then the ocean made and set up; false when it cannot be made.
    bool Start(fzgl::CDX11GraphicsDevice* device);
    void Stop();
    void AddTime(float dt) { m_pendingTime += dt > 0.0f ? dt : 0.0f; }
    // Draw side: view 0 advances the ocean by the time gathered; every view draws it.
    // Outside the reduced stage detail, with both inputs, target 0 is copied into the scene
    // copy first and the sea refracts it; the inputs are dropped again after the draw.
    bool Draw(std::uint32_t view, fzgl::COceanShader* shader, const fzgl::S_CAMERA& camera,
              const SStageOceanInputs& inputs = {});

    void SetWind(const Vector4& wind);
    // The height of the undisturbed water plane, as the view's set gives it; kept across a
    // restart of the ocean.
    void SetWaterLevel(float level);
    float GetWaterLevel() const { return m_waterLevel; }
    void SetWaveHeight(float height);
    void SetColours(const Vector4& vertical, const Vector4& horizontal, const Vector4& diffuse);

    fzgl::CStatisticalOcean* GetOcean() const { return m_ocean; }
    float GetPendingTime() const { return m_pendingTime; }
    bool HasTextures() const { return m_surfaceTextures != nullptr && m_detailTextures != nullptr; }
    // The first of the two containers: the list the surface samples.
    fzgl::CDX11TexContext* GetSurfaceTextures() const { return m_surfaceTextures; }
    std::uint32_t GetAdvances() const { return m_advances; }
    // Draws that saw through the water by the renderer's inputs.
    std::uint32_t GetSeenThrough() const { return m_seenThrough; }

private:
    fzgl::CStatisticalOcean* m_ocean = nullptr;
    fzgl::CDX11TexContext* m_surfaceTextures = nullptr;
    fzgl::CDX11TexContext* m_detailTextures = nullptr;
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    float m_pendingTime = 0.0f;
    float m_waterLevel = 0.0f;
    std::uint32_t m_advances = 0;
    std::uint32_t m_seenThrough = 0;
};
