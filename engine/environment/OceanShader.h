#pragma once
// The engine shader that draws a sea: before each draw it takes the ocean's seven
// textures, builds the reflection, refraction and effect cameras with their
// world-to-texture matrices, turns the ocean's look into its named parameters and binds
// the ocean textures into the slots after the shader's own samplers. The statistical
// form adds the wave and surface-texture vectors and the surface texture.
#include "engine/environment/Ocean.h"
#include "engine/model/Camera.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"

#include <cstdint>

namespace fzgl {

class CStatisticalOcean;

// The normal-map frame at `time` of `count` frames played at `rate` a second; -1 for none.
std::int32_t SelectOceanNormalFrame(float time, std::uint32_t count, float rate);
// Clip space to texture space: x to (x + w) / 2, y to (w - y) / 2.
void BuildOceanWorldToTexture(Matrix44* out, const Matrix44& viewProjection);
// The three rows bound for a world-to-texture matrix: its x, y and w columns.
void GetOceanTextureRows(const Matrix44& worldToTexture, Vector4 rows[3]);
// The refraction camera under a sea of `level` whose highest wave is `maxWave` above it.
void BuildOceanRefractionCamera(CCamera* out, const S_CAMERA& view, float level, float maxWave, float fovScale);
// Depth-buffer value to 1 / distance: x + y z, for depths of `d0` .. `d1`.
void GetOceanDepthToDistance(float out[2], float nearPlane, float farPlane, bool reversed, float d0, float d1);
// The scene's ambient plus its directional light from above, each channel within 0 .. 1.
Vector4 GetOceanLight(const S_SCENE_VIEW_BLOCK* scene);

// The vertex stage, which reads the height mask of shoaling waves and the wave noise.
inline constexpr std::uint32_t kOceanVertexStage = 0;
// Codes of the current pass's sampler records: the height mask read by the vertex
// program of shoaling waves, and the wave noise.
inline constexpr std::uint16_t kOceanHeightMaskSampler = 134;
inline constexpr std::uint16_t kOceanWaveNoiseSampler = 48;
// The texture slot of the current pass's first sampler record of `code`; 16 for none
// (no file, no pass, no such record, or the record's slot is not one of the 16).
std::uint32_t FindOceanSamplerSlot(const CShader* shader, std::uint16_t code);
// Entry `index` of a texture list; null without the list or outside it.
const S_TEXTURE_BINDING* OceanListEntry(const CDX11TexContext* list, std::int32_t index);

class COceanShader : public CShader {
public:
    enum : std::uint32_t {
        kCameraPos, kColorV, kColorH, kDiffuse, kNormalParam, kRlW2T, kRlParam, kRrW2T, kRrParam, kD2Z, kEffectW2T,
        kRrCameraPos, kRrCameraDir, kHeightMaskUV, kWaterLevel, kAlbedoColor, kReflectance, kRefractiveIndex,
        kTransparency, kOceanConstantCount
    };
    // The seven ocean textures, in slot order after the first free slot.
    enum : std::uint32_t {
        kNormalSlot, kReflectionSlot, kRefractionSlot, kRefractionDepthSlot, kFifthSlot, kEffectSlot, kHeightMaskSlot,
        kOceanSlotCount
    };

    ~COceanShader() override;
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    void Apply() override;
    virtual bool UpdateCameras(const COcean& ocean, const S_CAMERA& view);
    virtual bool SetOceanParameters(const COcean& ocean, const S_CAMERA& view);
    virtual bool SetOceanTextures(const COcean& ocean);
    virtual bool SetVertexInput(const COcean& ocean);
    // The wave constants of a sea that has them; the plain ocean shader has none.
    virtual void SetWaveConstants(const COcean& ocean) { (void)ocean; }
    // Textures, cameras, parameters, then the vertex input; false at the first that fails.
    static bool SetupForOcean(COceanShader* shader, const COcean& ocean, const S_CAMERA& view);

    // The slot the seven ocean textures start at: after the shader's own samplers.
    std::uint32_t FirstOceanSlot() const;
    // Apply's first half: the ocean textures into their pending slots and, for shoaling
    // waves, the height mask into the vertex stage.
    void BindOceanTextures();

    Matrix44 m_reflectionMatrix = Identity();
    Matrix44 m_refractionMatrix = Identity();
    Matrix44 m_effectMatrix = Identity();
    Vector4 m_reflectionRows[3] = {};
    Vector4 m_refractionRows[3] = {};
    Vector4 m_effectRows[3] = {};
    float m_normalMapFrameRate = 1.0f;
    Vector4 m_vertexInput[4] = {};
    CDX11TexContext* m_normalMapAnimation = nullptr;
    CDX11Texture* m_reflectionTexture = nullptr;
    CDX11Texture* m_refractionTexture = nullptr;
    CDX11Texture* m_refractionDepthTexture = nullptr;
    CDX11Texture* m_fifthTexture = nullptr;
    CDX11Texture* m_effectTexture = nullptr;
    CDX11TexContext* m_heightMaskList = nullptr;
    std::int32_t m_heightMaskIndex = -1;
    std::uint8_t m_hasEnvMap = 0;
    std::uint8_t m_shoaling = 0;
    float m_time = 0.0f;
    float m_reflectionFovScale = 1.0f;
    float m_refractionFovScale = 1.0f;
    float m_effectFovScale = 1.0f;
    // The refraction camera of the last draw, for the shader's eye and direction.
    CCamera m_refractionCamera;

private:
    static Matrix44 Identity() { return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
};

class CStatisticalOceanShaderCommon : public COceanShader {
public:
    enum : std::uint32_t {
        kCameraDirXZ = kOceanConstantCount, kSurfaceUVScale, kSurfaceUVOffset, kWaveDirect, kWaveParameter,
        kWaveParameter2, kWaveFigure, kWaveCurveSin, kWaveCurveCos, kWaveNoiseTextureParam, kSurfaceColorScale,
        kWaveParam, kStatisticalConstantCount
    };
    static constexpr std::uint32_t kSurfaceSlot = kOceanSlotCount;

    ~CStatisticalOceanShaderCommon() override;
    static const CShaderConstantTable& ConstantTable();

    void Apply() override;
    bool SetOceanParameters(const COcean& ocean, const S_CAMERA& view) override;
    bool SetOceanTextures(const COcean& ocean) override;
    // The wave block's vectors and the noise parameters (constants 22 to 28).
    void SetWaveConstants(const COcean& ocean) override;

    CDX11TexContext* m_surfaceTextures = nullptr;
    std::int32_t m_surfaceTextureIndex = -1;
};

// The leaf the stage draws the sea with (through the shader decorator); it adds no
// fields, only two reads of its file's accessory records.
class CDX11StatisticalOceanShader : public CStatisticalOceanShaderCommon {
public:
    // Record i of the file's accessory table (the table's place plus its i-th offset);
    // null past the count or without a file.
    virtual const std::uint8_t* GetAccessoryRecord(std::uint32_t index) const;
    // The count the file's header holds for that table; 0 without a file.
    virtual std::uint32_t GetAccessoryCount() const;
};

} // namespace fzgl
