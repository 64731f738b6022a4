/*
 * Draws a per-tile count overlay by feeding a pixel shader the tile grid, the colours and a list
 * buffer. Setup writes the fixed constants once; Apply derives the grid from the current viewport
 * and binds the list, and End unbinds it. The register and tile size come from the parameter
 * record, so Apply and End must see the same record. The shader holds its own reference on the
 * list buffer until it is replaced or the shader is destroyed.
 */
#include "game/render/ClusterCountShaders.h"

#include "engine/core/Resource.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderFile.h"

#include <algorithm>

using namespace fzgl;

namespace {

// Type codes are (value type << 8) | stage mask; the counts are pixel-stage.
constexpr S_SHADER_CONSTANT_DESC kLightNames[kCountConstants] = {
    {"vEmptyCol", 0x02, kShaderFloat4, 0, 0},  {"vMinCol", 0x02, kShaderFloat4, 0, 0},
    {"vMaxCol", 0x02, kShaderFloat4, 0, 0},    {"nLitNumCeil", 0x02, kShaderInt, 0, 0},
    {"nClusterNum", 0x02, kShaderInt, 2, 0},   {"nClusterIndexZ", 0x02, kShaderInt, 0, 0}};
// Both tables must keep the order of E_CLUSTER_COUNT_CONSTANT, because the shared base addresses
// constants by that index.
constexpr S_SHADER_CONSTANT_DESC kDecalNames[kCountConstants] = {
    {"vEmptyCol", 0x02, kShaderFloat4, 0, 0},  {"vMinCol", 0x02, kShaderFloat4, 0, 0},
    {"vMaxCol", 0x02, kShaderFloat4, 0, 0},    {"nDclNumCeil", 0x02, kShaderInt, 0, 0},
    {"nClusterNum", 0x02, kShaderInt, 2, 0},   {"nClusterIndexZ", 0x02, kShaderInt, 0, 0}};
constexpr CShaderConstantTable kLightTable{nullptr, 0, kCountConstants, kLightNames};
constexpr CShaderConstantTable kDecalTable{nullptr, 0, kCountConstants, kDecalNames};


void PutPixelBuffer(CDX11SynergisticGraphicsContext* context, std::uint32_t slot, CDX11Buffer* buffer) {
    // The limit also guards the index into m_views below.
    if (!context || slot >= 128) return;
    // One word holds the command, with the slot above the low 8 bits, and two hold the pointer. If
    // nothing can be reserved, neither the stream nor the view mirror changes, so the two stay in
    // step.
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxSetBufferResource, (slot << 8) | kGfxPixelStage);
        GfxPutPointer(p + 1, buffer);
        context->Commit(p + 3);
        context->m_views[kGfxPixelStage][slot] = buffer ? buffer->m_shaderView : nullptr;
    }
}

} // namespace

const CShaderConstantTable* CClusterLightCountShader::ConstantTable() { return &kLightTable; }
const CShaderConstantTable* fzgl::CClusterDecalCountShader::ConstantTable() { return &kDecalTable; }

std::int32_t ClusterTileCount(std::uint32_t pixels, std::int32_t tile) {
    if (tile <= 0) return 0;
    // Rounds up: 1080 pixels in tiles of 64 give (1079 + 64) / 64 = 17, and 1920 give 30. The
    // 64-bit sum keeps 0 pixels from wrapping, so they give 0, and the final clamp covers huge
    // counts with a tile size of 1.
    const std::int64_t n = (static_cast<std::int64_t>(pixels) - 1 + tile) / tile;
    return static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
}

template <std::uint32_t kWords, std::uint32_t kRegisterWord>
CClusterCountShaderBase<kWords, kRegisterWord>::~CClusterCountShaderBase() {
    SetListBuffer(nullptr);
}

template <std::uint32_t kWords, std::uint32_t kRegisterWord>
void CClusterCountShaderBase<kWords, kRegisterWord>::SetListBuffer(CDX11Buffer* buffer) {
    if (buffer == m_listBuffer) return;
    // The new reference is taken before the old one is dropped, and the member already points at
    // the new buffer when the release runs.
    if (buffer) AddRefLocked(buffer);
    CDX11Buffer* old = m_listBuffer;
    m_listBuffer = buffer;
    if (old) ReleaseRefLocked(old);
}

template <std::uint32_t kWords, std::uint32_t kRegisterWord>
bool CClusterCountShaderBase<kWords, kRegisterWord>::Begin() {
    if (!CShader::Begin()) return false;
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    return true;
}

template <std::uint32_t kWords, std::uint32_t kRegisterWord>
void CClusterCountShaderBase<kWords, kRegisterWord>::End() {
    // The register is read again from the record, so changing m_parameterBlock between Apply and
    // End would unbind a different slot.
    PutPixelBuffer(m_context, ParameterBlockWord(this, m_parameterBlock, kRegisterWord), nullptr);
}

template <std::uint32_t kWords, std::uint32_t kRegisterWord>
void CClusterCountShaderBase<kWords, kRegisterWord>::Apply() {
    if (!m_context) return;
    const auto tile = static_cast<std::int32_t>(ParameterBlockWord(this, m_parameterBlock, 0));
    // The tile size is a divisor: a record without one draws nothing.
    if (tile <= 0) return;
    S_VIEWPORT viewport{};
    m_context->GetViewport(&viewport);
    // The viewport must already be the one the overlay is drawn with, since the grid is not
    // recomputed later.
    const std::uint32_t tiles[2] = {static_cast<std::uint32_t>(ClusterTileCount(viewport.width, tile)),
                                    static_cast<std::uint32_t>(ClusterTileCount(viewport.height, tile))};
    if (m_constantSet) SetShaderParamDwords(m_constantSet, kCountClusterNum, 0, 2, tiles);
    PutPixelBuffer(m_context, ParameterBlockWord(this, m_parameterBlock, kRegisterWord), m_listBuffer);
    CShader::Apply();
}

template <std::uint32_t kWords, std::uint32_t kRegisterWord>
bool CClusterCountShaderBase<kWords, kRegisterWord>::Setup() {
    if (!CShader::Setup()) return false;
    if (!m_constantSet) return true;
    // Rows follow the enumerators from kCountEmptyCol: blue for empty, green for the minimum, red
    // for the maximum, with rising fourth components.
    const float colours[3][4] = {{0.0f, 0.0f, 1.0f, 0.3f}, {0.0f, 1.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f, 0.9f}};
    for (std::uint32_t i = 0; i < 3; ++i) SetConstantVectorCached(m_constantSet, kCountEmptyCol + i, colours[i]);
    SetShaderParamInt(m_constantSet, kCountNumCeil, 10);
    SetShaderParamInt(m_constantSet, kCountClusterIndexZ, 0);
    return true;
}

template <std::uint32_t kWords, std::uint32_t kRegisterWord>
bool CClusterCountShaderBase<kWords, kRegisterWord>::MatchesParameterSet(const std::uint8_t* candidate,
                                                                         const std::uint8_t* desired) {
    if (!CShader::MatchesParameterSet(candidate, desired)) return false;
    // The whole record is compared, including the tile size and the register word, as Apply
    // depends on both.
    for (std::uint32_t w = 0; w < kWords; ++w) {
        if (ParameterBlockWord(this, candidate, w) != ParameterBlockWord(this, desired, w)) return false;
    }
    return true;
}

// The member bodies live in this source file, so each pair of arguments in use needs an
// instantiation here; the register word must be below the word count.
template class CClusterCountShaderBase<5, 4>;
template class CClusterCountShaderBase<4, 3>;
