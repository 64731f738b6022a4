// The terrain's draw: the shared loop of the normal, overlay, shadow and cover passes,
// and the attaching of a shader, which turns the items' program keys into the shader's
// program indices (and back when it is detached).
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/environment/TerrainShader.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "platform/Assert.h"

namespace fzgl {

namespace {

constexpr std::uint32_t kTerrainStripKind = 4;
// The largest 16-bit value is kept as a marker, so SetShader accepts a program index only up to
// 65534.
constexpr std::uint16_t kTerrainUnknownKey = 65535;

// The new shader gains its reference before the old one is released, so setting the shader already
// held cannot drop its last reference on the way. Null empties the slot.
void HoldTerrainShader(CTerrainShaderBase*& slot, CTerrainShaderBase* next) {
    if (next) next->AddRef();
    if (slot) slot->Release();
    slot = next;
}

// The item range [begin, end) of a patch (relative to its first item) for the mode.
void TerrainItemRange(const S_TERRAIN_PATCH& p, std::uint32_t mode, std::uint32_t distanceClass, std::uint32_t* begin,
                      std::uint32_t* end) {
    *begin = *end = 0;
    // Only the normal mode looks at the distance class. A group the patch lacks, or a mode with no
    // case here, leaves begin equal to end, which DrawList takes as nothing to draw.
    switch (mode) {
    case kTerrainModeNormal: {
        const bool nearItems = (p.flags & kTerrainPatchNear) != 0, farItems = (p.flags & kTerrainPatchFar) != 0;
        // The class matters only when a patch has both near and far items. With overlayEnd 2,
        // nearEnd 4, morphEnd 5 and itemsEnd 7, classes 1, 2 and 3 give [2, 4), [4, 5) and [5, 7);
        // a patch with near items alone gives [2, 5) at any distance, and one with far items alone
        // gives [5, 7).
        if (nearItems && farItems) {
            if (distanceClass == 3) {
                *begin = p.morphEnd, *end = p.itemsEnd;
            } else if (distanceClass == 2) {
                *begin = p.nearEnd, *end = p.morphEnd;
            } else {
                *begin = p.overlayEnd, *end = p.nearEnd;
            }
        } else if (nearItems) {
            *begin = p.overlayEnd, *end = p.morphEnd;
        } else if (farItems) {
            *begin = p.morphEnd, *end = p.itemsEnd;
        }
        break;
    }
    case kTerrainModeOverlay:
        if (p.flags & kTerrainPatchOverlay) *begin = 1, *end = p.overlayEnd;
        break;
    // The base item alone stands for the whole patch here, whatever its flags; the other modes
    // start past it.
    case kTerrainModeShadow:
    case 4:
    case 5:
        *begin = 0, *end = 1;
        break;
    case kTerrainModeCover:
        *begin = 1, *end = p.itemsEnd;
        break;
    default:
        break;
    }
}

void RecordTerrainStrip(CDX11SynergisticGraphicsContext* context, std::uint32_t first, std::uint32_t count) {
    // When no room can be reserved the strip is dropped, but EndCommand still runs.
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDrawIndexed, kTerrainStripKind);
        p[1] = first;
        p[2] = count;
        context->Commit(p + 3);
    }
    context->EndCommand();
}

}  // namespace

// Only the reference changes here: unlike SetShader, this leaves the items' program fields as they
// are.
void CTerrain::SetShaderUnchecked(CTerrainShaderBase* shader) { HoldTerrainShader(m_shader, shader); }
void CTerrain::SetShadowShader(CTerrainShaderBase* shader) { HoldTerrainShader(m_shadowShader, shader); }

bool CBlendMapTerrain::SetShader(CTerrainShaderBase* shader) {
    if (m_shader) {
        // The items hold indices into the attached shader, so they must be turned back into keys
        // while that shader is still referenced. Every later return relies on finding keys in the
        // items.
        for (std::uint32_t i = 0; i < m_counts.itemCount; ++i)
            m_items[i].program = std::uint16_t(m_shader->GetProgramKey(m_items[i].program));
        HoldTerrainShader(m_shader, nullptr);
    }
    if (!shader) return true;
    const std::uint32_t kind = shader->GetTerrainShaderKind();
    // Kind 3 is refused for any file. Kind 2 is accepted only when the header's physically based
    // byte is set, and the remaining kinds only when it is clear.
    if (kind == 3 || (kind == 2) != m_header.IsPhysicallyBased()) return false;
    for (std::uint32_t i = 0; i < m_counts.itemCount; ++i) {
        // A stored key of 0 stands for the normal program.
        const std::uint32_t key = m_items[i].program ? m_items[i].program : kTerrainNormalProgramKey;
        const std::int32_t index = shader->FindProgram(key);
        if (index >= 0 && index < kTerrainUnknownKey) {
            m_items[i].program = std::uint16_t(index);
            continue;
        }
        // Items before i already hold indices and are turned back into keys; item i and those
        // after it were not touched yet. If item 5 fails, items 0 to 4 are restored.
        for (std::uint32_t j = 0; j < i; ++j) {
            const std::uint32_t at = m_items[j].program;
            m_items[j].program =
                at < shader->GetProgramCount() ? std::uint16_t(shader->GetProgramKey(at)) : kTerrainUnknownKey;
        }
        return false;
    }
    HoldTerrainShader(m_shader, shader);
    return true;
}

void CTerrain::Draw(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList& list,
                    CDX11Texture* passTextureA, CDX11Texture* passTextureB) {
    DrawList(context, list, m_shader, IsCoverKind() ? kTerrainModeCover : kTerrainModeNormal, passTextureA,
             passTextureB);
}

void CTerrain::DrawShadow(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList& list) {
    DrawList(context, list, m_shadowShader, kTerrainModeShadow, nullptr, nullptr);
}

void CTerrain::DrawOverlay(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList& list) {
    // A cover terrain returns before DrawList, so the draw call count keeps the value of the
    // previous draw.
    if (IsCoverKind()) return;
    DrawList(context, list, m_shader, kTerrainModeOverlay, nullptr, nullptr);
}

void CTerrain::DrawList(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList& list,
                        CTerrainShaderBase* shader, std::uint32_t mode, CDX11Texture* passA, CDX11Texture* passB) {
    // The count is cleared before the early return, so a draw that cannot start reports 0. Begin
    // is tested last because a successful Begin must be matched by the End below.
    m_lastDrawCalls = 0;
    if (list.m_count == 0 || !shader || !context || !shader->Begin()) return;
    CDX11TexContext* blendMaps = nullptr;
    CDX11TexContext* chunkTextures = nullptr;
    // The kind check is what makes the downcast valid; for a cover terrain both packs stay null.
    if (IsBlendMapKind()) {
        blendMaps = static_cast<CBlendMapTerrain*>(this)->m_blendMapPack;
        chunkTextures = static_cast<CBlendMapTerrain*>(this)->m_chunkTexturePack;
    }
    if (mode == kTerrainModeNormal) {
        shader->LendTextures(blendMaps, chunkTextures, passA, passB, m_chunkResourcePack);
    } else if (mode == kTerrainModeOverlay) {
        shader->LendTextures(blendMaps, nullptr, nullptr, nullptr, nullptr);
        shader->SetOverlayProjection(*this);
    } else if (mode == kTerrainModeCover) {
        shader->LendTextures(nullptr, nullptr, nullptr, nullptr, m_chunkResourcePack);
    }
    const std::uint32_t passes = shader->GetPassCount();
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        // A pass that fails to begin stops the remaining ones, yet the closing calls after the
        // loop still run.
        if (!shader->BeginPass(pass)) break;
        shader->SetupPass(mode);
        shader->SetupPassGeometry(*this);
        shader->LendLayers(m_layers, m_basePack);
        for (std::uint32_t i = 0; i < list.m_count; ++i) {
            const S_TERRAIN_PATCH& patch = *list.m_entries[i].patch;
            // A list is drawn by the terrain that chose it.
            OVT_ASSERT(&patch >= m_patches && &patch < m_patches + m_counts.patchCount);
            // Without morphing the class stays 1.
            std::uint32_t distanceClass = 1;
            if (UsesMorphing()) {
                Vector4 constants;
                distanceClass = list.GetMorphConstants(i, &constants);
                shader->SetMorph(constants, patch.level);
            }
            std::uint32_t begin, end;
            TerrainItemRange(patch, mode, distanceClass, &begin, &end);
            // Skipping an empty range here avoids binding streams and chunk constants for a patch
            // that draws nothing.
            if (begin >= end) continue;
            const S_TERRAIN_CHUNK* chunk = patch.chunk >= 0 ? &m_chunks[patch.chunk] : nullptr;
            shader->SetChunkConstants(*this, chunk, list.m_world);
            context->SetVertexDeclaration(m_declaration);
            // The vertex buffer is shared by all patches, so each patch binds it again at its own
            // offset.
            context->SetVertexStream(0, m_vertices, m_vertexStride, patch.vertexOffset);
            context->SetIndexStream(m_indices);
            for (std::uint32_t k = begin; k < end; ++k) {
                const S_TERRAIN_ITEM& item = m_items[patch.first + k];
                // True for the first item drawn of each patch and false for those that follow it.
                shader->SetItemBlendStates(k == begin);
                shader->SetItemTextures(item, chunk);
                shader->Apply();
                // An item's first index counts from its patch's base index: 120 in a patch based
                // at 3000 starts the strip at 3120.
                RecordTerrainStrip(context, item.firstIndex + patch.baseIndex, item.indexCount);
                // The count runs on across passes, so 10 items drawn in 2 passes give 20.
                ++m_lastDrawCalls;
            }
        }
        shader->ResetPass();
    }
    shader->EndPass();
    shader->End();
    shader->TakeBackTextures();
}

}  // namespace fzgl
