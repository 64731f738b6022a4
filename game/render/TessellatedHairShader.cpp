/*
 * Draws hair strands as tessellated patches, in a colour form and a shadow form that share one
 * adapter template. MakeHairTessellation gathers a hair object's buffers and counts into a record,
 * and DrawTessellatedHair runs a shader over it: the query binds the buffers and returns two group
 * counts, and nested passes set the first segment and first strand before each patch. The adapter
 * keeps a pointer to the record from the query until EndTessellation, so the record must outlive
 * the draw. DrawTessellatedHairSeen wraps this in a camera and shadow setting, and puts the
 * previous scene and sampling mode back afterwards.
 */
#include "game/render/TessellatedHairShader.h"

#include "engine/core/Resource.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/model/Hair.h"
#include "engine/model/HairCommands.h"
#include "engine/model/HairRecord.h"
#include "engine/model/ModelData.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace fzgl;

namespace {

constexpr std::uint32_t kHullStage = 1;
constexpr std::uint32_t kDomainStage = 2;
constexpr std::uint32_t kVertexStage = 0;
constexpr std::uint32_t kHairVertexSlot = 16;
// The engine's primitive kinds: triangle strip for the precomputed strands, patches
// otherwise.
constexpr std::uint32_t kStripKind = 4;
constexpr std::uint32_t kPatchKind = 8;
// Used as the step of both loops and as the point count of a draw. HairStrandGroups has the same
// 64 written into its rounding (63 and a shift by 6), so they must change together.
constexpr std::uint32_t kHairsPerGroup = 64;

// Type codes are (value type << 8) | stage mask: bit 0 vertex, 1 pixel, 2 hull, 3 domain.
// The hull stage culls by the strand's vertex count as the domain stage places by it.
constexpr S_SHADER_CONSTANT_DESC kHairNames[16] = {
    {"fDensity", 0x04, kShaderFloat, 0, 0},        {"fWidth", 0x08, kShaderFloat, 0, 0},
    {"fRootRadius", 0x08, kShaderFloat, 0, 0},     {"fTipRadius", 0x08, kShaderFloat, 0, 0},
    {"fDeviationScale", 0x08, kShaderFloat, 0, 0}, {"fHairNumLOD", 0x04, kShaderFloat, 0, 0},
    {"nFirstPatchHair", 0x04, kShaderInt, 0, 0},   {"nSubHairFirstVert", 0x0C, kShaderInt, 0, 0},
    {"nMaxHairVerts", 0x0C, kShaderInt, 0, 0},     {"fHairWidthLOD", 0x08, kShaderFloat, 0, 0},
    {"vRootColor", 0x02, kShaderFloat4, 0, 0},     {"vTipColor", 0x02, kShaderFloat4, 0, 0},
    {"vSpecColor", 0x02, kShaderFloat4, 0, 0},     {"fMaxHairLength", 0x08, kShaderFloat, 0, 0},
    {"fGloss", 0x02, kShaderFloat, 0, 0},          {"vWCenter", 0x03, kShaderFloat4, 0, 0}};

} // namespace

const CShaderConstantTable* TessellatedHairConstantTable() {
    // The sixteen names follow the parent's table and begin at index 7, the same number as the
    // kFirst argument of the instantiations below.
    static const CShaderConstantTable table{CPhysicallyBasedAnisotropicShader::ConstantTable(), 7, 16, kHairNames};
    return &table;
}

const CShaderConstantTable* TessellatedHairShadowConstantTable() {
    // With no parent the sixteen begin at index 0, which is why HairIndex subtracts kFirst for the
    // shadow form.
    static const CShaderConstantTable table{nullptr, 0, 16, kHairNames};
    return &table;
}

// Gives the number of 64-strand draws needed for density times guides. The range test is written
// as a negation so that NaN fails it too and gives 0.
std::uint32_t HairStrandGroups(float density, std::uint32_t guides) {
    const float hairs = density * static_cast<float>(guides);
    // A negative or unbounded product draws nothing rather than wrapping.
    if (!(hairs >= 0.0f) || hairs > 4.0e9f) return 0;
    // Drops the fraction of a strand, then rounds up to whole groups: density 80 over 3 guides is
    // 240 strands, and (240 + 63) >> 6 = 4.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(hairs) + 63) >> 6);
}

// Fills the record from scratch. The buffers are copied as plain pointers and no reference is
// taken here, so the record is usable only while the hair object keeps them. Without a hair record
// the counts stay at their defaults.
void MakeHairTessellation(const CHairObject& hair, S_HAIR_TESSELLATION* out) {
    *out = S_HAIR_TESSELLATION{};
    out->densityLod = hair.m_densityScale;
    out->widthLod = hair.m_widthScale;
    out->centre = hair.m_worldCentre;
    out->density = hair.GetParameter(CHairObject::kDensity, 80.0f);
    if (hair.m_record != nullptr) {
        const S_HAIR_HEADER header = HairHeader(*hair.m_record);
        out->guideCount = header.strandCount;
        for (std::uint32_t s = 0; s < header.strandCount; ++s) {
            const S_HAIR_STRAND strand = HairStrand(*hair.m_record, s);
            if (strand.particleCount == 0) continue;
            // A strand of p particles has p - 1 spans, each cut into kHairSegmentSteps, plus one
            // closing vertex; 5 particles give 4 * kHairSegmentSteps + 1. The largest strand sets
            // the count for all of them, and empty strands are skipped above because p - 1 has no
            // meaning for them.
            out->segmentCount = std::max(out->segmentCount, (strand.particleCount - 1) * kHairSegmentSteps + 1);
            // An infinite or NaN length is left out, as one such strand would otherwise spoil the
            // maximum for the whole hair.
            if (std::isfinite(strand.length)) out->maxHairLength = std::max(out->maxHairLength, strand.length);
        }
    }
    // The order is the binding order: TessellationQuery puts the first kHullViews entries into
    // hull slots from 0 and those after them into domain slots from 0. Moving an entry changes
    // which buffer a stage reads.
    CDX11Buffer* const views[8] = {hair.m_tessellatedPositions, hair.m_tessellatedTangents,
                                   hair.m_tessellatedPositions, hair.m_tessellatedTangents,
                                   hair.m_tessellatedFrames,    hair.m_lengthToRoots,
                                   hair.m_deviations,           hair.m_jitters};
    std::memcpy(out->views, views, sizeof views);
}

// ---- the adapter --------------------------------------------------------------------

template <class T, int kFirst>
std::int32_t CTessellatedHairShaderAdapter<T, kFirst>::HairIndex(std::uint32_t constant) const {
    // Turns a constant's id into its index in the set, or -1 when there is no set or the index is
    // past its end; the setters below then write nothing. With kFirst at 7, id 9 is index 9 in the
    // colour form and 2 in the shadow form. A shadow id below 7 wraps to a huge unsigned number
    // and is refused by the same test.
    if (!this->m_constantSet) return -1;
    // The shadow form keeps the sixteen from its table's start.
    const std::uint32_t index = kShadow ? constant - kFirst : constant;
    return index < this->m_constantSet->GetConstantCount() ? static_cast<std::int32_t>(index) : -1;
}

template <class T, int kFirst>
void CTessellatedHairShaderAdapter<T, kFirst>::SetHairInt(std::uint32_t constant, std::int32_t value) {
    const std::int32_t index = HairIndex(constant);
    if (index >= 0) SetShaderParamInt(this->m_constantSet, static_cast<std::uint32_t>(index), value);
}

template <class T, int kFirst>
void CTessellatedHairShaderAdapter<T, kFirst>::SetHairFloat(std::uint32_t constant, float value) {
    const std::int32_t index = HairIndex(constant);
    if (index >= 0) SetShaderParamFloat(this->m_constantSet, static_cast<std::uint32_t>(index), value);
}

// Prepares one draw and returns the number of patches, groups times strandGroups; 0 means there is
// nothing to draw. Both outputs are optional and are cleared first, so an early return leaves no
// old counts. The pointer is cast unchecked and must refer to an S_HAIR_TESSELLATION.
template <class T, int kFirst>
std::uint32_t CTessellatedHairShaderAdapter<T, kFirst>::TessellationQuery(const void* draw, std::uint32_t* groups,
                                                                          std::uint32_t* strandGroups) {
    if (groups) *groups = 0;
    if (strandGroups) *strandGroups = 0;
    const auto* hair = static_cast<const S_HAIR_TESSELLATION*>(draw);
    m_currentHair = hair;
    if (!hair) return 0;
    if constexpr (!kShadow) {
        // Set ahead of the precomputed return so that both ways of drawing receive the centre.
        const std::int32_t centre = HairIndex(kHairWCenter);
        const float c[4] = {hair->centre.x, hair->centre.y, hair->centre.z, hair->centre.w};
        if (centre >= 0) SetConstantVectorCached(this->m_constantSet, static_cast<std::uint32_t>(centre), c);
        // Precomputed strands need one draw and no hull or domain buffers, hence the 1 by 1 loop
        // and the return before anything is bound. The shadow form does not look at this flag and
        // tessellates regardless.
        if (hair->precomputed) {
            if (groups) *groups = 1;
            if (strandGroups) *strandGroups = 1;
            return 1;
        }
    }
    CDX11SynergisticGraphicsContext* context = this->m_context;
    if (context) {
        for (std::uint32_t s = 0; s < S_HAIR_TESSELLATION::kHullViews; ++s) hair::PutBufferView(context, kHullStage, s, hair->views[s]);
        for (std::uint32_t s = 0; s < S_HAIR_TESSELLATION::kDomainViews; ++s)
            hair::PutBufferView(context, kDomainStage, s, hair->views[S_HAIR_TESSELLATION::kHullViews + s]);
    }
    // Shadows draw a fifth of the strands, five times as wide.
    SetHairFloat(kHairNumLod, kShadow ? hair->densityLod / 5.0f : hair->densityLod);
    // segmentCount already includes the closing vertex, so it serves directly as the vertex
    // maximum.
    SetHairInt(kHairMaxHairVerts, static_cast<std::int32_t>(hair->segmentCount));
    SetHairFloat(kHairWidthLod, kShadow ? hair->widthLod * 5.0f : hair->widthLod);
    if constexpr (!kShadow) SetHairFloat(kHairMaxHairLength, hair->maxHairLength);
    const std::uint32_t g = HairSegmentGroups(hair->segmentCount);
    const std::uint32_t k = HairStrandGroups(hair->density, hair->guideCount);
    if (groups) *groups = g;
    if (strandGroups) *strandGroups = k;
    return g * k;
}

template <class T, int kFirst>
void CTessellatedHairShaderAdapter<T, kFirst>::EndTessellation() {
    // Empties the slots that the query fills. DrawTessellatedHair also comes here when the pass or
    // the query failed, so nothing may be assumed to be bound or remembered.
    if (CDX11SynergisticGraphicsContext* context = this->m_context) {
        for (std::uint32_t s = 0; s < S_HAIR_TESSELLATION::kHullViews; ++s) hair::PutBufferView(context, kHullStage, s, nullptr);
        for (std::uint32_t s = 0; s < S_HAIR_TESSELLATION::kDomainViews; ++s) hair::PutBufferView(context, kDomainStage, s, nullptr);
    }
    m_currentHair = nullptr;
}

template <class T, int kFirst>
bool CTessellatedHairShaderAdapter<T, kFirst>::BeginTessellationPass(std::uint32_t index) {
    // The outer loop's index becomes the first vertex along the strand: group 2 starts at 128.
    // This only sets the constant; the Apply before the draw commits it.
    SetHairInt(kHairSubHairFirstVert, static_cast<std::int32_t>(index * kHairsPerGroup));
    return true;
}

template <class T, int kFirst>
bool CTessellatedHairShaderAdapter<T, kFirst>::BeginTessellationSubPass(std::uint32_t index) {
    // The inner loop does the same across strands: group 3 starts at strand 192.
    SetHairInt(kHairFirstPatchHair, static_cast<std::int32_t>(index * kHairsPerGroup));
    return true;
}

template <class T, int kFirst>
void CTessellatedHairShaderAdapter<T, kFirst>::DrawTessellationPatch(const void* draw) {
    // Works from the record remembered by the query rather than from its argument, so without a
    // preceding successful query it draws nothing.
    CDX11SynergisticGraphicsContext* context = this->m_context;
    const S_HAIR_TESSELLATION* hair = m_currentHair;
    if (!context || !hair) return;
    (void)draw;
    if (!kShadow && hair->precomputed) {
        hair::PutBufferView(context, kVertexStage, kHairVertexSlot, hair->vertexView);
        if (hair->arguments) {
            // Four words: the command, a zero and a pointer filling the last two. Commit takes the
            // end of what was written, so the reserved size and the p + 4 must stay equal. If no
            // space is given, the draw is skipped but the vertex slot is still emptied below.
            if (std::uint32_t* p = context->Reserve(4)) {
                p[0] = GfxWord(kGfxDrawInstancedIndirect, kStripKind);
                p[1] = 0;
                GfxPutPointer(p + 2, hair->arguments);
                context->Commit(p + 4);
                context->EndCommand();
            }
        }
        hair::PutBufferView(context, kVertexStage, kHairVertexSlot, nullptr);
        return;
    }
    // One control point a strand of the group: the hull stage spreads each into its
    // segments.
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDraw, kPatchKind);
        p[1] = 0;
        // The count is fixed, even for a last group that is only partly filled: 240 strands in 4
        // groups send 256 points.
        p[2] = kHairsPerGroup;
        context->Commit(p + 3);
        context->EndCommand();
    }
}

// Copies the material values of the hair's parameter set into the shader's constants, matched by
// name. A missing model or record, or a set index past the model's count, leaves the constants as
// they are.
void ApplyHairParameterSet(CShader* shader, const CHairObject& hair) {
    if (!shader || !shader->m_constantSet || !hair.m_model || !hair.m_record) return;
    const std::uint32_t setIndex = HairHeader(*hair.m_record).parameterSet;
    if (setIndex >= hair.m_model->m_paramSetCount) return;
    CShaderConstantSet* constants = shader->m_constantSet;
    const S_MODEL_PARAM_SET& set = hair.m_model->m_paramSets[setIndex];
    for (std::uint32_t i = 0; i < set.count; ++i) {
        const S_MODEL_SHADER_PARAM& p = set.params[i];
        // Only single named values go through; arrays and entries of binding kind 1 are passed
        // over.
        if (p.bindingKind == 1 || !p.name || !p.value || p.elementCount != 1) continue;
        const std::uint32_t index = CShaderConstantTable::FindIndex(constants->m_table, p.name);
        // A name the shader does not have yields an index outside the set and is skipped, so a
        // material may carry more parameters than the shader uses.
        if (index >= constants->GetConstantCount()) continue;
        float v[4] = {0, 0, 0, 0};
        // The size is tested before the copy so that a short value is skipped rather than read
        // past its end. Type 1 is taken as one float, types 4 and 7 as four; other types are
        // ignored.
        if (p.valueType == 1 && p.valueSize >= 4) {
            std::memcpy(v, p.value, 4);
            SetShaderParamFloat(constants, index, v[0]);
        } else if ((p.valueType == 4 || p.valueType == 7) && p.valueSize >= 16) {
            std::memcpy(v, p.value, 16);
            SetConstantVectorCached(constants, index, v);
        }
    }
}

// Returns the number of patches issued, or 0 if the shader is missing or does not begin. After a
// successful Begin, the three closing calls run whatever happened in between, so a failed pass or
// an empty query still leaves the shader ended and its buffers unbound.
std::uint32_t DrawTessellatedHair(CShader* shader, const S_HAIR_TESSELLATION& hair) {
    if (!shader || !shader->Begin()) return 0;
    std::uint32_t drawn = 0;
    std::uint32_t groups = 0, strandGroups = 0;
    // The order counts: the query needs the pass begun, and tessellation starts only once the
    // query has reported something to draw.
    if (shader->BeginPass(0) && shader->TessellationQuery(&hair, &groups, &strandGroups) != 0 &&
        shader->BeginTessellation()) {
        for (std::uint32_t g = 0; g < groups; ++g) {
            if (!shader->BeginTessellationPass(g)) continue;
            for (std::uint32_t k = 0; k < strandGroups; ++k) {
                if (!shader->BeginTessellationSubPass(k)) continue;
                // The group's first segment and strand are constants the passes set:
                // committed before each draw.
                shader->Apply();
                shader->DrawTessellationPatch(&hair);
                shader->EndTessellationSubPass();
                ++drawn;
            }
            shader->EndTessellationPass();
        }
    }
    shader->EndTessellation();
    shader->EndPass();
    // The hull and domain programs go with the shader's end: later draws have none.
    shader->End();
    return drawn;
}

// Draws the hair for one camera, with shadows when a receiver is given, and returns the number of
// patches. Without a shader or state manager it returns 0 and changes nothing.
std::uint32_t DrawTessellatedHairSeen(CShader* shader, const CHairObject& object, const S_HAIR_TESSELLATION& hair,
                                      const S_CAMERA& camera, CShadowMapper* receiver) {
    CShaderStateManager* state = shader ? shader->m_stateManager : nullptr;
    if (!state) return 0;
    // The shader's Begin takes the receiver's cascades from the scene (its technique
    // receives them); sampling them is the state manager's shadow mode.
    S_SCENE_VIEW_BLOCK scene{};
    scene.m_camera = &camera;
    scene.m_shadowMapper = receiver;
    // The scene block lives on this function's stack, so the previous pointer must be put back
    // before any return; otherwise the state manager would keep a dangling one.
    S_SCENE_VIEW_BLOCK* const previous = state->GetSceneContext();
    state->SetSceneContext(&scene);
    const std::uint32_t sampling = state->m_shadowSampleMode;
    const std::uint32_t wanted = receiver ? 1u : 0u;
    // The mode is 1 with a receiver and 0 without. The constants are refreshed right after the
    // field changes, here and when it is restored, so that the two agree.
    if (sampling != wanted) {
        state->m_shadowSampleMode = wanted;
        state->SetSampleModeConstants();
    }
    // The strands are placed in the world: the camera's transform without a model.
    SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, camera.viewProjection);
    const float eye[4] = {camera.eye.x, camera.eye.y, camera.eye.z, 1.0f};
    SetConstantVectorCached(state->Set(kSetEye), kEye, eye);
    // The material goes in after the transform and eye but before the draw, whose Apply calls
    // commit the constants.
    ApplyHairParameterSet(shader, object);
    const std::uint32_t drawn = DrawTessellatedHair(shader, hair);
    // The cascade maps are the next frame's targets: no pixel slot keeps one bound.
    if (receiver && shader->m_context) {
        // Empties each occupied pixel slot, whatever texture it holds, so a later draw has to bind
        // its own again.
        for (std::uint32_t i = 0; i < kGfxTextureSlots; ++i)
            if (shader->m_context->m_boundTextures[kGfxPixelStage][i] != nullptr)
                shader->m_context->BindTextureCached(kGfxPixelStage, i, nullptr);
    }
    if (sampling != wanted) {
        state->m_shadowSampleMode = sampling;
        state->SetSampleModeConstants();
    }
    state->SetSceneContext(previous);
    return drawn;
}

// The adapter's members are defined in this source file, so the forms used elsewhere are
// instantiated here. A further base class or first index needs its own line.
template class CTessellatedHairShaderAdapter<CPhysicallyBasedAnisotropicShader, 7>;
template class CTessellatedHairShaderAdapter<CShadowMapShader, 7>;

// ---- the colour form ----------------------------------------------------------------

std::uint8_t HairNoiseByte(std::uint32_t column, std::uint32_t row) {
    // Hashes the texel position with unsigned arithmetic, whose wrap-around is well defined, so
    // the same position gives the same byte on every run.
    const std::uint32_t m = 57u * row + column;
    const std::uint32_t n = m ^ (m << 13);
    const std::uint32_t h = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    const double v = static_cast<double>(h) / 1073741824.0;
    // h runs from 0 to 2^31 - 1, so v lies in [0, 2) and the result falls from 255 towards 0: h =
    // 0 gives 255, and h = 2^30 gives v = 1 and 127.5, cut to 127.
    const double byte = (1.0 - v + 1.0) * 0.5 * 255.0;
    return static_cast<std::uint8_t>(std::min(255.0, std::trunc(byte)));
}

CTessellatedHairShader::~CTessellatedHairShader() { ReplaceHeldResource(&m_noiseTexture, nullptr); }

void CTessellatedHairShader::Destroy() {
    // Goes through SetResource so that the held texture and the view are cleared together; the
    // built view points inside the texture and must not outlive it.
    SetResource(kNoiseResource, nullptr, nullptr);
    CTessellatedHairShaderAdapter::Destroy();
}

bool CTessellatedHairShader::BuildNoiseTexture(CDX11GraphicsDevice* device) {
    if (!device) return false;
    CDX11Texture* texture = nullptr;
    // Tries the format codes in this order and keeps the first for which the device returns a
    // texture.
    for (std::uint32_t code : {0u, 1u, 33u}) {
        texture = device->CreateShaderTexture(kNoiseSize, kNoiseSize, 1, code, 0);
        if (texture) break;
    }
    if (!texture) return false;
    void* bits = nullptr;
    const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
    // A row takes four bytes per texel, and with a smaller pitch the rows would run into each
    // other. Only a lock that gave memory is undone; the texture is released in both cases.
    if (!bits || pitch < kNoiseSize * 4) {
        if (bits) texture->UnlockRect(0);
        ReleaseRefLocked(texture);
        return false;
    }
    for (std::uint32_t r = 0; r < kNoiseSize; ++r) {
        std::uint8_t* row = static_cast<std::uint8_t*>(bits) + std::uint64_t{pitch} * r;
        // All four bytes of a texel get the same value, so the order of the channels makes no
        // difference.
        for (std::uint32_t c = 0; c < kNoiseSize; ++c) std::memset(row + 4 * c, HairNoiseByte(c, r), 4);
    }
    texture->UnlockRect(0);
    // The shader takes its own hold on the texture first; only then can the reference from
    // creation be released without losing it.
    SetResource(kNoiseResource, &texture->m_binding, texture);
    ReleaseRefLocked(texture);
    return true;
}

void CTessellatedHairShader::Apply() {
    // Built on first use. A failed build leaves the member null, so the next Apply tries again.
    if (!m_noiseTexture) BuildNoiseTexture(CDX11GraphicsDevice::GetInstance());
    if (m_noiseView) {
        // The noise goes to whichever texture slot its sampler is paired with, and it must be
        // pending before the base Apply runs.
        const std::uint32_t slot = m_samplerBlock.banks[0][SamplerPlace(kNoiseSampler)].textureSlot;
        if (slot < kShaderTextureSlots) m_pendingTextures[slot] = m_noiseView;
    }
    CTessellatedHairShaderAdapter::Apply();
}

void CTessellatedHairShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (id != kNoiseResource) {
        CTessellatedHairShaderAdapter::SetResource(id, texture, owner);
        return;
    }
    // Apply tests the owner and not the view, so a texture set without an owner is replaced by the
    // built noise.
    ReplaceHeldResource(&m_noiseTexture, texture ? owner : nullptr);
    m_noiseView = texture;
}

// ---- the shadow form ----------------------------------------------------------------

bool CTessellatedHairShadowMapShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    // Word 1 of the parameter block must agree as well as whatever the base compares; a difference
    // there alone means another set of programs.
    if (!CTessellatedHairShaderAdapter::MatchesParameterSet(candidate, desired)) return false;
    return ParameterBlockWord(this, candidate, 1) == ParameterBlockWord(this, desired, 1);
}
