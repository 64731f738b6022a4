// What a mesh hands its shader before each draw: the material's texture-stage record
// and texture list, the skinning mode and bone count, the material colours and where
// each comes from. The inputs record and select; Apply uploads.
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"

#include <algorithm>
#include <cstring>

namespace fzgl {

// The shadow library sets it when it makes its first mapper.
IShadowMapperBodies* CShadowMapper::s_bodies = nullptr;

namespace {

// Stage slots stop at eight. The blend pairs of stages 1 to 7 then fill words 3 to 9 of the
// ten-word variant key exactly.
constexpr std::uint32_t kMaxStages = 8;

// Reads of the shader's copy of the material record, at the record's offsets.
struct MaterialView {
    // Borrowed pointer into a record: four 16-bit header words, of which the first three are read
    // here, then 12 bytes per entry from offset 8.
    const std::uint8_t* bytes;
    // Joins two bytes, low byte first, so an offset needs no alignment.
    std::uint16_t U16(std::uint32_t at) const { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }
    // The cap of 16 keeps entry loops within fixed arrays such as taken[16] in
    // BuildShadowMapStageTable, whatever count the record claims.
    std::uint32_t Count() const { return std::min<std::uint32_t>(U16(0), 16); }
    // Entries below this number are plain stages, used by position. Entries from here up to
    // Count() are matched to samplers by their codes.
    std::uint32_t Stages() const { return std::min<std::uint32_t>(U16(2), Count()); }
    // Signed, so a stored 0xFFFF reads as -1 and means that there is no sphere entry.
    std::int32_t Sphere() const { return static_cast<std::int16_t>(U16(4)); }
    // Fields: 0 texture index, 1 coordinate set, 2 code A, 3 code B (entry 0: kind), 4 colour
    // blend, 5 alpha blend.
    std::uint16_t Field(std::uint32_t entry, std::uint32_t field) const { return U16(8 + 12 * entry + 2 * field); }
    // An index at or past Count() is treated as no sphere, so callers can pass Sphere() to Field
    // once this holds.
    bool HasSphere() const { return Sphere() >= 0 && static_cast<std::uint32_t>(Sphere()) < Count(); }
};

// The blend table's rows; modes above 5 read row 0.
constexpr float kBlendRows[6][5] = {
    {0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, -1, 0}, {0, 0, 0, 0, 1}, {0, 1, 1, 0, 0},
};
// Takes modes straight from a material, so an out-of-range one must still give a row. Mode 9, for
// instance, behaves as mode 0.
const float* BlendRow(std::uint32_t mode) { return kBlendRows[mode <= 5 ? mode : 0]; }

// Indexed by shadow mode. Modes 0 to 12 use one map, 13 to 15 use two, three and four, and 16 to
// 18 repeat two, three and four.
constexpr std::uint32_t kShadowMapCounts[19] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 2, 3, 4};

// A missing list and an index past the end both give nullptr, which callers store as an empty
// slot. The count is checked as well as the array's capacity, so a bad count cannot lead past the
// array.
const S_TEXTURE_BINDING* ListTexture(const MaterialTextureList* list, std::uint32_t index) {
    if (!list || index >= list->m_count || index >= MaterialTextureList::kCapacity) return nullptr;
    return list->m_textures[index];
}

// Decides whether a new material can keep the current variant. The texture index is left out on
// purpose: swapping textures alone should not start a new selection.
bool SameSelectFields(const MaterialView& a, const MaterialView& b) {
    if (a.U16(0) != b.U16(0) || a.U16(2) != b.U16(2) || a.Sphere() != b.Sphere()) return false;
    // Read even when the record has no entries, since the loop below starts only with a nonzero
    // count.
    if (a.Field(0, 3) != b.Field(0, 3)) return false;
    for (std::uint32_t i = 0; i < a.Count(); ++i) {
        for (std::uint32_t f : {1u, 3u, 4u, 5u}) {
            if (a.Field(i, f) != b.Field(i, f)) return false;
        }
    }
    return true;
}

// The write goes through the cached setter into the global constant set, with x as the first of
// four consecutive floats.
void SetGlobalVector(CShaderStateManager* state, std::uint32_t index, const Vector4& v) {
    SetConstantVectorCached(state->Set(kSetGlobal), index, &v.x);
}

// Turns the kind of entry 0 into a vector: kind 0 gives {1, 0, 1, 0}, kind 2 gives {0, 0, 1, 1},
// kind 4 the scaled row, and other kinds {1, 1, 0, 0}.
Vector4 SAMapVector(std::uint32_t kind, std::uint32_t pixelType) {
    Vector4 v{1, 0, 1, 0};
    if (kind == 4) v = {-128.0f / 127.0f, 255.0f / 128.0f, 0.0f, 255.0f / 127.0f};
    else if (kind == 2) v = {0, 0, 1, 1};
    else if (kind != 0) v = {1, 1, 0, 0};
    // Pixel types below 0x10010 get half of each component, so kind 2 becomes {0, 0, 0.5, 0.5}.
    if (pixelType < 0x10010) v = {v.x * 0.5f, v.y * 0.5f, v.z * 0.5f, v.w * 0.5f};
    return v;
}

} // namespace

// Modes outside the table count as one map, so the result is between 1 and 4.
std::uint32_t CShader::ShadowMapCount(std::uint32_t mode) { return mode < 19 ? kShadowMapCounts[mode] : 1; }

// ---- sampler block ------------------------------------------------------------------

void CShader::ResetSamplerBlock(S_SAMPLER_BLOCK* block) {
    // Texture slot 16 and sampler slot 8 mean "no slot". ShaderSetSamplerEntry stores the same
    // values for negative slots, and readers test against these limits.
    for (auto& bank : block->banks) {
        for (S_SAMPLER_BLOCK_ENTRY& e : bank) e = {16, 8, 0, nullptr};
    }
    block->samplerCount = 0;
    // While this is set, MapMaterialSamplers leaves without touching textures. The first entry
    // that gets stored clears it.
    block->empty = 1;
}

namespace {
void ShaderSetSamplerEntry(S_SAMPLER_BLOCK* block, std::uint32_t bank, std::uint32_t code, std::int32_t textureSlot,
                           std::int32_t samplerSlot, const char* name) {
    // Codes are not used as indices directly. SamplerPlace turns one into a position within the
    // bank, and the readers of the block must use the same mapping.
    const std::uint32_t place = SamplerPlace(code);
    // Codes past the bank set nothing.
    if (place >= kSamplerBankEntries) return;
    S_SAMPLER_BLOCK_ENTRY& e = block->banks[bank][place];
    e.textureSlot = textureSlot < 0 ? 16 : static_cast<std::uint32_t>(textureSlot);
    e.samplerSlot = samplerSlot < 0 ? 8 : static_cast<std::uint32_t>(samplerSlot);
    e.name = name;
    // Keeps the highest sampler slot plus one: slots 0 and 3 give 4. An entry without a sampler
    // slot counts as 8 + 1 = 9, which UploadTextureStageValues caps at eight.
    block->samplerCount = static_cast<std::uint16_t>(std::max<std::uint32_t>(block->samplerCount, e.samplerSlot + 1));
    block->empty = 0;
}
} // namespace

// Bank 0 answers to a material entry's code A, field 2.
void CShader::SetSamplerEntryA(S_SAMPLER_BLOCK* block, std::uint32_t code, std::int32_t textureSlot,
                               std::int32_t samplerSlot, const char* name) {
    ShaderSetSamplerEntry(block, 0, code, textureSlot, samplerSlot, name);
}

// Bank 1 answers to a material entry's code B, field 3.
void CShader::SetSamplerEntryB(S_SAMPLER_BLOCK* block, std::uint32_t code, std::int32_t textureSlot,
                               std::int32_t samplerSlot, const char* name) {
    ShaderSetSamplerEntry(block, 1, code, textureSlot, samplerSlot, name);
}

// Adds the current pass's sampler records to the block. It does not clear the block first, so
// entries of an earlier pass stay unless ResetSamplerBlock runs before it.
void CShader::SetupSamplers(S_SAMPLER_BLOCK* block) {
    if (!m_shaderFile || m_passSamplerTable < 0) return;
    const std::uint32_t table = static_cast<std::uint32_t>(m_passSamplerTable);
    const std::uint32_t n = m_shaderFile->GetSamplerCount(table);
    for (std::uint32_t i = 0; i < n; ++i) {
        const S_SHADER_SAMPLER_RECORD r = m_shaderFile->GetSampler(table, i);
        if (r.code) SetSamplerEntryA(block, r.code, r.textureSlot, r.samplerSlot, r.name);
        // A record whose two codes are equal is entered in bank 0 alone, and a zero code enters
        // nothing.
        if (r.secondCode && r.secondCode != r.code) SetSamplerEntryB(block, r.secondCode, r.textureSlot, r.samplerSlot, r.name);
    }
}

// Lays out texture slots in a fixed order: stages, sphere map, shadow maps, jitter. With three
// stages, a sphere, shadow mode 14 and jitter, the slots are 0-2, 3, 4-6 and 7, making a total of
// 8. BuildTextureStageTable and CopyShadowTextures fill the slots by the same order.
void CShader::BuildShaderSamplerNames() {
    static const char* const kStageNames[kMaxStages] = {"sStage0", "sStage1", "sStage2", "sStage3",
                                                        "sStage4", "sStage5", "sStage6", "sStage7"};
    static const char* const kShadowNames[4] = {"sShadow", "sShadow2", "sShadow3", "sShadow4"};
    for (const char*& name : m_samplerNames) name = nullptr;
    const std::uint32_t k = m_textureStageVariant[0];
    const std::uint32_t stages = std::min<std::uint32_t>(m_textureStageVariant[1], kMaxStages);
    for (std::uint32_t i = 0; i < stages; ++i) m_samplerNames[i] = kStageNames[i];
    const bool sphere = (k & 0x20u) != 0;
    if (sphere) m_samplerNames[stages] = "sSpMap";
    std::int32_t index = -1, count = 0, total = 0;
    if (m_technique[8] != 0) {
        count = static_cast<std::int32_t>(ShadowMapCount(m_technique[9]));
        index = static_cast<std::int32_t>(stages + (sphere ? 1 : 0));
        // The bound of 16 protects the name array, while count itself keeps the full number of
        // maps.
        for (std::int32_t i = 0; i < count && index + i < 16; ++i) m_samplerNames[index + i] = kShadowNames[i];
        const bool jitter = (m_technique[8] & 4u) != 0;
        if (jitter && index + count < 16) m_samplerNames[index + count] = "sJitter";
        total = index + count + (jitter ? 1 : 0);
        // If the shadow slots moved, the textures must be copied to their new places. The
        // comparison needs the previous counts, so those are overwritten only at the end.
        if (index != m_samplerCounts[1] || count != m_samplerCounts[2] || total != m_samplerCounts[3]) {
            m_flags |= kShaderFlagShadowTextures;
        }
    } else {
        total = static_cast<std::int32_t>(stages + (sphere ? 1 : 0));
        m_flags &= ~kShaderFlagShadowTextures;
    }
    // Counts values in the stage-scale array, not textures. The sphere adds one only when both
    // 0x20 and 0x80 are set, as in the return value of BuildTextureStageTable.
    m_samplerCounts[0] = static_cast<std::int32_t>(stages + ((k & 0xA0u) == 0xA0u ? 1 : 0));
    if (m_shaderFile && m_passSamplerTable >= 0) {
        const std::uint32_t table = static_cast<std::uint32_t>(m_passSamplerTable);
        total += m_shaderFile->GetSamplerExtraSlots(table);
        // Runs last, so a name from the file replaces a built-in one on the same slot.
        for (std::uint32_t i = 0; i < m_shaderFile->GetSamplerCount(table); ++i) {
            const S_SHADER_SAMPLER_RECORD r = m_shaderFile->GetSampler(table, i);
            // Only slots 0-15 are named: a field with bit 6 would name 64 minus it.
            if (r.textureSlot >= 0 && r.textureSlot < 16) m_samplerNames[r.textureSlot] = r.name;
        }
    }
    // Stays -1 when the technique takes no shadows, and CopyShadowTextures reads that as nothing
    // to place.
    m_samplerCounts[1] = index;
    m_samplerCounts[2] = count;
    m_samplerCounts[3] = total;
}

// ---- material ---------------------------------------------------------------------

bool CShader::SetMaterial(const MeshMaterialRecord* record, MaterialTextureList* textures, std::uint32_t indexOffset) {
    // Drops the previous material's choices, so a slot that nobody fills for this one does not
    // keep an old texture.
    for (const S_TEXTURE_BINDING*& t : m_pendingTextures) t = kNoPendingTexture;
    std::uint8_t incoming[kMaterialRecordBytes] = {};
    if (record) {
        std::memcpy(incoming, record, kMaterialRecordBytes);
    } else {
        // Makes Sphere() read -1. A null record therefore acts as a material with no entries and
        // no sphere.
        incoming[4] = incoming[5] = 0xFF;
    }
    // In the group of feature bits at 8, bit 1 marks a choice among variants. Without it there is
    // nothing to select, so the comparison is skipped.
    const bool several = (m_featureBits & (2u << 8)) != 0;
    // Must run before the copy below overwrites the old record. A flag already set stays set until
    // a selection clears it, so changes across several calls are not lost.
    if (several && !(m_flags & kShaderFlagMaterialChanged) &&
        !SameSelectFields(MaterialView{m_materialRecord}, MaterialView{incoming})) {
        m_flags |= kShaderFlagMaterialChanged;
    }
    std::memcpy(m_materialRecord, incoming, kMaterialRecordBytes);
    // The new list is referenced before the old one is released. If both are the same list, the
    // reverse order could free it while it is still needed.
    if (textures) textures->AddRef();
    if (m_materialTextures) m_materialTextures->Release();
    m_materialTextures = textures;
    const MaterialView view{m_materialRecord};
    for (std::uint32_t i = 0; i < view.Count(); ++i) {
        const std::uint32_t at = 8 + 12 * i;
        // The offset moves the entry's index within the shared list and is written to the shader's
        // own copy, not the caller's record. The sum wraps at 16 bits: 3 + 5 gives 8, and 65530 +
        // 10 gives 4.
        const std::uint16_t index = static_cast<std::uint16_t>(view.U16(at) + indexOffset);
        m_materialRecord[at] = static_cast<std::uint8_t>(index);
        m_materialRecord[at + 1] = static_cast<std::uint8_t>(index >> 8);
    }
    m_flags |= kShaderFlagBuildStages | kShaderFlagMapSamplers;
    if (m_technique[8] != 0) m_flags |= kShaderFlagShadowTextures;
    else m_flags &= ~kShaderFlagShadowTextures;
    // With the shadow-map flag set, selection is left to BuildShadowMapStageTable, which picks
    // stages by other rules.
    if ((m_featureBits & (1u << 8)) && !(m_flags & kShaderFlagShadowMap)) return SelectTextureStageVariantForMaterial();
    return true;
}

// Keeps the current texture-stage variant if it can draw the material and otherwise builds a key
// and selects another. It then writes the constants that the resulting variant reads, so the
// selection has to come first.
bool CShader::SelectTextureStageVariantForMaterial() {
    const MaterialView m{m_materialRecord};
    const std::uint32_t contextBit = m_context ? (m_context->m_textureStageBit & 1u) : 0u;
    // Bit 12 of the flags remembers the context bit of the last selection. A difference forces a
    // new check even for an unchanged material.
    if (contextBit != ((m_flags >> 12) & 1u)) m_flags |= kShaderFlagMaterialChanged;
    const std::uint32_t s = m.Stages(), n = m.Count();
    const std::int32_t sphere = m.HasSphere() ? m.Sphere() : -1;
    bool result = true;
    const bool several = (m_featureBits & (2u << 8)) != 0;
    if (several && (m_flags & kShaderFlagMaterialChanged)) {
        m_flags &= ~kShaderFlagMaterialChanged;
        // Typed entries and the sphere entry against record W.
        auto typedAndSphereFit = [&](const std::uint32_t* w) {
            const std::uint32_t k = w[0];
            // Variants with bit 8 or 0x200 take coordinate sets from the constants that
            // UploadTextureStageValues writes, so fixed set numbers need not match.
            const bool untested = (k & (8u | 0x200u)) != 0;
            if (!untested) {
                for (std::uint32_t i = s; i < n; ++i) {
                    for (std::uint32_t bank = 0; bank < 2; ++bank) {
                        const std::uint32_t place = SamplerPlace(m.Field(i, 2 + bank));
                        if (place >= kSamplerBankEntries) continue;
                        const std::uint32_t slot = m_samplerBlock.banks[bank][place].samplerSlot;
                        // The variant's sampler slot doubles as the coordinate set it expects. An
                        // entry with set 1 on a sampler in slot 3 does not fit. Slot 8 means none
                        // and is not compared.
                        if (slot < 8 && slot != m.Field(i, 1)) return false;
                    }
                }
            }
            // Without a sphere entry, the variant must either carry no sphere path (0x60) or have
            // bit 0x10, whose kSpMap constant is set to match below.
            if (sphere < 0) return (k & 0x10u) != 0 || !(k & 0x60u);
            // The sphere is also the first stage here, so one of the three sphere forms is enough,
            // but a separate sphere coordinate set (0x80) is acceptable only when sets come from
            // constants.
            if (sphere == 0 && s > 0) {
                if (!(k & (0x20u | 0x40u | 0x100u))) return false;
                return untested || !(k & 0x80u);
            }
            if (!(k & 0x20u)) return false;
            if (untested) return true;
            const std::uint32_t set = m.Field(static_cast<std::uint32_t>(sphere), 1);
            if (set == 0) return true;
            // A nonzero set fits a fixed variant only if it has its own sphere coordinates and the
            // bank 1 entry for code 2 sits at that set number.
            if ((k & 0x80u) && !(k & 0x140u)) {
                const std::uint32_t place = SamplerPlace(2);
                return set == m_samplerBlock.banks[1][place].samplerSlot;
            }
            return false;
        };
        // True when stage i uses coordinate set i, the arrangement that variants without set
        // constants assume.
        auto inOrder = [&] {
            for (std::uint32_t i = 0; i < s; ++i) {
                if (m.Field(i, 1) != i) return false;
            }
            return true;
        };
        const std::uint32_t* w = m_textureStageVariant;
        const std::uint32_t k = w[0];
        // Bit 1 lets a variant serve fewer stages than it was built for: one built for four
        // accepts two, while one without the bit needs exactly four.
        bool fits = s == w[1] || ((k & 1u) && s <= w[1]);
        if (fits && s > 0) {
            const std::uint32_t kind = m.Field(0, 3);
            // An alpha blend on entry 0 needs the upper half of word 2, except for kind 2.
            if (kind != 2 && m.Field(0, 5) && !(w[2] >> 16)) fits = false;
            if (!(k & 0x100u) && kind == 4) fits = false;
            // With bit 2 the blend modes come from constants, so they need not match. Otherwise
            // each pair is compared as alpha << 16 | colour: colour 1 with alpha 4 is 0x40001.
            if (!(k & 2u)) {
                for (std::uint32_t i = 1; i < s && i < kMaxStages; ++i) {
                    const std::uint32_t pair = (m.Field(i, 4) & 0xFFFFu) | (std::uint32_t{m.Field(i, 5)} << 16);
                    if (pair != w[3 + i - 1]) fits = false;
                }
            }
        }
        const bool ordered = inOrder();
        if (!(k & (8u | 0x200u)) && !ordered) fits = false;
        if (fits && !typedAndSphereFit(w)) fits = false;
        if (!fits || contextBit != ((k >> 11) & 1u)) {
            std::uint32_t key[10] = {};
            // Entry 0 as sphere asks for 0x100 with kind 4 and 0x40 otherwise. A separate sphere
            // asks for 0x20, plus 0x80 when its coordinate set is not zero.
            if (sphere == 0 && s > 0) key[0] = m.Field(0, 3) == 4 ? 256 : 64;
            else if (sphere >= 0) key[0] = m.Field(static_cast<std::uint32_t>(sphere), 1) ? 160 : 32;
            if (!ordered) key[0] |= 8;
            if (contextBit) key[0] |= 0x800;
            key[1] = s;
            if (s > 0 && m.Field(0, 3) != 2 && m.Field(0, 5)) key[2] = 0x10000u;
            for (std::uint32_t i = 1; i < s && i < kMaxStages; ++i) {
                key[3 + i - 1] = (m.Field(i, 4) & 0xFFFFu) | (std::uint32_t{m.Field(i, 5)} << 16);
            }
            result = SelectTextureStageVariantByKey(key);
            const std::uint32_t chosen = m_textureStageVariant[0];
            // The selected variant may still expect other coordinate sets. The second request adds
            // bit 8, asking for one that takes them from constants.
            if (!(chosen & (8u | 0x200u)) && !typedAndSphereFit(m_textureStageVariant)) {
                key[0] |= 8;
                result = SelectTextureStageVariantByKey(key);
            }
        }
        // Stored only after a check was made, so the next call compares against the bit this
        // variant was chosen for.
        m_flags = (m_flags & ~kShaderFlagContextBit) | (contextBit << 12);
    }
    CShaderStateManager* state = m_stateManager;
    // Zero without a texture list, even if the record names stages.
    SetShaderParamFloat(state->Set(kSetGlobal), kNStageNum, m_materialTextures ? static_cast<float>(s) : 0.0f);
    const std::uint32_t k = m_textureStageVariant[0];
    if (k & 2u) {
        // Rows of the last pairs written, per stage from 1 on.
        Vector4* blend = state->m_data->texBlend;
        bool changed = false;
        for (std::uint32_t i = 1; i < s && i < kMaxStages; ++i) {
            const float* a = BlendRow(m.Field(i, 4));
            const float* b = BlendRow(m.Field(i, 5));
            // Three registers per stage interleave colour row a and alpha row b. Colour mode 2
            // with alpha mode 0 gives {1,0,0,0}, {1,1,0,0} and {0,0,0,0}.
            const Vector4 rows[3] = {{a[0], b[0], b[1], a[1]}, {a[2], b[2], b[3], a[3]}, {a[4], a[4], a[4], b[4]}};
            // Unchanged rows are not marked dirty, which spares an upload when successive
            // materials blend alike.
            if (std::memcmp(&blend[3 * (i - 1)], rows, sizeof rows) != 0) {
                std::memcpy(&blend[3 * (i - 1)], rows, sizeof rows);
                changed = true;
            }
        }
        if (changed) {
            CShaderConstantSet* global = state->Set(kSetGlobal);
            global->MarkDirty(kTexBlend);
            // A change implies at least two stages, so s - 1 cannot wrap. With three stages the
            // range covers registers 0 to 5.
            global->WidenDirty(kTexBlend, 0, 3 * (s - 1));
        }
    }
    if (k & 0x10u) {
        Vector4 v{1, 0, 1, 0};
        // Without a sphere entry the first two components are zero. When entry 0 is itself the
        // sphere of a 0x140 variant, the vector is {0, 1, 0, 1}.
        if (sphere < 0) v = {0, 0, 1, 1};
        else if (sphere == 0 && s > 0 && (k & 0x140u)) v = {0, 1, 0, 1};
        SetGlobalVector(state, kSpMap, v);
    }
    if ((k & 2u) || (k & 0x100u)) {
        // Without a shader file the assumed type lies above 0x10010, so SAMapVector does not
        // halve.
        const std::uint32_t pixelType = m_shaderFile ? m_shaderFile->U32(shader_file::kPixelType) : 0x10041;
        SetGlobalVector(state, kSAMap, SAMapVector(n ? m.Field(0, 3) : 0, pixelType));
    }
    return result;
}

// Fills pending textures and stage scales for the selected variant. It reads the variant's stage
// count, so it belongs after the selection.
std::uint32_t CShader::BuildTextureStageTable() {
    const MaterialView m{m_materialRecord};
    const std::uint32_t s = m.Stages();
    const std::uint32_t k = m_textureStageVariant[0];
    const std::uint32_t stages = std::min<std::uint32_t>(m_textureStageVariant[1], kMaxStages);
    const MaterialTextureList* list = m_materialTextures;
    std::uint32_t i = 0;
    if (list) {
        for (; i < std::min(s, stages); ++i) {
            m_textureStageScale[i] = static_cast<float>(m.Field(i, 1));
            m_pendingTextures[i] = ListTexture(list, m.Field(i, 0));
        }
    }
    // Stages the material lacks get an empty texture and their own number as coordinate set. With
    // no list this covers every stage.
    for (; i < stages; ++i) {
        m_pendingTextures[i] = nullptr;
        m_textureStageScale[i] = static_cast<float>(i);
    }
    if ((k & 0x20u) && stages < 16) {
        const std::int32_t sphere = m.HasSphere() ? m.Sphere() : -1;
        // No texture is set for the sphere slot when entry 0 is the sphere and the variant has
        // 0x40 or 0x100, since stage 0 already holds it.
        const bool skip = !list || sphere < 0 || (sphere == 0 && s > 0 && (k & 0x140u));
        m_pendingTextures[stages] = skip ? nullptr : ListTexture(list, m.Field(static_cast<std::uint32_t>(sphere), 0));
        if (k & 0x80u) m_textureStageScale[stages] = sphere >= 0 ? static_cast<float>(m.Field(static_cast<std::uint32_t>(sphere), 1)) : 0.0f;
    }
    return stages + ((k & 0xA0u) == 0xA0u ? 1 : 0);
}

// Counterpart of BuildTextureStageTable for the shadow-map flag. It takes only entries that
// qualify, packs them into stages from 0 up and does its own variant selection.
std::uint32_t CShader::BuildShadowMapStageTable() {
    const MaterialView m{m_materialRecord};
    CShaderStateManager* state = m_stateManager;
    CShaderConstantSet* global = state->Set(kSetGlobal);
    const std::uint32_t n = m.Count();
    const std::uint32_t stages = std::min<std::uint32_t>(m_textureStageVariant[1], kMaxStages);
    const std::uint32_t k = m_textureStageVariant[0];
    // Leaves the variant and pending textures as they are.
    if (n == 0) {
        SetShaderParamFloat(global, kNStageNum, 0.0f);
        return 0;
    }
    const MaterialTextureList* list = m_materialTextures;
    if (!list) {
        for (std::uint32_t i = 0; i < stages; ++i) {
            m_textureStageScale[i] = 0.0f;
            m_pendingTextures[i] = nullptr;
        }
        return stages;
    }
    std::uint32_t taken[16];
    std::uint32_t count = 0;
    const std::uint32_t code0 = m.Field(0, 3);
    const std::uint32_t pixelType = m_shaderFile ? m_shaderFile->U32(shader_file::kPixelType) : 0x10041;
    // Entry 0 qualifies with kind 1 or 4, and kSAMap is then set from that kind.
    if (code0 == 1 || code0 == 4) {
        taken[count++] = 0;
        SetGlobalVector(state, kSAMap, SAMapVector(code0 == 1 ? 1 : 4, pixelType));
    }
    for (std::uint32_t i = 1; i < n; ++i) {
        // Later entries count only with code B 1 and alpha blend 4. If entries 0, 2 and 3 qualify,
        // they become stages 0, 1 and 2. At most 16 can be taken, the size of the array.
        if (m.Field(i, 3) == 1 && m.Field(i, 5) == 4) taken[count++] = i;
    }
    bool ordered = true;
    for (std::uint32_t j = 1; j < count; ++j) ordered &= m.Field(taken[j], 1) == j;
    for (std::uint32_t j = 0; j < count && j < 16; ++j) {
        m_textureStageScale[j] = static_cast<float>(m.Field(taken[j], 1));
        m_pendingTextures[j] = ListTexture(list, m.Field(taken[j], 0));
    }
    SetShaderParamFloat(global, kNStageNum, static_cast<float>(count));
    if ((m_featureBits & (2u << 8)) && (m_flags & kShaderFlagMaterialChanged)) {
        m_flags &= ~kShaderFlagMaterialChanged;
        // Same fit rules as the normal selection: the stage count, bit 1 for spare stages, 0x100
        // for kind 4, and set constants when the order differs.
        const bool fits = (count == stages || ((k & 1u) && stages > count)) && (code0 != 4 || (k & 0x100u)) &&
                          (ordered || (k & (8u | 0x200u)));
        if (!fits) {
            std::uint32_t key[10] = {};
            key[0] = (code0 == 4 ? 256u : 0u) | (ordered ? 0u : 8u);
            key[1] = count;
            // Colour and alpha blend are both 4 in this key, packed as 4 << 16 | 4.
            for (std::uint32_t j = 1; j < count && j < kMaxStages; ++j) key[3 + j - 1] = 0x40004u;
            SelectTextureStageVariantByKey(key);
        }
    }
    // Read again because the selection above may have replaced the variant. Stages beyond the
    // packed entries are emptied so that they keep no earlier texture.
    const std::uint32_t recordStages = std::min<std::uint32_t>(m_textureStageVariant[1], kMaxStages);
    for (std::uint32_t j = count; j < recordStages; ++j) {
        m_pendingTextures[j] = nullptr;
        m_textureStageScale[j] = 0.0f;
    }
    return std::max(count, recordStages);
}

// Gives coded material entries to the sampler slots that the pass declared. It writes the same
// arrays as the stage tables, so on a shared slot the later writer wins.
void CShader::MapMaterialSamplers() {
    if (m_samplerBlock.empty) {
        m_flags &= ~kShaderFlagMapSamplers;
        return;
    }
    const MaterialView m{m_materialRecord};
    for (std::uint32_t i = m.Stages(); i < m.Count(); ++i) {
        const S_TEXTURE_BINDING* texture = ListTexture(m_materialTextures, m.Field(i, 0));
        for (std::uint32_t bank = 0; bank < 2; ++bank) {
            const std::uint32_t place = SamplerPlace(m.Field(i, 2 + bank));
            if (place >= kSamplerBankEntries) continue; // no slot
            S_SAMPLER_BLOCK_ENTRY& e = m_samplerBlock.banks[bank][place];
            // Remembered so that MaterialEntryHasCode can find the entry again without a search.
            e.materialEntry = i;
            if (e.textureSlot < kShaderTextureSlots) {
                m_pendingTextures[e.textureSlot] = texture;
                m_samplerNames[e.textureSlot] = e.name;
            }
            if (e.samplerSlot < 16) m_textureStageScale[e.samplerSlot] = static_cast<float>(m.Field(i, 1));
        }
    }
    if (m_samplerBlock.samplerCount) m_flags |= kShaderFlagUploadStages;
    m_flags &= ~kShaderFlagMapSamplers;
}

// The remembered index may come from an earlier material or the reset value, so the present
// record's code is compared before the answer is yes.
bool CShader::MaterialEntryHasCode(std::uint32_t code) const {
    const std::uint32_t place = SamplerPlace(code);
    if (place >= kSamplerBankEntries) return false;
    const MaterialView m{m_materialRecord};
    const std::uint32_t entry = m_samplerBlock.banks[0][place].materialEntry;
    return entry < m.Count() && m.Field(entry, 2) == code;
}

void CShader::UploadTextureStageValues() {
    m_flags &= ~kShaderFlagUploadStages;
    const std::uint32_t k = m_textureStageVariant[0];
    // Other variants have fixed coordinate sets and read none of these values.
    if (!(k & (8u | 0x200u))) return;
    const std::uint32_t count = std::min<std::uint32_t>(
        std::max<std::uint32_t>(std::min<std::uint32_t>(m_samplerBlock.samplerCount, 8), m_textureStageCount), 8);
    Vector4* texIdx = m_stateManager->m_data->texIdx;
    float* values = &texIdx[0].x;
    // Compares only the values in use, yet the copy below takes all eight floats: 32 bytes, or two
    // registers, which is the dirty range set afterwards.
    if (std::memcmp(values, m_textureStageScale, 4u * count) == 0) return;
    std::memcpy(values, m_textureStageScale, 32);
    CShaderConstantSet* global = m_stateManager->Set(kSetGlobal);
    global->MarkDirty(kTexIdx);
    global->WidenDirty(kTexIdx, 0, 2);
}

// Relies on the slot index from BuildShaderSamplerNames. The flag is cleared even when there is no
// mapper, so the copy is not retried until something sets it again.
void CShader::CopyShadowTextures() {
    m_flags &= ~kShaderFlagShadowTextures;
    S_SCENE_VIEW_BLOCK* scene = m_stateManager->GetSceneContext();
    CShadowMapper* mapper = scene ? scene->m_shadowMapper : nullptr;
    if (!mapper || m_samplerCounts[1] < 0) return;
    std::uint32_t slot = static_cast<std::uint32_t>(m_samplerCounts[1]);
    const std::uint32_t maps = std::min<std::uint32_t>(ShadowMapCount(m_technique[9]), CShadowMapper::kMaxMaps);
    for (std::uint32_t i = 0; i < maps && slot < kShaderTextureSlots; ++i) m_pendingTextures[slot++] = mapper->m_maps[i];
    if ((m_technique[8] & 4u) && slot < kShaderTextureSlots) m_pendingTextures[slot] = mapper->m_jitter;
}

// Returns the first shadow map and optionally the second, after the mapper has applied its
// receiver state to this shader. Without a scene or mapper both are null and nothing is applied.
const S_TEXTURE_BINDING* CShader::ReceiveSceneShadow(const S_TEXTURE_BINDING** second) {
    S_SCENE_VIEW_BLOCK* scene = m_stateManager ? m_stateManager->GetSceneContext() : nullptr;
    CShadowMapper* mapper = scene ? scene->m_shadowMapper : nullptr;
    if (second) *second = mapper ? mapper->m_maps[1] : nullptr;
    if (!mapper) return nullptr;
    mapper->ApplyToReceiver(this);
    return mapper->m_maps[0];
}

// ---- skinning and colours -------------------------------------------------------------

bool CShader::SetSkinningMatrixCount(std::uint32_t a, std::uint32_t b, std::uint32_t f, std::uint32_t c) {
    // A shader without a skinning group has nothing to select or upload, which counts as success.
    if (!(m_featureBits & (1u << 4))) return true;
    bool result = true;
    const std::uint32_t* w = m_skinningVariant;
    if (m_featureBits & (2u << 4)) {
        // Bit 4 waives the match on having bones at all, and bit 1 the match on mode. The variant
        // must hold at least b bones, with b below 2 let through, while bits 0xC0 and the
        // instancing bit must agree exactly.
        const bool fits = ((w[0] & 4u) || ((w[2] == 0) == (b == 0))) && (w[2] >= b || b < 2) && w[3] >= c &&
                          (w[3] == 0 || c != 0) && ((w[0] & 1u) || a == w[1]) && ((f & 0x20u) || !(w[0] & 0x20u)) &&
                          (w[0] & 0xC0u) == (f & 0xC0u) && (w[0] & kSkinningInstanced) == (f & kSkinningInstanced);
        if (!fits) {
            const std::uint32_t key[4] = {f & (0xE0u | kSkinningInstanced), a, b, c};
            if (!SelectSkinningVariantByKey(key)) {
                // When no variant matches, the draw goes on with the bones the current one can
                // hold, and the false result tells the caller.
                b = std::min(b, m_skinningVariant[2]);
                result = false;
            }
        }
    } else {
        b = std::min(b, w[2]);
    }
    m_stateManager->SetSkinningMode(a);
    // Three registers a bone; twice the bones with a history.
    const std::uint32_t bones = b ? b : a + 1;
    // With no bone count the mode decides: a = 3 gives four bones and 12 registers. Twenty bones
    // with the 0x80 history bit give 120, before the palette cap.
    std::uint32_t registers = 3 * bones * ((f & 0x80u) ? 2 : 1);
    registers = std::min(registers, kPaletteRegisters);
    CShaderConstantSet* transform = m_stateManager->Set(kSetTransform);
    S_SHADER_CONSTANT_SLOT& slot = *transform->Slot(kL2W);
    const std::uint32_t end = std::min<std::uint32_t>(slot.dirtyFirst + slot.dirtyCount, registers);
    // Trims the pending upload to registers the shader reads. Dirty registers 6 to 35 with 24 in
    // use shrink to 6 to 23. If nothing remains, the range and its mask bit are cleared together.
    if (registers <= slot.dirtyFirst || end <= slot.dirtyFirst) {
        slot.dirtyFirst = 0;
        slot.dirtyCount = 0;
        transform->m_dirtyMask &= ~(std::uint64_t{1} << kL2W);
    } else {
        slot.dirtyCount = static_cast<std::uint16_t>(end - slot.dirtyFirst);
    }
    SetShaderParamInt(m_stateManager->Set(kSetGlobal), kBMatIdx, b ? 1 : 0);
    return result;
}

// Selects a variant for the colour-source word if the current one cannot serve it. The colours are
// applied even when that selection fails.
bool CShader::SetMaterialColors(std::uint32_t word, const Vector4 colors[4]) {
    bool result = true;
    if ((m_featureBits & (1u << 6)) && word != m_colorSourceVariant[1] && (m_featureBits & (2u << 6))) {
        const std::uint32_t current = m_colorSourceVariant[1], tolerance = m_colorSourceVariant[0];
        // A subset of the record's word, the rest only vertex bits the record tolerates.
        std::uint32_t rest = current & ~word;
        // One vertex bit per colour, bit 1 of each nibble. If the record has 0x22 and the request
        // is 0x2, then 0x20 remains, and tolerance bit 1 removes it, so the variant fits.
        static constexpr std::uint32_t kVertexBits[4] = {0x2, 0x20, 0x200, 0x2000};
        for (std::uint32_t i = 0; i < 4; ++i) {
            if (tolerance >> i & 1u) rest &= ~kVertexBits[i];
        }
        const bool fits = (word & ~current) == 0 && rest == 0;
        if (!fits) {
            const std::uint32_t key[2] = {0, word};
            result = SelectColorSourceVariantByKey(key);
        }
    }
    m_stateManager->ApplyColorSources(word, colors);
    return result;
}

} // namespace fzgl
