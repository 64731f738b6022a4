#pragma once
// Tiled lighting: six process-wide light buffers bound to the pixel-stage slots a record
// names between a shader's Begin and End, the tile count across the viewport, and the
// tile texture. The attenuation-curve rule (how many extra values a light carries and
// where) is shared with the effect engine's light packing.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CDX11Buffer;

// Curve value a ("AttCurv", 1 when absent) and occlusion flag o.
bool IsCustomCurve(std::uint32_t a);
bool HasThirdValue(std::uint32_t a);
std::int32_t CountExtraValues(std::uint32_t a, bool o);
std::int32_t GetCurveParamIndex(std::uint32_t a);
std::int32_t GetOcclusionIndex(std::uint32_t a, bool o);
std::int32_t GetThirdValueIndex(std::uint32_t a, bool o);

enum E_TILE_LIGHT_BUFFER : std::uint32_t {
    kTileIndices = 0, kTilePositions, kTileAttributes, kTileExAttributes, kTileSpotAttributes, kTileSpotExAttributes,
    kTileBufferCount
};

class CTileLightListAccessory final : public CShaderAccessory {
public:
    ~CTileLightListAccessory() override;
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool OnBegin(CShader* shader) override;
    void OnEnd(CShader* shader) override;
    void Apply(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;

    S_ACCESSORY_CONSTANTS m_constants;
    // The six buffers' slots (-1: not bound), then the tile size.
    std::int32_t m_slots[kTileBufferCount] = {-1, -1, -1, -1, -1, -1};
    std::int32_t m_tileSize = 16;
    const S_TEXTURE_BINDING* m_tileTexture = nullptr;
    CResource* m_tileTextureOwner = nullptr;

private:
    void Bind(CShader* shader, bool on);
};

class CTileLightListAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CTileLightListAccessoryCreator() : CShaderAccessoryCreator("TileLightList") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 1; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CTileLightListAccessory); }
    // Refused without a required slot or tile size, a tile size <= 0 or a slot outside 0-127.
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

// Start-up does not call it.
void RegisterTileLightListCreator();
// Each takes a reference on the new buffer and drops the old one.
void SetTileLightBuffer(E_TILE_LIGHT_BUFFER which, CDX11Buffer* buffer);
inline void SetTileLightIndexBuffer(CDX11Buffer* b) { SetTileLightBuffer(kTileIndices, b); }
inline void SetTileLightPositionBuffer(CDX11Buffer* b) { SetTileLightBuffer(kTilePositions, b); }
inline void SetTileLightAttributeBuffer(CDX11Buffer* b) { SetTileLightBuffer(kTileAttributes, b); }
inline void SetTileLightExAttributeBuffer(CDX11Buffer* b) { SetTileLightBuffer(kTileExAttributes, b); }
inline void SetTileLightSpotAttributeBuffer(CDX11Buffer* b) { SetTileLightBuffer(kTileSpotAttributes, b); }
inline void SetTileLightSpotExAttributeBuffer(CDX11Buffer* b) { SetTileLightBuffer(kTileSpotExAttributes, b); }

} // namespace fzgl
