/*
 * Binds a process-wide set of light buffers to the slots a record names, and tells the shader how
 * many tiles span the viewport. Construct reads the slots and uses the curve rule to decide
 * whether the extra-attribute slots are required. OnBegin binds the buffers and writes the tile
 * count, Apply supplies the tile texture, and OnEnd binds null to the same slots.
 * SetTileLightBuffer swaps a shared buffer, which an accessory picks up at its next OnBegin.
 */
#include "engine/shader/TileLightListAccessory.h"

#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kTileNames[1] = {{"nTileNumX", 2, kShaderInt, 0, 0}};
constexpr std::uint32_t kTileTextureResource = 32;
constexpr std::int32_t kViewSlots = 128;

// Process-wide: outlive every shader.
CDX11Buffer* g_tileBuffers[kTileBufferCount] = {};

// An absent optional key gives -1 and success, but a key that is present must be 0 to 127,
// optional or not. Values of 2^31 and up turn negative in the cast and fail the same test.
bool ReadSlot(const std::uint8_t* record, const char* name, bool required, std::int32_t* slot) {
    std::uint32_t value = 0;
    if (!AccessoryKey(record, name, &value)) {
        *slot = -1;
        return !required;
    }
    *slot = static_cast<std::int32_t>(value);
    return *slot >= 0 && *slot < kViewSlots;
}

} // namespace

// Curve 0 and low bytes from 0x80 up are custom; 1 and 3 are not, though 3 still carries a third
// value.
bool IsCustomCurve(std::uint32_t a) { return a == 0 || (a & 0xFFu) >= 0x80u; }
bool HasThirdValue(std::uint32_t a) { return a == 3 || (IsCustomCurve(a) && (a & 8u)); }
std::int32_t CountExtraValues(std::uint32_t a, bool o) {
    return (IsCustomCurve(a) ? 1 : 0) + (o ? 1 : 0) + (HasThirdValue(a) ? 1 : 0);
}
// Extra values are packed without gaps in the order curve, occlusion, third. Curve 0x88 with
// occlusion gives indices 0, 1 and 2; curve 3 with occlusion has no curve value, so occlusion
// moves to 0 and the third value to 1.
std::int32_t GetCurveParamIndex(std::uint32_t a) { return IsCustomCurve(a) ? 0 : -1; }
std::int32_t GetOcclusionIndex(std::uint32_t a, bool o) { return !o ? -1 : IsCustomCurve(a) ? 1 : 0; }
std::int32_t GetThirdValueIndex(std::uint32_t a, bool o) {
    if (!HasThirdValue(a)) return -1;
    return IsCustomCurve(a) ? (o ? 2 : 1) : (o ? 1 : 0);
}

CTileLightListAccessory::~CTileLightListAccessory() { ReplaceOwner(&m_tileTextureOwner, nullptr); }

const CShaderConstantTable* CTileLightListAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kTileNames, 1);
}

void CTileLightListAccessory::Bind(CShader* shader, bool on) {
    CDX11SynergisticGraphicsContext* context = shader->m_context;
    if (!context) return;
    for (std::uint32_t b = 0; b < kTileBufferCount; ++b) {
        // The first three are always bound; the rest only with a slot.
        if (b >= kTileExAttributes && m_slots[b] < 0) continue;
        std::uint32_t* p = context->Reserve(3);
        if (!p) return;
        // Each command takes three words: a header with the slot shifted up by 8 bits, then the
        // buffer pointer from the second word on.
        p[0] = GfxWord(kGfxSetBufferResource, (static_cast<std::uint32_t>(m_slots[b]) << 8) | kGfxPixelStage);
        GfxPutPointer(p + 1, on ? g_tileBuffers[b] : static_cast<CDX11Buffer*>(nullptr));
        context->Commit(p + 3);
    }
}

bool CTileLightListAccessory::OnBegin(CShader* shader) {
    Bind(shader, true);
    if (shader->m_context && shader->m_constantSet) {
        S_VIEWPORT viewport{};
        shader->m_context->GetViewport(&viewport);
        // Rounds up so that a partial tile counts: width 1921 with tile size 16 gives 1936 / 16 =
        // 121, while 1920 gives 120. Construct refuses tile sizes of 0 or less, which would break
        // this division.
        const std::int64_t tiles = (std::int64_t{viewport.width} - 1 + m_tileSize) / m_tileSize;
        SetShaderParamInt(shader->m_constantSet, m_constants.First(), static_cast<std::int32_t>(tiles));
    }
    return true;
}

void CTileLightListAccessory::OnEnd(CShader* shader) { Bind(shader, false); }

void CTileLightListAccessory::Apply(CShader* shader) {
    const std::uint32_t slot = PendingSlotOfResource(shader, kTileTextureResource);
    if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = m_tileTexture;
}

std::uint32_t CTileLightListAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                                                   CShader*) {
    if (id != kTileTextureResource) return 0;
    m_tileTexture = texture;
    ReplaceOwner(&m_tileTextureOwner, owner);
    return 0;
}

CShaderAccessory* CTileLightListAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::int32_t slots[kTileBufferCount];
    // Curve 1 as the default means a record without curve or occlusion keys has no extra values
    // and needs no extra slots.
    std::uint32_t tileSize = 0, curve = 1, occlusion = 0, spotCurve = 1, spotOcclusion = 0;
    AccessoryKey(record, "AttCurv", &curve);
    AccessoryKey(record, "OccRate", &occlusion);
    AccessoryKey(record, "SptAttCurv", &spotCurve);
    AccessoryKey(record, "SptOccRate", &spotOcclusion);
    const bool lightExtras = CountExtraValues(curve, occlusion != 0) > 0;
    const bool spotExtras = CountExtraValues(spotCurve, spotOcclusion != 0) > 0;
    if (!memory || !ReadSlot(record, "IndicesSlot", true, &slots[kTileIndices]) ||
        !ReadSlot(record, "PositionsSlot", true, &slots[kTilePositions]) ||
        !ReadSlot(record, "AttributesSlot", true, &slots[kTileAttributes]) ||
        !ReadSlot(record, "SptAttributesSlot", false, &slots[kTileSpotAttributes]) ||
        !AccessoryKey(record, "TileSize", &tileSize) || static_cast<std::int32_t>(tileSize) <= 0) {
        return nullptr;
    }
    // The extra-attribute slots are read only when the curve rule needs them.
    slots[kTileExAttributes] = slots[kTileSpotExAttributes] = -1;
    if (lightExtras && !ReadSlot(record, "ExAttributesSlot", true, &slots[kTileExAttributes])) return nullptr;
    if (spotExtras && !ReadSlot(record, "SptExAttributesSlot", true, &slots[kTileSpotExAttributes])) return nullptr;
    // Nothing is constructed until every key has passed, so a refused record leaves no half-built
    // object in memory.
    auto* a = new (memory) CTileLightListAccessory();
    for (std::uint32_t b = 0; b < kTileBufferCount; ++b) a->m_slots[b] = slots[b];
    a->m_tileSize = static_cast<std::int32_t>(tileSize);
    return a;
}

void RegisterTileLightListCreator() { RegisterCreatorOnce<CTileLightListAccessoryCreator>(); }

void SetTileLightBuffer(E_TILE_LIGHT_BUFFER which, CDX11Buffer* buffer) {
    if (which >= kTileBufferCount) return;
    // Adding the new reference first keeps a buffer alive when it is set again over itself.
    if (buffer) AddRefLocked(buffer);
    if (g_tileBuffers[which]) ReleaseRefLocked(g_tileBuffers[which]);
    g_tileBuffers[which] = buffer;
}

} // namespace fzgl
