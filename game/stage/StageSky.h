#pragma once
// The stage's procedural sky: per view and per buffer a sky dome and a cloud plane, a
// star field per buffer, and the two 1,024 x 1,024 passes the clouds read (a noise pass
// rendered once per load, a cloud-height pass rendered from it on every cloud draw). What
// changes per frame exists twice so that the draw of one frame reads one buffer while the
// next frame's step writes the other; view 0's cloud draw flips them.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {
class CCloudHeightShader;
class CCloudPlane;
class CCloudPlaneShader;
class CDX11GraphicsDevice;
class CDX11TexContext;
class CDX11Texture;
class CSkyPlane;
class CStarField;
class CStarShader;
class IMemoryAllocator;
struct S_CAMERA;
} // namespace fzgl

class CStageSky {
public:
    static constexpr std::uint32_t kViews = 2, kBuffers = 2;
    static constexpr std::uint32_t kPackageItems = 8;
    static constexpr std::uint32_t kPassSize = 1024;
    static constexpr float kCloudCellSize = 4000.0f;
    static constexpr std::uint32_t kCloudCells = 16;
    static constexpr float kCloudStartHeight = 15000.0f;
    static constexpr float kStageCentre = 32000.0f;

    CStageSky() { Reset(); }
    ~CStageSky() { Release(); }
    CStageSky(const CStageSky&) = delete;
    CStageSky& operator=(const CStageSky&) = delete;

    void Reset();
    void Release();
    // The eight-item sky package: false for a missing or empty item, a shader that cannot
    // be made of its class or an object that cannot be created (what was made stays until
    // Release). The draw-distance factor sizes the cloud planes.
    bool Load(const std::uint8_t* package, std::uint32_t size, fzgl::CDX11GraphicsDevice* device,
              float drawDistanceFactor = 1.0f);
    bool IsLoaded() const { return m_skyDomes[0][0] != nullptr; }
    void AddTime(float seconds);

    // Per-view setters: both buffers of the view.
    void SetCloudAmount(std::uint32_t view, float x, bool keepCurrent);
    void SetCloudColour(std::uint32_t view, const Vector4& rgba);
    void SetCloudCoverA(std::uint32_t view, float x);
    void SetCloudCoverB(std::uint32_t view, float x);
    void SetCloudLayerScale1(std::uint32_t view, float sx, float sz) { SetLayerScale(view, 0, sx, sz); }
    void SetCloudLayerScale2(std::uint32_t view, float sx, float sz) { SetLayerScale(view, 1, sx, sz); }
    void SetCloudLayerOffset1(std::uint32_t view, const Vector4& pos) { SetLayerOffset(view, 0, pos); }
    void SetCloudLayerOffset2(std::uint32_t view, const Vector4& pos) { SetLayerOffset(view, 1, pos); }
    void SetCloudHeightOffset(std::uint32_t view, float h) { m_cloudHeightOffset[view % kViews] = h; }
    void SetCloudValue(std::uint32_t view, std::uint32_t index, float x);
    void SetCloudPlaneHeight(std::uint32_t view, float h);
    // The dome's colours (zenith, horizon), sun direction (towards the sun) and colour.
    void SetSkyColours(std::uint32_t view, const Vector4& zenith, const Vector4& horizon);
    void SetSun(std::uint32_t view, const Vector4& direction, const Vector4& colour);
    void SetStarsEnabled(bool on) { m_starsEnabled = on ? 1u : 0u; }
    void SetStarAmount(float x) { m_starAmount = x; }

    // Sky pass A: the dome of the view's current buffer, seen by `camera`.
    void DrawBackground(std::uint32_t view, const fzgl::S_CAMERA& camera);
    // Sky pass B: (view 0) the flip and every view's advance, the noise pass once per load,
    // the cloud-height pass, then the stars and the clouds seen by `camera`.
    void DrawClouds(std::uint32_t view, const fzgl::S_CAMERA& camera, const bool viewsEnabled[kViews]);

    float GetCloudAmount(std::uint32_t view) const { return m_cloudAmount[view % kViews]; }
    const Vector4& GetCloudColour(std::uint32_t view) const { return m_cloudColour[view % kViews]; }
    std::uint32_t GetBufferIndex() const { return m_bufferIndex; }
    float GetTotalTime() const { return m_totalTime; }
    float GetStepTime() const { return m_stepTime; }
    bool IsNoiseDirty() const { return m_noiseDirty != 0; }
    std::uint32_t GetHeightPasses() const { return m_heightPasses; }
    fzgl::CCloudPlane* GetCloudPlane(std::uint32_t view, std::uint32_t buffer) const {
        return m_cloudPlanes[view % kViews][buffer % kBuffers];
    }
    fzgl::CStarField* GetStarField(std::uint32_t buffer) const { return m_starFields[buffer % kBuffers]; }

private:
    void SetLayerScale(std::uint32_t view, std::uint32_t layer, float sx, float sz);
    void SetLayerOffset(std::uint32_t view, std::uint32_t layer, const Vector4& pos);
    void RenderNoise();
    void RenderCloudHeight();

    fzgl::CSkyPlane* m_skyDomes[kViews][kBuffers];
    fzgl::CCloudPlane* m_cloudPlanes[kViews][kBuffers];
    fzgl::CCloudPlaneShader* m_cloudPlaneShader;
    fzgl::CDX11TexContext* m_cloudTexture;
    fzgl::CCloudHeightShader* m_noiseShader;
    fzgl::CCloudHeightShader* m_cloudHeightShader;
    fzgl::CDX11Texture* m_noiseTexture;
    fzgl::CDX11Texture* m_cloudHeightTexture;
    std::int32_t m_noiseDirty;
    float m_totalTime;
    fzgl::CStarField* m_starFields[kBuffers];
    fzgl::CDX11TexContext* m_starTexture;
    fzgl::CStarShader* m_starShader;
    Vector4 m_cloudColour[kViews];
    float m_cloudHeightOffset[kViews];
    float m_previousStepTime;
    float m_cloudAmount[kViews];
    float m_starAmount;
    std::uint32_t m_bufferIndex;
    float m_stepTime;
    std::uint32_t m_starsEnabled;
    std::uint32_t m_heightPasses;
    fzgl::CDX11GraphicsDevice* m_device;
};
