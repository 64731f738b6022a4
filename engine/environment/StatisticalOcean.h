#pragma once
// The stage's sea: one periodic tile of wind-driven waves, simulated on worker threads
// while the frame runs, collected once a frame into a ring of vertex buffers and drawn
// as instanced patches over the visible water with stitched levels of detail and a flat
// quad beyond the draw distance. Parameters are set as targets and reached over the
// transition time unless set at once.
#include "engine/environment/ChoppyWaterTile.h"
#include "engine/environment/DX11ChoppyWaterTile.h"
#include "engine/environment/Ocean.h"

#include <cstdint>

namespace fzgl {

class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class CDX11SynergisticGraphicsContext;
class CShaderAccessory;

// One foam patch that travels across the sea: where it is, its size and strength.
struct S_BUBBLE_SPAWN_POINT {
    float x, z, size, amplitude;
};
struct S_BUBBLE_MOTION {
    float velocityX, velocityZ, lifetime, age;
};
static_assert(sizeof(S_BUBBLE_SPAWN_POINT) == 16 && sizeof(S_BUBBLE_MOTION) == 16);

inline constexpr std::uint32_t kBubbleSpawnPoints = 16;
// The draw never stores more patches than this, whatever the draw distance.
inline constexpr std::uint32_t kOceanMaxInstances = 65536;

// Called per visible patch; true skips it. It may move the centre's x and z.
using OceanPatchFilter = bool (*)(Vector4* centre, const S_WATER_BOUNDS* box, const S_CAMERA* view,
                                  std::uint32_t level, void* data);

// The shader constants the wave and bubble code share with the ocean shader.
struct S_OCEAN_WAVE_BLOCK {
    Vector4 head{0.0f, 1000.0f, 0.0f, 0.0f};
    Vector4 waveParameter{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4 waveFigure{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 waveParameter2{3.0f, 1.0f, 0.0f, 0.0f};
    Vector4 waveDirect{1.0f, 0.0f, 0.0f, -1.0f};
    Vector4 waveCurveSin{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 waveCurveCos{0.0f, 0.0f, 0.0f, 0.0f};
};

// Patches the draw may store for a draw distance over tiles of the smaller size:
// 5 ceil(distance / size)^2 in 64 bits, at most kOceanMaxInstances.
std::uint32_t GetOceanInstanceCapacity(float drawDistance, float sizeX, float sizeZ);

// A foam patch's strength at `age` of its life: 0.4 of the amplitude at birth and at the
// end, all of it at mid-life, 0 outside the life.
float GetBubbleAmplitude(float age, float lifetime, float amplitude);

class CStatisticalOcean final : public COcean {
public:
    static CStatisticalOcean* Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, std::uint32_t n,
                                     std::uint32_t m, float sizeX, float sizeZ, float period, std::uint32_t lodCount,
                                     float drawDistance, std::uint32_t ringSize, const OceanSimulationOptions& options,
                                     IMemoryAllocator* temporary);
    void Destroy() override;

    bool Update(float dt) override;
    bool Draw(COceanShader* shader, const S_CAMERA& view) override;
    void GetHeight(Vector4* position) const override;
    void GetHeightAndNormal(Vector4* position, Vector4* normal) const override;
    bool GetSurfaceHeight(Vector4* position, const S_CAMERA* view) const override;
    bool GetSurfaceHeightAndNormal(Vector4* position, Vector4* normal, const S_CAMERA* view) const override;
    float GetMaxWaveHeight() const override;

    // Waves fade linearly to nothing at the draw distance along the horizontal view.
    float GetAttenuation(const Vector4& position, const S_CAMERA& view) const;

    bool EnableSurfaceTexcoords(bool enable, IMemoryAllocator* temporary);

    void SetWaveHeight(float value, bool immediate);
    void SetChoppiness(float value, bool immediate);
    void SetGravity(float value, bool immediate);
    void SetSmallWaveLength(float value, bool immediate);
    void SetDirectionalExponent(float value, bool immediate);
    void SetWind(const Vector4& wind, bool immediate);
    void SetWindAndWaves(const Vector4& wind, float waveHeight, float choppiness, float smallWaveLength, float gravity,
                         bool immediate);
    void SetSurfaceTexture(CDX11TexContext* list, std::int32_t index, float wrapX, float wrapZ);
    void SetTransitionTime(float seconds) { m_transitionTime = seconds; }
    void SetBubbleSpawnPoints(const S_BUBBLE_SPAWN_POINT* records, std::uint32_t count);
    void SetShoalingScale(float value) { m_shoalingScalePlusOne = value + 1.0f; }
    float GetShoalingScale() const { return m_shoalingScalePlusOne - 1.0f; }
    void SetBubbleShoalingScale(float value) { m_bubbleShoalingScalePlusOne = value + 1.0f; }
    float GetBubbleShoalingScale() const { return m_bubbleShoalingScalePlusOne - 1.0f; }
    void SetPatchFilter(OceanPatchFilter filter, void* data) { m_patchFilter = filter, m_patchFilterData = data; }
    void SetDrawDistance(float distance) { m_drawDistance = distance; }

    // One step of the foam patches: at most one spawn, then every live patch moves and
    // its amplitude follows its age.
    void StepBubbleWaves(float dt);

    CDX11ChoppyWaterTile* GetTile() const { return m_tile; }
    std::uint32_t GetInstanceCapacity() const { return m_instanceCapacity; }
    const float* GetLodDistances() const { return m_lodDistances; }

    // --- fields (the block is zero-filled: anything not given below starts at 0) ---
    std::uint32_t m_ringSize = 0;
    std::uint32_t m_vertexRing = 0;
    std::uint32_t m_quadRing = 0;
    CDX11VertexDeclaration* m_patchDeclaration = nullptr;
    CDX11VertexDeclaration* m_patchDeclarationUv = nullptr;
    CDX11VertexDeclaration* m_simulationDeclaration = nullptr;
    CDX11VertexStream** m_vertexBuffers = nullptr;
    CDX11IndexStream* m_patchIndices = nullptr;
    float m_period = 1.0f;
    std::uint32_t m_n = 0, m_m = 0;
    float m_sizeX = 0.0f, m_sizeZ = 0.0f;
    float m_drawDistance = 3.4028235e38f;
    float m_maxDrawDistance = 3.4028235e38f;
    Vector4 m_windTarget{0.0f, 0.0f, 0.0f, 0.0f};
    float m_windSpeedTarget = 0.0f;
    float m_windSpeedStep = 0.0f;
    float m_windTurnStep = 0.0f;
    float m_choppinessTarget = 0.0f, m_choppinessStep = 0.0f;
    float m_gravityTarget = 980.0f, m_gravityStep = 0.0f;
    float m_smallWaveTarget = 0.0f, m_smallWaveStep = 0.0f;
    float m_waveHeightTarget = 0.0f, m_waveHeightStep = 0.0f;
    float m_exponentTarget = 2.0f, m_exponentStep = 0.0f;
    float m_surfaceWrapX = 0.0f, m_surfaceWrapZ = 0.0f;
    Vector4 m_scrollVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    float m_scrollOffsetX = 0.0f, m_scrollOffsetZ = 0.0f;
    std::uint8_t m_scrollFollowsWind = 0;
    std::uint8_t m_angleFollowsWind = 0;
    Vector4 m_referenceDirection{0.0f, 0.0f, 1.0f, 0.0f};
    Vector4 m_surfaceColorScale{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_bubbleColorScale{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_bubbleReflectanceColorScale{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_bubbleColors[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    Vector4 m_bubbleReflectances[3] = {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    float m_transitionTime = 1.0f;
    float m_heightShadingScale = 1.0f;
    CDX11VertexStream* m_gridTexcoords = nullptr;
    CDX11TexContext* m_surfaceTextures = nullptr;
    std::int32_t m_surfaceTextureIndex = -1;
    // Not owned: nothing in the ocean counts or releases it.
    CDX11Texture* m_caustics = nullptr;
    CDX11TexContext* m_waveNoiseTextures = nullptr;
    std::int32_t m_waveNoiseIndex = -1;
    Vector4 m_waveNoiseParameters{0.0f, 0.0f, 1.0f, 0.0f};
    CDX11TexContext* m_bubbleTextures = nullptr;
    std::int32_t m_bubbleTextureIndex = -1;
    float m_bubbleTextureSize[2] = {}, m_bubbleTextureOffset[2] = {};
    CDX11TexContext* m_bubbleReflectanceTextures = nullptr;
    std::int32_t m_bubbleReflectanceIndex = -1;
    float m_bubbleReflectanceSize[2] = {}, m_bubbleReflectanceOffset[2] = {};
    CDX11ChoppyWaterTile* m_tile = nullptr;
    S_WATER_BOUNDS m_surfaceBounds{};
    std::uint32_t m_lodCount = 0;
    float* m_lodDistances = nullptr;
    std::uint32_t m_patchIndexCount = 0;
    CDX11VertexStream** m_quadBuffers = nullptr;
    CDX11IndexStream* m_quadIndices = nullptr;
    std::uint32_t m_instanceCapacity = 0;
    std::uint32_t m_instanceRing = 0;
    CDX11VertexStream** m_instanceBuffers = nullptr;
    const S_PATCH_RANGE** m_drawRanges = nullptr;
    std::uint64_t* m_drawFences = nullptr;
    // The device frame each fence was taken in: a display-list handle names a list of
    // its own frame only, and a list of a frame since presented is no longer waited on.
    std::uint64_t* m_drawFenceFrames = nullptr;
    OceanPatchFilter m_patchFilter = nullptr;
    void* m_patchFilterData = nullptr;
    float m_shoalingScalePlusOne = 1.0f, m_bubbleShoalingScalePlusOne = 1.0f;
    float m_bubbleDepth = 1.0f;
    float m_scatteringAlpha = 0.0f;
    float m_bubbleSize = 1000.0f, m_bubbleAmplitude = 1.0f, m_bubbleLifetime = 10.0f, m_bubbleSpeedScale = 1.0f;
    float m_spawnInterval = 1.0f;
    float m_spawnTimer = 0.0f;
    std::uint32_t m_spawnCount = 0;
    float m_scatteringColor[3] = {};
    std::uint32_t m_spawnPointCount = 0;
    Vector4 m_bubbleParameters[3] = {{0, 1.5707964f, 1, 0}, {0, 1.5707964f, 1, 0}, {1, 1, 0, 0}};
    Vector4 m_viewTarget{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_viewEye{0.0f, 100.0f, 0.0f, 0.0f};
    S_BUBBLE_SPAWN_POINT m_spawnPoints[kBubbleSpawnPoints] = {};
    S_BUBBLE_MOTION m_bubbleMotions[kBubbleSpawnPoints] = {};
    S_OCEAN_WAVE_BLOCK m_waveBlock{};
    std::uint8_t m_farQuad = 0;
    // Patches stored by the last pass, for the draw loop and the tests.
    std::uint32_t m_lastPatchCount = 0;
    // Values set at once while the workers run: the workers read the tile's parameters
    // during their cycle, so these reach the tile at the next collect, before the kick
    // that computes the image they mark.
    struct S_PENDING_IMMEDIATE {
        std::uint32_t mask;
        Vector4 wind;
        float waveHeight, choppiness, gravity, smallWaveLength, exponent;
    } m_pending{};

private:
    CStatisticalOcean() = default;
    ~CStatisticalOcean() override;
    bool Initialize(CDX11GraphicsDevice* device, std::uint32_t n, std::uint32_t m, float sizeX, float sizeZ,
                    float period, std::uint32_t lodCount, float drawDistance, std::uint32_t ringSize,
                    std::uint32_t capacity, const OceanSimulationOptions& options, IMemoryAllocator* temporary);
    void RunTransitions(float dt);
    void ApplyPendingImmediate();
    // A patch's level of detail from its depth along the view direction.
    std::uint32_t SelectLevel(const Vector4& point, const Vector4& eye, const Vector4& direction) const;
    void DrawPass(COceanShader* shader, const S_CAMERA& view);
    void DrawPatches(CDX11SynergisticGraphicsContext* context, std::uint32_t count, CDX11VertexStream* instances);
    void DrawFarQuad(COceanShader* shader, CDX11SynergisticGraphicsContext* context, const S_WATER_RECT& rect,
                     float zFar, bool reversed, std::uint32_t count, CDX11VertexStream* instances);
    void RecordGpuSimulation(CDX11SynergisticGraphicsContext* context);
};

} // namespace fzgl
