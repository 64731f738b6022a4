/*
 * Turns terrain layers, chunks and draw items into shader programs, constants, texture bindings
 * and render states. Within a Begin/End pair, SetupPass sets the mode the later calls branch on,
 * SetChunkConstants places a chunk, SetItemTextures picks the program and gathers its textures,
 * and Apply hands them to the slots that program samples. In the blend-map shader, m_bindings
 * carries textures from SetItemTextures to Apply, and the inverse world matrix goes from the first
 * SetChunkConstants to Apply, so those calls must come first. End puts back the states that Begin
 * saved. The cover shader follows the same path with one base and one second texture and no pass
 * tables.
 */
#include "engine/environment/TerrainShader.h"

#include "engine/environment/Terrain.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/RenderStateMirror.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"

#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint8_t kTerrainVertex = 1, kTerrainPixel = 2, kTerrainBoth = 3;
// The 3 in the mViewToTerrain row agrees with the three Vector4 rows that Setup binds as that
// constant's storage.
const S_SHADER_CONSTANT_DESC kTerrainNames[CBlendMapTerrainShader::kParameterCount] = {
    {"vTerrainChunk", kTerrainBoth, kShaderFloat4, 0, 0},   {"vTerrainMorph", kTerrainVertex, kShaderFloat4, 0, 0},
    {"vTerrainLayer01", kTerrainBoth, kShaderFloat4, 0, 0}, {"vTerrainLayer2", kTerrainBoth, kShaderFloat4, 0, 0},
    {"vTerrainLight", kTerrainPixel, kShaderFloat4, 0, 0},  {"vTerrainTarget", kTerrainBoth, kShaderFloat4, 0, 0},
    {"vTerrainLayerA", kTerrainPixel, kShaderFloat4, 0, 0}, {"vTerrainLayerB", kTerrainPixel, kShaderFloat4, 0, 0},
    {"vTerrainBlendMap", kTerrainVertex, kShaderFloat4, 0, 0},
    {"mViewToTerrain", kTerrainBoth, kShaderFloat4, 3, 0},
};
const CShaderConstantTable kTerrainTable{nullptr, 0, CBlendMapTerrainShader::kParameterCount, kTerrainNames};
// Chained behind the plain terrain table, with its own constants starting at kParameterCount, so
// an index the base class uses means the same constant in both tables.
const CShaderConstantTable kTerrainPbTable{&kTerrainTable, CBlendMapTerrainShader::kParameterCount,
                                           kPbConstantCount, PhysicallyBasedConstantNames()};
const S_SHADER_CONSTANT_DESC kCoverNames[CCoverTerrainShader::kParameterCount] = {
    {"vCoverFadeA", kTerrainBoth, kShaderFloat4, 0, 0}, {"vCoverFadeB", kTerrainBoth, kShaderFloat4, 0, 0}};
const CShaderConstantTable kCoverTable{nullptr, 0, CCoverTerrainShader::kParameterCount, kCoverNames};

// The cover layers' fade rows.
constexpr float kCoverFadeRows[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};

constexpr std::uint32_t kOverlayBlendWord = 0x111100u;
constexpr std::uint32_t kOverlayAlphaFunc = 4;

// Replaces a counted reference. The new object is referenced before the old one is released, so
// passing the object already held cannot drop its count to zero in between. A null next just
// empties the slot.
template <class T>
void HoldTerrainSource(T*& slot, T* next) {
    if (next) AddRefLocked(next);
    if (slot) ReleaseRefLocked(slot);
    slot = next;
}

// A negative index means no texture. It has to be caught before the cast, which would turn -1 into
// a huge unsigned slot number.
const S_TEXTURE_BINDING* PackEntry(const CDX11TexContext* pack, std::int32_t index) {
    if (!pack || index < 0) return nullptr;
    return pack->Slot(std::uint32_t(index));
}

// Finds the slot through the selected program's sampler map, so the right program must be selected
// first. A role with no slot within kShaderTextureSlots is dropped, which lets callers offer
// textures that a program doesn't sample.
void BindRole(CShader* s, std::uint32_t role, const S_TEXTURE_BINDING* texture) {
    const std::uint32_t slot = PendingSlotOfResource(s, role);
    if (slot < kShaderTextureSlots) s->m_pendingTextures[slot] = texture;
}

// Without a chunk the constants become zeros, so values from the chunk before are not left
// standing.
Vector4 ChunkVector(const S_TERRAIN_CHUNK* chunk, int i) { return chunk ? chunk->vectors[i] : Vector4{0, 0, 0, 0}; }

// The world matrix as three transposed rows into palette entry 0: a library shader's
// palette is the state manager's rows (the transform set's first constant), as every
// library shader's is; a shader of the direct form keeps its own.
void WriteTerrainPalette(CShader* s, const Matrix44& world) {
    CShaderStateManager* manager = s->m_stateManager;
    CShaderConstantSet* set = manager ? manager->Set(kSetTransform) : nullptr;
    Vector4* rows = manager ? manager->PaletteRows() : nullptr;
    if (!set || !rows) {
        SetBonePaletteMatrix(s->GetSkinningPalette(), 0, world);
        CommitBonePalette(s->GetSkinningPalette(), 0, 1);
        return;
    }
    // The matrices hold the translation in row 3, so transposing puts it in each row's w:
    // world.m[3][0] ends up as placed[0].w. The fourth column is dropped.
    const Vector4 placed[3] = {{world.m[0][0], world.m[1][0], world.m[2][0], world.m[3][0]},
                               {world.m[0][1], world.m[1][1], world.m[2][1], world.m[3][1]},
                               {world.m[0][2], world.m[1][2], world.m[2][2], world.m[3][2]}};
    // The binding is made before the comparison, so the constant reads from these rows even when
    // the matrix is unchanged and the function returns early.
    set->BindExternal(kL2W, rows, kPaletteRegisters * 16);
    if (std::memcmp(rows, placed, sizeof placed) == 0) return;
    std::memcpy(rows, placed, sizeof placed);
    // The rows are written behind the constant set's back, so it must be told. The range 0 to 3
    // covers the registers of entry 0, not the whole palette.
    set->MarkDirty(kL2W);
    set->WidenDirty(kL2W, 0, 3);
}

// A 1 x 1 texture of the packed colour (alpha in the top byte).
CDX11Texture* MakeOneTexel(std::uint32_t colour) {
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device) return nullptr;
    CDX11Texture* texture = device->CreateShaderTexture(1, 1, 1, 0, 0);
    if (!texture) return nullptr;
    void* bits = nullptr;
    texture->LockRect(&bits, 0, 1);
    if (bits) {
        // Bytes go out as red, green, blue, alpha, whatever the machine's byte order: 0xFF8080FF
        // is stored as 80 80 FF FF.
        const std::uint8_t texel[4] = {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour),
                                       std::uint8_t(colour >> 24)};
        std::memcpy(bits, texel, 4);
        texture->UnlockRect(0);
    }
    return texture;
}

}  // namespace

// ---- programs ---------------------------------------------------------------------

std::uint32_t CTerrainShaderBase::GetProgramCount() const {
    // Reporting zero without a shader file also protects GetProgramKey and FindProgram, which
    // reach the file only for an index below this count.
    return m_shaderFile ? m_shaderFile->GetParameterSetCount() : 0;
}

// The key is word 0 of the program's parameter block. An index out of range gives 0, so 0 alone
// doesn't prove that a program exists.
std::uint32_t CTerrainShaderBase::GetProgramKey(std::uint32_t index) const {
    if (index >= GetProgramCount()) return 0;
    return ParameterBlockWord(this, m_shaderFile->GetParameterSet(index), 0);
}

// Linear search; if several programs share a key, the lowest index wins. Callers must test for -1
// before casting the result to an index.
std::int32_t CTerrainShaderBase::FindProgram(std::uint32_t key) const {
    const std::uint32_t count = GetProgramCount();
    for (std::uint32_t i = 0; i < count; ++i)
        if (GetProgramKey(i) == key) return std::int32_t(i);
    return -1;
}

bool CTerrainShaderBase::SelectProgram(std::uint32_t index) {
    // m_selection[6] is the index of the current program. The count is tested too, so a remembered
    // index that the file doesn't have is not reported as selected.
    if (index == m_selection[6] && index < GetProgramCount()) return true;
    if (!SetParameterSet(index)) return false;
    // The texture roles are found through the program's own sampler map, which Apply
    // reads before the base would bring it up to date: without this an item drawn right
    // after a switch binds its textures by the previous program's slots.
    RebuildShaderIfDirty();
    return true;
}

std::uint32_t CTerrainShaderBase::GetCurrentProgramKey() const { return GetProgramKey(m_selection[6]); }

// ---- the blend-map terrain shader -------------------------------------------------

const CShaderConstantTable& CBlendMapTerrainShader::ConstantTable() { return kTerrainTable; }
const CShaderConstantTable& CPhysicallyBasedBlendMapTerrainShader::ConstantTable() { return kTerrainPbTable; }

// Gives back the references taken by LendTextures, in case the textures are still lent when the
// shader goes away.
CBlendMapTerrainShader::~CBlendMapTerrainShader() { TakeBackTextures(); }

bool CBlendMapTerrainShader::Setup() {
    if (!CShader::Setup()) return false;
    Matrix44Identity(&m_inverseWorld);
    Matrix44Identity(&m_biasedViewProjection);
    Matrix44Identity(&m_viewProjection);
    Matrix44Identity(&m_viewToTerrain);
    // The constant set reads straight from this member from now on, so Apply only refills the
    // matrix and marks it dirty.
    if (m_constantSet) m_constantSet->BindExternalStatic(kViewToTerrain, &m_viewToTerrain, 3 * sizeof(Vector4));
    m_passMode = kTerrainOutsideDraw;
    m_level = kTerrainOutsideDraw;
    // A negative value means that each item's own program is used; zero or more overrides it for
    // every item and also skips the item's textures.
    m_forcedProgram = -1;
    m_secondTextures = false;
    const char* name = GetName();
    // The shader's name decides whether blend state and second textures are handled for a second
    // render target as well.
    m_twoTargets = name && std::strstr(name, "Rtt2") != nullptr;
    BuildPassSlotTables();
    return true;
}

// A program of the overlay kind belongs to the overlay pass, any other to the normal
// pass, and the two passes' own programs (keys of 0x10000 and more) to both.
void CBlendMapTerrainShader::BuildPassSlotTables() {
    m_normalSlots = m_overlaySlots = S_SLOT_USAGE_TABLE{};
    if (!m_shaderFile) return;
    // The filter captures nothing, so the shader and the wanted pass travel to it through the user
    // pointer.
    struct Pick {
        const CBlendMapTerrainShader* shader;
        bool overlay;
    };
    const auto takes = [](std::uint32_t program, const void* user) {
        const Pick& pick = *static_cast<const Pick*>(user);
        const std::uint32_t key = pick.shader->GetProgramKey(program);
        // Key 0x1100 masks to 0x1000 and goes to the overlay table only, 0x2010 goes to the normal
        // table only, and 0x10000 passes the first test and goes to both.
        return key >= 0x10000u || ((key & 0x7000u) == 0x1000u) == pick.overlay;
    };
    const Pick normal{this, false}, overlay{this, true};
    BuildSlotUsageTable(*m_shaderFile, takes, &normal, &m_normalSlots);
    BuildSlotUsageTable(*m_shaderFile, takes, &overlay, &m_overlaySlots);
    // Every terrain program also samples the sun's two cascade maps, which the shader binds
    // itself after the programs' own textures.
    const std::uint32_t cascades = 3u << kShadowMapSlot;
    // The mask covers two neighbouring slots, the same two that Apply fills with m_shadowMap and
    // m_shadowMap2.
    m_normalSlots.AddSlots(cascades, cascades);
    m_overlaySlots.AddSlots(cascades, cascades);
}

bool CBlendMapTerrainShader::Begin() {
    if (!CShader::Begin()) return false;
    m_passMode = kTerrainOutsideDraw;
    m_level = kTerrainOutsideDraw;
    // Clearing these two flags makes the first chunk of this draw supply a new inverse world
    // matrix, and makes Apply work out the view-to-terrain matrix again for the current camera.
    m_inverseWorldCaptured = false;
    m_viewToTerrainComputed = false;
    // SetupPass and SetItemBlendStates change these states freely; End relies on these copies to
    // undo it.
    if (const CDX11SynergisticGraphicsContext* c = m_context) {
        const S_RENDER_STATE_MIRROR& s = c->m_states;
        m_savedAlphaFunc = s.alphaFunc;
        m_savedAlphaRef = s.alphaRef;
        m_savedBlendWord = s.blendWord[0];
        m_savedBlend0 = s.blendEnable[0] != 0;
        m_savedBlend1 = s.blendEnable[1] != 0;
        m_savedAlphaTest = s.alphaTest != 0;
        m_savedDepthWrite = s.depthWrite != 0;
    }
    m_projectionSwapped = false;
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    // The terrain's libraries name only their own four textures, so the receiver step of
    // a receiving technique does not run for them: the terrain takes the scene's shadow
    // mapper's matrices and its two cascades' maps itself (sampled while the sampling mode
    // is on).
    m_shadowMap = m_technique[8] == 0 ? ReceiveSceneShadow(&m_shadowMap2) : nullptr;
    // When the receiver step is skipped, nothing has written m_shadowMap2, so it is cleared here
    // to keep an earlier draw's map from being bound.
    if (m_shadowMap == nullptr) m_shadowMap2 = nullptr;
    return true;
}

void CBlendMapTerrainShader::End() {
    // The draw's layer, blend-map and chunk textures are let go of at every stage slot.
    if (CDX11SynergisticGraphicsContext* c = m_context) {
        // Only occupied slots are cleared, and this happens before the pointers in m_bindings are
        // forgotten.
        for (std::uint32_t i = 0; i < kShaderTextureSlots; ++i)
            if (c->m_boundTextures[kGfxPixelStage][i] != nullptr) c->BindTextureCached(kGfxPixelStage, i, nullptr);
    }
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    for (const S_TEXTURE_BINDING*& b : m_bindings) b = nullptr;
    m_shadowMap = m_shadowMap2 = nullptr;
    // Apply may have left the eye in terrain space, so the camera's world-space eye is put back
    // for whatever draws next.
    if (m_stateManager) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        SetConstantVectorCached(m_stateManager->Set(kSetEye), kEye, &camera.eye.x);
    }
    m_passMode = kTerrainOutsideDraw;
    m_level = kTerrainOutsideDraw;
    if (CDX11SynergisticGraphicsContext* c = m_context) {
        RecordAlphaFunc(c, m_savedAlphaFunc, m_savedAlphaRef);
        SetBlendStateAllTargetsCached(c, m_savedBlendWord);
        RecordBlendEnable(c, 0, m_savedBlend0);
        // The second target's flag is restored only where this shader could have changed it.
        if (m_twoTargets) RecordBlendEnable(c, 1, m_savedBlend1);
        RecordAlphaTest(c, m_savedAlphaTest);
        RecordDepthWrite(c, m_savedDepthWrite);
    }
    RebindStandardTransformsCurrent(m_stateManager, &m_transforms);
    // If the last overlay item was the first of its range, the biased projection is still loaded
    // and must be swapped back.
    if (m_projectionSwapped) WriteViewProjection(m_viewProjection);
    m_projectionSwapped = false;
    ApplySlotUsageTable(m_stateManager, nullptr);
    CShader::End();
}

// Also requires equal program keys, so that matching parameter sets can't settle on a set
// belonging to another terrain program.
bool CBlendMapTerrainShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return CShader::MatchesParameterSet(candidate, desired) &&
           ParameterBlockWord(this, candidate, 0) == ParameterBlockWord(this, desired, 0);
}

void CBlendMapTerrainShader::WriteViewProjection(const Matrix44& m) {
    if (m_stateManager) SetConstantMatrixIfChanged(m_stateManager->Set(kSetTransform), kW2P, m);
}

void CBlendMapTerrainShader::SetupPass(std::uint32_t mode) {
    m_passMode = mode;
    CDX11SynergisticGraphicsContext* c = m_context;
    // Other modes are only recorded: they keep the current program, slot table and render states.
    if (mode != kTerrainModeNormal && mode != kTerrainModeOverlay) return;
    const std::int32_t normal = FindProgram(kTerrainNormalProgramKey);
    // Gives the pass a known starting program. If the file lacks that key the current one stays,
    // and SetItemTextures switches per item anyway.
    if (normal >= 0) SelectProgram(std::uint32_t(normal));
    ApplySlotUsageTable(m_stateManager, mode == kTerrainModeNormal ? &m_normalSlots : &m_overlaySlots);
    if (!c) return;
    if (mode == kTerrainModeNormal) {
        if (m_constantSet) {
            const float target[4] = {0.5f, 0.5f, -0.5f, 0.5f};
            SetConstantVectorCached(m_constantSet, kTarget, target);
        }
        RecordAlphaTest(c, false);
        return;
    }
    // These are the overlay pass's starting states. SetItemBlendStates then turns blending and the
    // alpha test off and on again from item to item.
    RecordBlendEnable(c, 0, true);
    if (m_twoTargets) RecordBlendEnable(c, 1, true);
    RecordAlphaTest(c, true);
    SetBlendStateAllTargetsCached(c, kOverlayBlendWord);
    RecordAlphaFunc(c, kOverlayAlphaFunc, 0);
}

void CBlendMapTerrainShader::SetupPassGeometry(const CTerrain& terrain) {
    static const Vector4 kDefaultFormatBlock[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    SetVertexFormat(terrain.m_header.VertexFormat(), kDefaultFormatBlock);
    // This flag changes which textures SetItemTextures gathers and which roles Apply binds, so it
    // must be set before the terrain's items are handled.
    m_secondTextures = terrain.m_header.IsPhysicallyBased();
}

// Both pointers are borrowed without a reference, unlike those given to LendTextures, so their
// owner must keep them alive until TakeBackTextures.
void CBlendMapTerrainShader::LendLayers(const S_TERRAIN_LAYER* layers, CDX11TexContext* basePack) {
    m_layers = layers;
    m_basePack = basePack;
}

// Each source is held by a reference until it is replaced or taken back; null for any of them
// releases that one.
void CBlendMapTerrainShader::LendTextures(CDX11TexContext* blendMaps, CDX11TexContext* chunkTextures,
                                          CDX11Texture* passA, CDX11Texture* passB,
                                          CDX11TexContext* chunkResources) {
    HoldTerrainSource(m_blendMapPack, blendMaps);
    HoldTerrainSource(m_chunkTexturePack, chunkTextures);
    HoldTerrainSource(m_passTextureA, passA);
    HoldTerrainSource(m_passTextureB, passB);
    HoldTerrainSource(m_chunkResourcePack, chunkResources);
}

void CBlendMapTerrainShader::TakeBackTextures() {
    LendTextures(nullptr, nullptr, nullptr, nullptr, nullptr);
    m_layers = nullptr;
    m_basePack = nullptr;
}

void CBlendMapTerrainShader::SetMorph(const Vector4& constants, std::uint32_t level) {
    if (m_constantSet) SetConstantVectorCached(m_constantSet, kMorph, &constants.x);
    m_level = level;
}

void CBlendMapTerrainShader::SetChunkConstants(const CTerrain& terrain, const S_TERRAIN_CHUNK* chunk,
                                               const Matrix44& world) {
    // Only the first chunk after Begin sets the inverse, and Apply uses it for the whole draw, so
    // the chunks of one draw must share a world matrix. It is taken from the plain world matrix,
    // before any height scaling.
    if (!m_inverseWorldCaptured) {
        Matrix44InverseCopy(&m_inverseWorld, &world);
        m_inverseWorldCaptured = true;
    }
    const float heightScale = chunk ? chunk->heightScale : 1.0f;
    const float heightOffset = chunk ? chunk->heightOffset : 0.0f;
    Matrix44 placed = world;
    // Program files before "1000" take the chunk's heights through the matrix.
    if (m_shaderFile && m_shaderFile->GetFileVersion() < TerrainVersionWord("1000")) {
        // With an identity world, heightScale 2 and heightOffset 5, a stored height of 10 lands at
        // 10 * 2 + 5 = 25. The offset is added to the world translation after scaling, so it is
        // not scaled itself.
        for (int c = 0; c < 3; ++c) placed.m[1][c] *= heightScale;
        placed.m[3][1] += heightOffset;
    }
    WriteTerrainPalette(this, placed);
    if (!m_constantSet) return;
    const float scale = terrain.m_header.TexScale();
    // The height scale and offset are sent in y and w for every file version, including those that
    // already got them through the matrix.
    const float p0[4] = {scale, heightScale, scale, heightOffset};
    SetConstantVectorCached(m_constantSet, kChunk, p0);
    // The shadow pass leaves the light and blend-map placement constants as they were.
    if (m_passMode == kTerrainModeShadow) return;
    const Vector4 light = ChunkVector(chunk, 1), place = ChunkVector(chunk, 0);
    SetConstantVectorCached(m_constantSet, kLight, &light.x);
    SetConstantVectorCached(m_constantSet, kBlendMapPlace, &place.x);
}

// Prepares both matrices that SetItemBlendStates switches between, so it has to run before the
// first overlay item. With no bias the two are equal and the switch has no visible effect.
void CBlendMapTerrainShader::SetOverlayProjection(const CTerrain& terrain) {
    const S_CAMERA& camera = CurrentViewCamera(this);
    const float b = terrain.IsDepthBiasEnabled() ? terrain.m_depthBias : 0.0f;
    m_viewProjection = camera.viewProjection;
    m_biasedViewProjection = m_viewProjection;
    if (b > 0.0f) {
        Matrix44 projection = camera.projection;
        const float n = camera.nearDistance, f = camera.farDistance;
        // With bias 0.5, near 1 and far 101, d = 0.5 * 2 * 101 * 1 / 100 = 1.01. It goes into the
        // constant term of clip-space z, so after the divide by w its effect shrinks with
        // distance.
        const float d = b * 2.0f * f * n / (f - n);
        // Reversed depth gives far points the smaller values, so the sign flips to push the
        // surface away from the viewer in both conventions.
        if (camera.flags & S_CAMERA::kReversedDepth) {
            projection.m[3][2] -= d;
        } else {
            projection.m[3][2] += d;
        }
        Matrix44Product(&m_biasedViewProjection, &camera.view, &projection);
    }
}

// The first item of a range is drawn opaque, writes depth and uses the biased projection. The
// items after it are blended over it with the alpha test on, no depth writes and the true
// projection.
void CBlendMapTerrainShader::SetItemBlendStates(bool firstOfRange) {
    CDX11SynergisticGraphicsContext* c = m_context;
    if (m_passMode != kTerrainModeOverlay || !c) return;
    RecordAlphaTest(c, !firstOfRange);
    RecordBlendEnable(c, 0, !firstOfRange);
    if (m_twoTargets) RecordBlendEnable(c, 1, !firstOfRange);
    RecordDepthWrite(c, firstOfRange);
    // m_projectionSwapped remembers which matrix is loaded, so it is written only when the kind of
    // item changes, and End can tell whether to undo it.
    if (firstOfRange && !m_projectionSwapped) {
        WriteViewProjection(m_biasedViewProjection);
        m_projectionSwapped = true;
    } else if (!firstOfRange && m_projectionSwapped) {
        WriteViewProjection(m_viewProjection);
        m_projectionSwapped = false;
    }
}

void CBlendMapTerrainShader::SetItemTextures(const S_TERRAIN_ITEM& item, const S_TERRAIN_CHUNK* chunk) {
    const std::int32_t program = m_forcedProgram >= 0 ? m_forcedProgram : std::int32_t(item.program);
    // Must come before any BindRole below, since roles are looked up in the selected program's
    // sampler map.
    if (std::uint32_t(program) != m_selection[6]) SelectProgram(std::uint32_t(program));
    const std::uint32_t mode = m_passMode;
    // These cases need the program only; m_bindings keeps what earlier items put there.
    if (m_forcedProgram >= 0 || mode == kTerrainModeShadow || mode == 4 || mode == 5) return;

    const S_TERRAIN_LAYER* first[2] = {};
    // At most three layers are read, matching the three layer bindings and parameter pairs that
    // Apply sends. Entries beyond the item's count keep their earlier values.
    const std::uint32_t layers = item.layerCount < 3 ? item.layerCount : 3u;
    for (std::uint32_t k = 0; k < layers && m_layers; ++k) {
        const S_TERRAIN_LAYER& l = m_layers[item.layers[k]];
        m_layerParams[k][0] = l.params[0];
        m_layerParams[k][1] = l.params[1];
        m_bindings[kBindLayer0 + k] = PackEntry(m_basePack, l.texture);
        // Only the first two layers can supply second textures and layer vectors.
        if (k < 2) first[k] = &l;
    }
    if ((item.flags & 4) && chunk) {
        // The item's offset counts from its chunk's first blend map: base 12 with offset 3 picks
        // entry 15 of the pack.
        m_bindings[kBindBlendMap] = PackEntry(m_blendMapPack, std::int32_t(chunk->blendMapBase) + item.blendMapOffset);
    }
    if (mode == kTerrainModeOverlay || mode == kTerrainModeCover || mode > 8) {
        // With two targets the overlay takes both second textures without looking at the layers'
        // flags; the other modes in this branch take none.
        if (mode == kTerrainModeOverlay && m_twoTargets) {
            m_bindings[kBindSecondA] = first[0] ? PackEntry(m_basePack, first[0]->secondTexture) : nullptr;
            m_bindings[kBindSecondB] = first[1] ? PackEntry(m_basePack, first[1]->secondTexture) : nullptr;
        }
        return;
    }
    if (item.flags & 2) {
        m_bindings[kBindPassA] = TextureView(m_passTextureA);
        if (m_twoTargets) m_bindings[kBindPassB] = TextureView(m_passTextureB);
    }
    if ((item.flags & 8) && chunk) m_bindings[kBindChunkTexture] = PackEntry(m_chunkTexturePack, chunk->texture);
    // This texture goes straight to its pending slot here; Apply doesn't bind it.
    if (m_chunkResourcePack && chunk && chunk->texture >= 0) {
        m_bindings[kBindChunkResource] = PackEntry(m_chunkResourcePack, chunk->texture);
        BindRole(this, kTerrainChunkResourceSlot, m_bindings[kBindChunkResource]);
    }
    // Second textures: with the flag both of the first two layers give theirs; without it
    // only layers that say they have one, the first such going to A.
    if (m_secondTextures) {
        m_bindings[kBindSecondA] = first[0] ? PackEntry(m_basePack, first[0]->secondTexture) : nullptr;
        m_bindings[kBindSecondB] = first[1] ? PackEntry(m_basePack, first[1]->secondTexture) : nullptr;
    } else {
        const bool a = first[0] && (first[0]->flags & 1), b = first[1] && (first[1]->flags & 1);
        if (a) m_bindings[kBindSecondA] = PackEntry(m_basePack, first[0]->secondTexture);
        // If only layer 1 has a second texture it goes to A, and if both have one, layer 0 goes to
        // A and layer 1 to B. This fits Apply, which binds A alone for programs that take a single
        // second texture.
        if (b) m_bindings[a ? kBindSecondB : kBindSecondA] = PackEntry(m_basePack, first[1]->secondTexture);
    }
    if (m_constantSet) {
        // A layer without flag 4 leaves its vector constant unchanged.
        const bool a = first[0] && (first[0]->flags & 4), b = first[1] && (first[1]->flags & 4);
        if (a) SetConstantVectorCached(m_constantSet, kLayerVectorA, &first[0]->vector.x);
        if (b) SetConstantVectorCached(m_constantSet, kLayerVectorB, &first[1]->vector.x);
    }
}

void CBlendMapTerrainShader::Apply() {
    // Done before the key is read, so that the roles below follow the parameter set that will be
    // drawn with.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    const std::uint32_t key = GetCurrentProgramKey();
    const std::uint32_t kind = key & 0x7000u;
    // The key's bits tell which textures the program expects. Key 0x2110 has kind 0x2000 and both
    // bits, so A and G are bound; key 0x2010 has only the layer B bit, so A alone is bound.
    const bool seconds = (key & 0x100u) != 0 || m_secondTextures;
    const bool layerB = (key & 0x10u) != 0 || m_secondTextures;

    BindRole(this, kTexRoleC, m_bindings[kBindLayer0]);
    BindRole(this, kTexRoleD, m_bindings[kBindLayer1]);
    // Role E serves two purposes: the third layer for this kind, and pass texture A for kinds
    // 0x2000 and 0x3000. A program has one kind, so the two never compete.
    if (kind == 0x1000) BindRole(this, kTexRoleE, m_bindings[kBindLayer2]);
    if (seconds || layerB) BindRole(this, kTexRoleA, m_bindings[kBindSecondA]);
    if (seconds && layerB) BindRole(this, kTexRoleG, m_bindings[kBindSecondB]);
    BindRole(this, kTexRoleB, m_bindings[kBindBlendMap]);
    if (kind == 0x2000 || kind == 0x3000) {
        BindRole(this, kTexRoleE, m_bindings[kBindPassA]);
        if (m_secondTextures) BindRole(this, kTexRoleH, m_bindings[kBindPassB]);
    }
    if (kind == 0x3000 || kind == 0x4000) BindRole(this, kTexRoleF, m_bindings[kBindChunkTexture]);
    // The shadow maps use fixed slots instead of roles and are written last, so they win over
    // anything a role put there.
    if (m_shadowMap) m_pendingTextures[kShadowMapSlot] = m_shadowMap;
    if (m_shadowMap2) m_pendingTextures[kShadowMapSlot + 1] = m_shadowMap2;

    if (CShaderConstantSet* set = m_constantSet) {
        // Layer 1's two values stand reversed in parameter 2.
        const float p2[4] = {m_layerParams[0][0], m_layerParams[0][1], m_layerParams[1][1], m_layerParams[1][0]};
        const float p3[4] = {m_layerParams[2][0], m_layerParams[2][1], 0.0f, 0.0f};
        SetConstantVectorCached(set, kLayers01, p2);
        SetConstantVectorCached(set, kLayer2, p3);
        // Computed at most once per draw, and only when a program uses it. The flag stays false
        // for programs that don't, so a later one in the same draw still gets the matrix.
        if (!m_viewToTerrainComputed && ConstantUsed(set, kViewToTerrain)) {
            const S_CAMERA& camera = CurrentViewCamera(this);
            Matrix44 viewInverse;
            Matrix44InverseCopy(&viewInverse, &camera.view);
            // Goes from view to world by the inverse view, then from world to terrain by the
            // inverse world, in row-vector order.
            Matrix44Product(&m_viewToTerrain, &viewInverse, &m_inverseWorld);
            set->MarkDirty(kViewToTerrain);
            set->WidenDirty(kViewToTerrain, 0, 3);
            m_viewToTerrainComputed = true;
        }
    }
    if (m_stateManager) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        Vector4 eye = camera.eye;
        // These kinds shade in the terrain's own space: the eye and the transforms (palette
        // entry 0 included) are given there; the others in the world's.
        if (kind == 0x2000 || kind == 0x3000 || kind == 0x4000) {
            // Transforms the eye as a point, translation included. For a terrain moved by 100
            // along x, m[3][0] is -100, so an eye at x = 130 becomes 30.
            const Matrix44& m = m_inverseWorld;
            const Vector4 e = camera.eye;
            eye = Vector4{e.x * m.m[0][0] + e.y * m.m[1][0] + e.z * m.m[2][0] + m.m[3][0],
                          e.x * m.m[0][1] + e.y * m.m[1][1] + e.z * m.m[2][1] + m.m[3][1],
                          e.x * m.m[0][2] + e.y * m.m[1][2] + e.z * m.m[2][2] + m.m[3][2], 1.0f};
            RebindStandardTransforms(m_stateManager, &m_transforms, m_inverseWorld, true);
        } else {
            // Needed even when nothing looks changed, because the item before may have left the
            // transforms in terrain space.
            RebindStandardTransformsCurrent(m_stateManager, &m_transforms);
        }
        SetConstantVectorCached(m_stateManager->Set(kSetEye), kEye, &eye.x);
    }
    // The base call comes last, once the pending textures and constants are in place.
    CShader::Apply();
}

// ---- the cover terrain shader -----------------------------------------------------

const CShaderConstantTable& CCoverTerrainShader::ConstantTable() { return kCoverTable; }

CCoverTerrainShader::~CCoverTerrainShader() {
    TakeBackTextures();
    // The one-texel textures are made on first use, so either may still be null here.
    if (m_white) ReleaseRefLocked(m_white);
    if (m_flatSecond) ReleaseRefLocked(m_flatSecond);
}

bool CCoverTerrainShader::Setup() {
    if (!CShader::Setup()) return false;
    m_program = FindProgram(kCoverTerrainProgramKey);
    m_blendProgram = FindProgram(kCoverTerrainBlendProgramKey);
    // One of the two programs is enough, and it then stands in for the other. Setup fails only
    // when both are missing.
    if (m_program < 0 && m_blendProgram < 0) return false;
    m_lacksBaseProgram = m_program < 0;
    if (m_program < 0) m_program = m_blendProgram;
    if (m_blendProgram < 0) m_blendProgram = m_program;
    return true;
}

bool CCoverTerrainShader::Begin() {
    if (!CShader::Begin()) return false;
    if (CDX11SynergisticGraphicsContext* c = m_context) {
        // The saved blend flag is needed during the draw as well as in End: SetItemTextures
        // returns to it for items that don't ask for blending.
        m_savedBlend0 = c->m_states.blendEnable[0] != 0;
        m_savedAlphaTest = c->m_states.alphaTest != 0;
        RecordBlendEnable(c, 0, false);
        RecordAlphaTest(c, false);
    }
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    return true;
}

void CCoverTerrainShader::End() {
    // These are uncounted views of textures owned elsewhere, so they are dropped rather than
    // released.
    m_layerBase = m_layerSecond = m_chunkResource = nullptr;
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    if (CDX11SynergisticGraphicsContext* c = m_context) {
        RecordBlendEnable(c, 0, m_savedBlend0);
        RecordAlphaTest(c, m_savedAlphaTest);
    }
    m_passMode = kTerrainOutsideDraw;
    CShader::End();
}

void CCoverTerrainShader::SetupPassGeometry(const CTerrain& terrain) {
    static const Vector4 kDefaultFormatBlock[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    SetVertexFormat(terrain.m_header.VertexFormat(), kDefaultFormatBlock);
}

void CCoverTerrainShader::LendLayers(const S_TERRAIN_LAYER* layers, CDX11TexContext* basePack) {
    m_layers = layers;
    m_basePack = basePack;
}

void CCoverTerrainShader::LendTextures(CDX11TexContext*, CDX11TexContext*, CDX11Texture*, CDX11Texture*,
                                       CDX11TexContext* chunkResources) {
    // Only the chunk resources are used and referenced here; the other four sources are ignored.
    HoldTerrainSource(m_chunkResourcePack, chunkResources);
}

void CCoverTerrainShader::TakeBackTextures() {
    HoldTerrainSource(m_chunkResourcePack, static_cast<CDX11TexContext*>(nullptr));
    m_layers = nullptr;
    m_basePack = nullptr;
}

// The chunk's height scale and offset play no part here; the world matrix goes to the palette as
// it is.
void CCoverTerrainShader::SetChunkConstants(const CTerrain&, const S_TERRAIN_CHUNK*, const Matrix44& world) {
    WriteTerrainPalette(this, world);
}

void CCoverTerrainShader::SetItemTextures(const S_TERRAIN_ITEM& item, const S_TERRAIN_CHUNK* chunk) {
    // Program number 256 asks for the blend program and any other number for the base one. After
    // Setup both indices are valid, even if they name the same program.
    SelectProgram(std::uint32_t(item.program == 256 ? m_blendProgram : m_program));
    const std::uint32_t layers = item.layerCount < 3 ? item.layerCount : 3u;
    // Each layer writes the same constants and members, so with several layers the last one
    // stands.
    for (std::uint32_t k = 0; k < layers && m_layers; ++k) {
        const S_TERRAIN_LAYER& l = m_layers[item.layers[k]];
        // The mask keeps the row index within 0 to 3 whatever the layer holds.
        const float* row = kCoverFadeRows[l.fadeRow & 3];
        const float a = l.params[0], b = l.params[1];
        // A falling ramp gets a constant of 1 in w. Row 1 is {0, -1, 1, 0}, so with a = 2 and b =
        // 3 fadeA is (0, 0, -2, 1) and fadeB is (3, 0, 0, 0).
        const float fadeA[4] = {row[0] * a, 0.0f, row[1] * a, row[0] + row[1] < 0.0f ? 1.0f : 0.0f};
        const float fadeB[4] = {row[2] * b, 0.0f, row[3] * b, row[2] + row[3] < 0.0f ? 1.0f : 0.0f};
        if (m_constantSet) {
            SetConstantVectorCached(m_constantSet, kFadeA, fadeA);
            SetConstantVectorCached(m_constantSet, kFadeB, fadeB);
        }
        // A layer with no base texture samples plain white. The texel is made once and kept until
        // the destructor.
        if (l.texture == -1) {
            if (!m_white) m_white = MakeOneTexel(0xFFFFFFFFu);
            m_layerBase = TextureView(m_white);
        } else {
            m_layerBase = PackEntry(m_basePack, l.texture);
        }
        if (l.secondTexture == -1 && m_lacksBaseProgram) {
            if (!m_flatSecond) m_flatSecond = MakeOneTexel(0xFF8080FFu);
            m_layerSecond = TextureView(m_flatSecond);
        } else {
            m_layerSecond = PackEntry(m_basePack, l.secondTexture);
        }
    }
    m_chunkResource = chunk ? PackEntry(m_chunkResourcePack, chunk->texture) : nullptr;
    // Bound here and not in Apply; it relies on SelectProgram having run at the top.
    BindRole(this, kTerrainChunkResourceSlot, m_chunkResource);
    if (CDX11SynergisticGraphicsContext* c = m_context) {
        // Flag 0x20 forces blending on. Without it the item gets the state from before Begin, not
        // the disabled state that Begin set.
        RecordBlendEnable(c, 0, (item.flags & 0x20) ? true : m_savedBlend0);
        RecordAlphaTest(c, false);
    }
}

void CCoverTerrainShader::Apply() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    // Repeated on every Apply from the members that SetItemTextures filled, so that call must come
    // first for each item.
    BindRole(this, kTexRoleC, m_layerBase);
    BindRole(this, kTexRoleA, m_layerSecond);
    CShader::Apply();
}

}  // namespace fzgl
