#pragma once
// The abstract sea of a stage: how the water looks (level, colours, the animated normal
// map, reflection and refraction, the height mask), the seven textures the ocean shaders
// sample, and what every concrete sea answers: stepping, drawing and the height and
// normal of the water at a horizontal position.
#include "engine/core/Resource.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathTypes.h"
#include "engine/shader/SceneInputs.h"

#include <cstdint>
#include <utility>

namespace fzgl {

class CDX11GraphicsDevice;
class COceanShader;
class IMemoryAllocator;

// Counted replacement: the new object is counted before the old one is dropped, so
// setting the same object again never lets it go.
template <class T>
inline void ReplaceOceanReference(T*& slot, T* next) {
    if (next) AddRefLocked(next);
    if (slot) ReleaseRefLocked(slot);
    slot = next;
}

// Rectangle on the water plane: min x, min z, max x, max z.
struct S_WATER_RECT {
    float minX, minZ, maxX, maxZ;
};

class COcean : public CResource {
public:
    COcean() = default;
    // Drops the seven texture references.
    ~COcean() override;

    // Advances the simulation by dt seconds (the time field grows by it).
    virtual bool Update(float dt) = 0;
    // Records the sea's GPU work and draws the surface for the view with the shader.
    virtual bool Draw(COceanShader* shader, const S_CAMERA& view) = 0;
    // x and z read, y written: the undisplaced surface plus the water level.
    virtual void GetHeight(Vector4* position) const = 0;
    virtual void GetHeightAndNormal(Vector4* position, Vector4* normal) const = 0;
    // The displaced surface, faded along the view when one is given; false, outputs as
    // the search left them, when the position is not found on the surface.
    virtual bool GetSurfaceHeight(Vector4* position, const S_CAMERA* view) const = 0;
    virtual bool GetSurfaceHeightAndNormal(Vector4* position, Vector4* normal, const S_CAMERA* view) const = 0;
    virtual float GetMaxWaveHeight() const = 0;

    // The smallest rectangle on y = water level holding what the view's frustum sees of
    // that plane; false, rect untouched, when the plane misses the frustum.
    bool GetVisibleWaterRect(S_WATER_RECT* rect, const S_CAMERA& view) const;

    void SetRefractionTextures(CDX11Texture* colour, CDX11Texture* depth, std::uint8_t useViewCamera) {
        ReplaceOceanReference(m_refractionTexture, colour);
        ReplaceOceanReference(m_refractionDepthTexture, depth);
        m_viewCameraRefraction = useViewCamera;
    }
    void SetNormalMapAnimation(CDX11TexContext* list) { ReplaceOceanReference(m_normalMapAnimation, list); }
    void SetReflectionTexture(CDX11Texture* texture) { ReplaceOceanReference(m_reflectionTexture, texture); }
    void SetFifthTexture(CDX11Texture* texture) { ReplaceOceanReference(m_fifthTexture, texture); }
    void SetEffectTexture(CDX11Texture* texture) { ReplaceOceanReference(m_effectTexture, texture); }
    void SetHeightMask(CDX11TexContext* list, std::int32_t index) {
        ReplaceOceanReference(m_heightMaskList, list);
        m_heightMaskIndex = index;
    }

    double GetTime() const { return m_time; }
    float GetNormalMapTiling() const { return m_normalMapTiling; }
    float GetNormalMapFrameRate() const { return m_normalMapFrameRate; }
    float GetNormalMapAngle() const { return m_normalMapAngle; }
    const Vector4& GetAlbedoColor() const { return m_albedoColor; }
    const Vector4& GetReflectanceColor() const { return m_reflectanceColor; }
    float GetColorWeight() const { return m_colorWeight; }
    std::uint8_t GetViewCameraRefraction() const { return m_viewCameraRefraction; }
    CDX11TexContext* GetNormalMapAnimation() const { return m_normalMapAnimation; }
    CDX11Texture* GetReflectionTexture() const { return m_reflectionTexture; }
    CDX11Texture* GetRefractionTexture() const { return m_refractionTexture; }
    CDX11Texture* GetRefractionDepthTexture() const { return m_refractionDepthTexture; }
    CDX11Texture* GetFifthTexture() const { return m_fifthTexture; }
    CDX11Texture* GetEffectTexture() const { return m_effectTexture; }
    std::pair<CDX11TexContext*, std::int32_t> GetHeightMask() const { return {m_heightMaskList, m_heightMaskIndex}; }
    // The height-mask texture the shaders bind: none for an index outside the list.
    const struct S_TEXTURE_BINDING* GetHeightMaskTexture() const;

    CDX11GraphicsDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    double m_time = 0.0;
    float m_waterLevel = 0.0f;
    Vector4 m_verticalColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_horizontalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_diffuseColor{0.1f, 0.1f, 0.1f, 1.0f};
    Vector4 m_fourthColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_normalMapTiling = 1000.0f;
    float m_normalMapFrameRate = 1.0f;
    float m_normalMapAngle = 0.0f;
    float m_reflectionBias = 0.1f;
    float m_reflectionScale = 1.0f;
    // 0x3FAA9F6B.
    float m_refractiveIndex = 1.33299005f;
    float m_transparencyDepth = 100.0f;
    float m_reservedFactor = 1.0f;
    std::uint8_t m_viewCameraRefraction = 0;
    std::uint8_t m_gpuSimulation = 0;
    float m_heightMaskScaleX = 1.0f, m_heightMaskScaleZ = 1.0f;
    float m_heightMaskOffsetX = 0.0f, m_heightMaskOffsetZ = 0.0f;
    Vector4 m_albedoColor{0.2f, 0.2f, 0.5f, 1.0f};
    Vector4 m_reflectanceColor{0.2f, 0.2f, 0.2f, 1.0f};
    float m_colorWeight = 0.1f;

protected:
    CDX11TexContext* m_normalMapAnimation = nullptr;
    CDX11Texture* m_reflectionTexture = nullptr;
    CDX11Texture* m_refractionTexture = nullptr;
    CDX11Texture* m_refractionDepthTexture = nullptr;
    CDX11Texture* m_fifthTexture = nullptr;
    CDX11Texture* m_effectTexture = nullptr;
    CDX11TexContext* m_heightMaskList = nullptr;
    std::int32_t m_heightMaskIndex = -1;
};

} // namespace fzgl
