/*
 * Renders casters into a light's shadow map: takes the target textures, fits the light's
 * view-projection to receivers and casters, and brackets each pass with state that is saved and
 * put back. The usual order is a target setter, then reset, focus and fit, then
 * BeginShadowMapperPass and EndShadowMapperPass around the draws. Two bit masks with one bit per
 * pass link these steps: a target setter marks all passes for clearing, the fit says which have
 * casters, and the begin step reads and updates both. The bias vector in constant slot 0 is shared
 * by the bias setters and the pass set-up. The constructors install a body table whose entries
 * forward to the Base methods here.
 */
#include "engine/shadow/ShadowMapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathPerpendicular.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "platform/Assert.h"

namespace fzgl {

namespace {

constexpr std::uint32_t kDepthKind = 5;
constexpr std::uint32_t kCopyDepthOnPop = kShadowCopyDepthOnPop;

// One bit per pass: 4 passes give 0xF and 0 give 0. From 32 up the full mask is returned directly,
// because shifting a 32-bit value by 32 is undefined.
std::uint32_t AllPasses(std::uint32_t passCount) {
    return passCount >= 32 ? 0xFFFFFFFFu : (1u << passCount) - 1u;
}

// Stores `value` into `slot` holding one reference on it, releasing the old one.
template <class T>
void StoreReferenced(T*& slot, T* value) {
    // The new reference is taken before the old one is dropped, so storing the object already in
    // the slot cannot destroy it in between.
    if (value) AddRefLocked(value);
    if (slot) ReleaseRefLocked(slot);
    slot = value;
}

// The recorded state is updated only after the command has been written; if Reserve fails, the
// state still shows the old value and a later call tries again.
void RecordMapperDepthBiasEnable(CDX11SynergisticGraphicsContext* context, bool on) {
    if ((context->m_states.depthBiasEnable != 0) == on) return;
    std::uint32_t* p = context->Reserve(1);
    if (!p) return;
    p[0] = GfxWord(kGfxSetDepthBiasEnable, on ? 1u : 0u);
    context->Commit(p + 1);
    context->m_states.SetDepthBiasEnable(on);
}

// Rewrites x and y and carries z and w over from the slot. x holds half the constant bias and
// SetCasterPassStates doubles it again: a constant bias of 1 is stored as 0.5 and recorded as 1. A
// set m_negateBias flips both signs.
void WriteBiasXY(CShadowMapper* mapper) {
    if (!mapper->m_constantSet) return;
    Vector4 bias = GetShadowBias(*mapper);
    const float sign = mapper->m_negateBias ? -1.0f : 1.0f;
    bias.x = sign * mapper->m_constantBias * 0.5f;
    bias.y = sign * mapper->m_minSlopeBias;
    SetConstantVectorCached(mapper->m_constantSet, 0, &bias.x);
}

// What SetTarget and SetTargets do with a newly given map's kind.
void TakeMapKind(CShadowMapper* mapper, std::uint32_t kind) {
    mapper->m_kind = kind;
    mapper->m_depthMap = kind == kDepthKind ? 1 : 0;
    if (mapper->m_negateBias) {
        // Cleared before WriteBiasXY, which reads the flag to choose the sign; the other order
        // would store the negated bias again.
        mapper->m_negateBias = 0;
        WriteBiasXY(mapper);
    }
}

}  // namespace

// Gives the surface a pass renders into, or null. A negative slice means the texture's first
// surface. Otherwise a block of MipCount surfaces comes ahead of the slices, so the top mip of
// slice 1 in a texture with 3 mips is surface 3 * (1 + 1) = 6.
CDX11Surface* ShadowMapperPassSurface(const CShadowMapper& mapper) {
    const CDX11Texture* target = mapper.m_targets[0];
    if (!target || !target->m_surfaces) return nullptr;
    if (mapper.m_arraySlice < 0) return &target->m_surfaces[0];
    if (target->SliceCount() < 2) return nullptr;
    const std::uint32_t index =
        target->m_binding.MipCount() * (static_cast<std::uint32_t>(mapper.m_arraySlice) + 1u);
    return index < target->m_surfaceCount ? &target->m_surfaces[index] : nullptr;
}

namespace {

// Saves the colour-write bits of `count` targets (at least target 0) into the two bytes.
void SaveColorWrites(CShadowMapper* mapper, const CDX11SynergisticGraphicsContext* context, std::uint32_t count) {
    // Byte 0 collects the colour bits and byte 1 the alpha bits, bit i for target i.
    // RestorePassStates treats a bit that was not saved as writes off, so the count here must
    // cover the targets the pass binds.
    mapper->m_savedColorWrites[0] = mapper->m_savedColorWrites[1] = 0;
    for (std::uint32_t i = 0; i < std::max(count, 1u) && i < 8; ++i) {
        if (context->m_states.colorWrite[i]) mapper->m_savedColorWrites[0] |= static_cast<std::uint8_t>(1u << i);
        if (context->m_states.alphaWrite[i]) mapper->m_savedColorWrites[1] |= static_cast<std::uint8_t>(1u << i);
    }
}

}  // namespace

// Puts the records into their empty state. The memset has to come first: empty bounds, the minNear
// values and the identity light view are not all zeros and would be wiped by it. It also zeroes
// the set-up, so the light must be given again afterwards.
void ResetShadowMapperFits(ShadowMapperFits* fits) {
    std::memset(fits, 0, sizeof *fits);
    fits->directionalFit.receiverBounds = kEmptyBoundingBox;
    fits->directionalFit.casterBounds = kEmptyBoundingBox;
    fits->directionalFit.depthRange = kShadowFloatMax;
    fits->spotFit.receiverExtent = fits->spotFit.casterExtent = kEmptyExtent;
    fits->spotFit.minNear = 1e-5f;
    fits->pointFit.receiverExtent = fits->pointFit.casterExtent = kEmptyExtent;
    fits->pointFit.minNear = 1e-5f;
    for (int r = 0; r < 4; ++r) fits->lightView.m[r][r] = 1.0f;
}

// Sorts a format code into a class by its low seven bits, so 0x85 is treated like 5 and gives the
// depth kind. Unlisted codes give kNoMapKind, which SetShadowMapperTargets refuses.
std::uint32_t GetMapKind(std::uint32_t formatCode) {
    switch (formatCode & 0x7Fu) {
    case 0: case 1: case 9: case 10: case 33: case 34: return 0;
    case 25: case 28: case 52: case 59: return 1;
    case 26: case 29: case 53: case 60: return 2;
    case 2: case 3: case 4: case 11: case 12: case 13: case 14: case 22: case 23: case 35: case 36: case 42:
    case 70: case 76: case 77: return 3;
    case 5: case 19: case 20: case 21: case 31: case 32: case 78: case 79: case 108: case 109: case 110:
        return kDepthKind;
    default: return CShadowMapper::kNoMapKind;
    }
}

// Rebuilds the low 32 bits of a sampler word and keeps the high 32. The u and v address fields
// become 1, bits 8 to 15 and 27 to 31 survive, and bits 16 and 20 follow `compare`; the rest are
// cleared. With compare on, low bits of 0xFFFFFFFF become 0xF811FF11. Bit 31, which
// BaseSelectAlternateViews switches, therefore outlives a change of target.
std::uint64_t ShadowTargetSamplerWord(std::uint64_t word, bool compare) {
    const std::uint64_t c = compare ? 1u : 0u;
    const std::uint64_t low = (word & 0xFF11u) | 0x11u;
    const std::uint64_t next = ((word >> 16) & 0xF800u) | c | (c << 4);
    return (word & ~0xFFFFFFFFull) | (next << 16) | low;
}

// Reads the bias back from constant slot 0, so it includes a slope that ApplyDerivedSlopeBias put
// there. Without a constant set all four components are zero.
Vector4 GetShadowBias(const CShadowMapper& mapper) {
    Vector4 v{0, 0, 0, 0};
    if (mapper.m_constantSet) std::memcpy(&v, mapper.m_constantSet->Slot(0)->value.bytes, sizeof v);
    return v;
}

// The two bias values are kept even without a constant set. With one, w is stored first and
// WriteBiasXY then reads the slot back, so the new alpha reference survives its write. z is not
// changed.
void SetShadowMapperBias(CShadowMapper* mapper, float constantBias, float minSlopeBias, float alphaReference) {
    mapper->m_constantBias = constantBias;
    mapper->m_minSlopeBias = minSlopeBias;
    if (!mapper->m_constantSet) return;
    Vector4 bias = GetShadowBias(*mapper);
    bias.w = alphaReference;
    SetConstantVectorCached(mapper->m_constantSet, 0, &bias.x);
    WriteBiasXY(mapper);
}

namespace {

// The base mapper's bodies behind the class's operations (see SceneInputs.h).
class CBaseShadowMapperBodies final : public IShadowMapperBodies {
public:
    void Release(CShadowMapper* m) override { m->BaseRelease(); }
    void Destroy(CShadowMapper* m) override { m->BaseDestroy(); }
    bool SetTarget(CShadowMapper* m, CDX11Texture* t, CDX11Surface* p, std::uint32_t f) override {
        return m->BaseSetTarget(t, p, f);
    }
    bool SetTargetKeepMasks(CShadowMapper* m, CDX11Texture* t, CDX11Surface* p) override {
        return m->BaseSetTargetKeepMasks(t, p);
    }
    bool SetTargetSlice(CShadowMapper* m, CDX11Texture* t, std::int32_t s, CDX11Surface* p, std::uint32_t f) override {
        return m->BaseSetTargetSlice(t, s, p, f);
    }
    bool SetTargetSliceKeepMasks(CShadowMapper* m, CDX11Texture* t, std::int32_t s, CDX11Surface* p,
                                 std::uint32_t f) override {
        return m->BaseSetTargetSliceKeepMasks(t, s, p, f);
    }
    void SetCompareSampling(CShadowMapper* m, bool enable) override { m->BaseSetCompareSampling(enable); }
    bool Focus(CShadowMapper* m) override { return m->BaseFocus(); }
    void Fit(CShadowMapper* m) override { m->BaseFit(); }
    bool BeginPass(CShadowMapper* m, CDX11SynergisticGraphicsContext* c, std::uint32_t pass) override {
        return m->BaseBeginPass(c, pass);
    }
    void EndPass(CShadowMapper* m, CDX11SynergisticGraphicsContext* c) override { m->BaseEndPass(c); }
    bool ResetFit(CShadowMapper* m) override { return m->BaseResetFit(); }
    void SelectAlternateViews(CShadowMapper* m) override { m->BaseSelectAlternateViews(); }
    void RestoreDefaultViews(CShadowMapper* m) override { m->BaseRestoreDefaultViews(); }
    void ApplyToReceiver(CShadowMapper* m, CShader* shader) override { m->BaseApplyToReceiver(shader); }
};

// The class has no fields, so one instance can serve all mappers.
CBaseShadowMapperBodies g_baseShadowMapperBodies;

} // namespace

CShadowMapper::CShadowMapper() {
    s_bodies = &g_baseShadowMapperBodies;
}

CShadowMapper::CShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits, IMemoryAllocator* allocator)
    : m_constantSet(biasConstants), m_allocator(allocator), m_fits(fits) {
    s_bodies = &g_baseShadowMapperBodies;
    if (m_fits) {
        // The reset zeroes the set-up, so the default light kind must be written after it.
        ResetShadowMapperFits(m_fits);
        m_fits->setup.lightKind = kShadowLightDirectional;
    }
    if (m_constantSet) {
        // x of 0.5 stands for a constant bias of 1, since the pass doubles it, and w of 0.8
        // becomes an alpha reference of 255 * 0.8 = 204.
        const Vector4 initial{0.5f, 0.0f, 1.0f, 0.8f};
        SetConstantVectorCached(m_constantSet, 0, &initial.x);
    }
}

// Drops one reference per filled slot and nulls it, so a second call finds nothing to release. A
// target held in both m_targets and m_boundTargets has a separate reference for each. The constant
// set, fit records and allocator are not released here.
void CShadowMapper::BaseRelease() {
    auto drop = [](auto*& p) {
        if (p) ReleaseRefLocked(p);
        p = nullptr;
    };
    drop(m_jitterVolume);
    for (auto*& t : m_extraTargets) drop(t);
    for (auto*& t : m_partnerTargets) drop(t);
    for (auto*& t : m_targets) drop(t);
    for (auto*& t : m_boundTargets) drop(t);
    drop(m_auxiliaryTexture);
}

void CShadowMapper::BaseDestroy() {
    // Copied out first because members may not be read once the destructor has run. A mapper
    // without an allocator is left alive and untouched.
    IMemoryAllocator* allocator = m_allocator;
    if (!allocator) return;
    this->~CShadowMapper();
    allocator->Free(this);
}

// Replaces the first target and its partner surface and restarts the masks: with 4 passes the
// clear mask becomes 0xF and the render mask 0, so nothing is drawn until a fit reports casters. A
// null texture empties the slot but leaves the map kind as it was.
bool CShadowMapper::BaseSetTarget(CDX11Texture* texture, CDX11Surface* partner, std::uint32_t flag) {
    (void)flag;
    if (texture) {
        // The kind must be taken before the sampler word is built, since the compare bits depend
        // on m_depthMap.
        TakeMapKind(this, GetMapKind(texture->GetFormatKind()));
        texture->m_binding.m_samplerWord =
            ShadowTargetSamplerWord(texture->m_binding.m_samplerWord, m_depthMap || m_forceCompare);
    }
    StoreReferenced(m_targets[0], texture);
    StoreReferenced(m_partnerTargets[0], partner);
    m_renderMask = 0;
    m_clearMask = AllPasses(m_passCount);
    if (m_fits) {
        m_fits->directionalFit.resolutionX = texture ? texture->m_binding.m_width : 0;
        m_fits->directionalFit.resolutionY = texture ? texture->m_binding.m_height : 0;
    }
    m_arraySlice = -1;
    // A plain pointer into the texture, valid only while the references in m_targets and
    // m_boundTargets keep that texture alive.
    m_maps[0] = texture ? &texture->m_binding : nullptr;
    StoreReferenced(m_boundTargets[0], texture);
    return true;
}

bool CShadowMapper::BaseSetTargetKeepMasks(CDX11Texture* texture, CDX11Surface* partner) {
    // BaseSetTarget resets both masks, so they are saved around it; passes already cleared or
    // fitted keep their status on the new texture.
    const std::uint32_t clear = m_clearMask, render = m_renderMask;
    const bool ok = CShadowMapper::BaseSetTarget(texture, partner, 0);
    m_clearMask = clear;
    m_renderMask = render;
    return ok;
}

bool CShadowMapper::BaseSetTargetSlice(CDX11Texture* texture, std::int32_t slice, CDX11Surface* partner,
                                   std::uint32_t flag) {
    // SetTarget comes first because BaseSetTarget sets m_arraySlice to -1 and would undo a slice
    // stored earlier. With a null texture the slice is left as SetTarget set it.
    const bool ok = SetTarget(texture, partner, flag);
    if (texture) m_arraySlice = slice;
    return ok;
}

bool CShadowMapper::BaseSetTargetSliceKeepMasks(CDX11Texture* texture, std::int32_t slice, CDX11Surface* partner,
                                            std::uint32_t flag) {
    const std::uint32_t clear = m_clearMask, render = m_renderMask;
    const bool ok = SetTargetSlice(texture, slice, partner, flag);
    m_clearMask = clear;
    m_renderMask = render;
    return ok;
}

void CShadowMapper::BaseSetCompareSampling(bool enable) {
    m_forceCompare = enable ? 1 : 0;
    // A depth map keeps comparison on even when `enable` is false. Only bits 16 and 20 change, so
    // address modes set by SetShadowTargetAddressModes are kept, which ShadowTargetSamplerWord
    // would not do for u and v.
    const std::uint64_t c = (m_depthMap || enable) ? 1u : 0u;
    for (CDX11Texture* t : m_targets) {
        if (!t) continue;
        std::uint64_t& w = t->m_binding.m_samplerWord;
        w = (w & ~(0x11ull << 16)) | (c << 16) | (c << 20);
    }
}

// Fits the receiver side for the current light kind and tells whether receivers were found. It
// gives false without fit records or for an unknown kind. The spot case takes its answer from the
// record, not from the call.
bool CShadowMapper::BaseFocus() {
    if (!m_fits) return false;
    ShadowMapperFits& f = *m_fits;
    bool found = false;
    switch (f.setup.lightKind) {
    case kShadowLightDirectional:
        found = FocusDirectionalShadow(&f.directionalFit, &f.lightView, f.setup, m_pendingReceivers);
        break;
    case kShadowLightPoint: found = FocusPointShadow(&f.pointFit, &f.lightView, f.setup, m_pendingReceivers); break;
    case kShadowLightSpot:
        FocusSpotShadow(&f.spotFit, &f.lightView, f.setup, m_pendingReceivers);
        found = f.spotFit.hasReceivers != 0;
        break;
    default: break;
    }
    // The receiver list serves one focus; the next call passes null unless a new list has been
    // set.
    m_pendingReceivers = nullptr;
    return found;
}

// Turns the gathered bounds into the view-projection and depth terms. hasCasters becomes the
// render mask, so with 0 no pass draws and BaseBeginPass at most clears the map.
void CShadowMapper::BaseFit() {
    if (!m_fits) return;
    ShadowMapperFits& f = *m_fits;
    auto* depth = reinterpret_cast<ShadowDepthParams*>(m_depthParams);
    switch (f.setup.lightKind) {
    case kShadowLightDirectional:
        FitDirectionalShadowProjection(&f.directionalFit, &m_viewProjection, &f.lightView, depth, &f.setup);
        m_renderMask = f.directionalFit.hasCasters;
        break;
    case kShadowLightPoint:
        FitPointShadowProjection(&f.pointFit, &m_viewProjection, f.lightView, depth);
        m_renderMask = f.pointFit.hasCasters;
        break;
    case kShadowLightSpot:
        FitSpotShadowProjection(&f.spotFit, &m_viewProjection, f.lightView, depth);
        m_renderMask = f.spotFit.hasCasters;
        break;
    default: break;
    }
}

// Empties the bounds and flags of the current light kind alone. Unlike ResetShadowMapperFits it
// keeps the set-up, the minNear values and the map resolution, so it can run again before each new
// fit.
bool CShadowMapper::BaseResetFit() {
    if (!m_fits) return false;
    ShadowMapperFits& f = *m_fits;
    switch (f.setup.lightKind) {
    case kShadowLightDirectional:
        f.directionalFit.receiverBounds = f.directionalFit.casterBounds = kEmptyBoundingBox;
        f.directionalFit.hasReceivers = f.directionalFit.hasCasters = 0;
        f.directionalFit.depthRange = kShadowFloatMax;
        return true;
    case kShadowLightPoint:
        f.pointFit.receiverExtent = f.pointFit.casterExtent = kEmptyExtent;
        f.pointFit.hasReceivers = f.pointFit.hasCasters = 0;
        f.pointFit.lightPosition = Vector4{0, 0, 0, 0};
        return true;
    case kShadowLightSpot:
        f.spotFit.receiverExtent = f.spotFit.casterExtent = kEmptyExtent;
        f.spotFit.hasReceivers = f.spotFit.hasCasters = 0;
        return true;
    default: return false;
    }
}

// Bit 31 is set for maps sampled with comparison and cleared for the others; words that already
// agree are not written. BaseRestoreDefaultViews clears the bit whatever the kind.
void CShadowMapper::BaseSelectAlternateViews() {
    const std::uint64_t bit = (m_depthMap || m_forceCompare) ? 1ull << 31 : 0;
    for (CDX11Texture* t : m_targets)
        if (t && (t->m_binding.m_samplerWord & (1ull << 31)) != bit)
            t->m_binding.m_samplerWord = (t->m_binding.m_samplerWord & ~(1ull << 31)) | bit;
}

void CShadowMapper::BaseRestoreDefaultViews() {
    for (CDX11Texture* t : m_targets)
        if (t) t->m_binding.m_samplerWord &= ~(1ull << 31);
}

// The parameters run constant then slope, but the packet and m_states.SetDepthBias take slope
// first; mixing them up would swap the two biases. As with the other cached states, the stored
// values change only once the command is written.
void SetDepthBiasCached(CDX11SynergisticGraphicsContext* context, float constant, float slope) {
    if (context->m_states.depthBias == constant && context->m_states.slopeBias == slope) return;
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = kGfxSetDepthBias;
    p[1] = GfxFloatBits(slope);
    p[2] = GfxFloatBits(constant);
    context->Commit(p + 3);
    context->m_states.SetDepthBias(slope, constant);
}

// Derives the slope bias from the projection's depth term, never below m_minSlopeBias. With a
// scale of 0.002, a minimum of 1 and a term of -0.001 the result is 2; a term of +0.001 gives -2,
// so the minimum of 1 wins. Terms near zero are skipped to avoid a huge quotient, and the bias in
// the slot is then returned unchanged.
Vector4 ApplyDerivedSlopeBias(CShadowMapper* mapper, float depthTerm) {
    Vector4 bias = GetShadowBias(*mapper);
    if (mapper->m_slopeBiasScale > 0.0f && std::fabs(depthTerm) > 1.1920929e-5f && mapper->m_constantSet) {
        bias.y = std::max(-(mapper->m_slopeBiasScale / depthTerm), mapper->m_minSlopeBias);
        SetConstantVectorCached(mapper->m_constantSet, 0, &bias.x);
    }
    return bias;
}

void SetCasterPassStates(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context, const Vector4& bias) {
    // All five values are read before the first command is recorded, as recording overwrites the
    // states they come from. RestorePassStates puts them back for depth maps, the only maps
    // BaseBeginPass calls this for.
    mapper->m_savedDepthBias[0] = context->m_states.depthBias;
    mapper->m_savedDepthBias[1] = context->m_states.slopeBias;
    mapper->m_savedAlphaFunc[0] = context->m_states.alphaFunc;
    mapper->m_savedAlphaFunc[1] = context->m_states.alphaRef;
    mapper->m_savedDepthBiasEnable = context->m_states.depthBiasEnable;
    RecordMapperDepthBiasEnable(context, true);
    // Doubling undoes the half that WriteBiasXY stored. The alpha reference below is cut to a
    // whole number, so 0.5 gives 127.
    SetDepthBiasCached(context, 2.0f * bias.x, bias.y);
    RecordAlphaFunc(context, 4, static_cast<std::uint32_t>(255.0f * bias.w));
}

// With extra targets all bound colours are saved and opened. Without them at most one colour is
// bound, so saving target 0 is enough; a depth map then shuts its writes even if a colour partner
// is bound.
void SetPassColorWrites(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context, std::uint32_t colors,
                        std::uint32_t extras) {
    if (extras) {
        SaveColorWrites(mapper, context, colors);
        for (std::uint32_t i = 0; i < colors; ++i) RecordColorWrite(context, i, 7, true);
        return;
    }
    SaveColorWrites(mapper, context, 1);
    // A depth map writes depth only; a colour map's only target is what it draws.
    if (mapper->m_depthMap) RecordColorWrite(context, 0, 0, false);
    else RecordColorWrite(context, 0, 7, true);
}

std::uint32_t RestorePassStates(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context) {
    // Read while the pass's targets are still pushed: the entry's count says how many colour
    // writes to put back, so this must run before the pop.
    const S_RENDER_TARGET_ENTRY* entry = context->CurrentEntry();
    const std::uint32_t bound = entry && entry->count ? std::min<std::uint32_t>(entry->count, 8) : 1u;
    const std::uint8_t* saved = mapper->m_savedColorWrites;
    for (std::uint32_t i = 0; i < bound; ++i)
        RecordColorWrite(context, i, (saved[0] >> i) & 1u ? 7u : 0u, (saved[1] >> i) & 1u);
    // A colour map changed no depth bias or alpha test, so its saved values may be stale and must
    // not be restored. It returns bit 0, its own colour target, as a pop flag.
    if (!mapper->m_depthMap) return 1;
    SetDepthBiasCached(context, mapper->m_savedDepthBias[0], mapper->m_savedDepthBias[1]);
    RecordMapperDepthBiasEnable(context, mapper->m_savedDepthBiasEnable != 0);
    RecordAlphaFunc(context, mapper->m_savedAlphaFunc[0], mapper->m_savedAlphaFunc[1]);
    return kCopyDepthOnPop;
}

// Pushes the targets for one pass and sets its states. True means the caller may draw and must end
// the pass; after false nothing stays pushed, though the map may have been cleared. The pass index
// must be below m_passCount.
bool CShadowMapper::BaseBeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t pass) {
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    if (!context || pass >= m_passCount || !m_targets[0] || !state) return false;
    CDX11Surface* surface = ShadowMapperPassSurface(*this);
    if (!surface) return false;
    const std::uint32_t bit = 1u << pass;
    const bool mustClear = (m_clearMask & bit) != 0;
    const bool draw = (m_renderMask & bit) != 0;
    // A drawn pass needs a clear next time, an undrawn one does not. Trace one pass with clear 1
    // and render 0: it is cleared and the bit drops to 0, the next empty frame returns at once,
    // and the next frame with casters draws without a clear and sets the bit again.
    m_clearMask = (m_clearMask & ~bit) | (m_renderMask & bit);
    if (!mustClear && !draw) return false;

    // The map may still be bound for sampling from earlier drawing, and Direct3D 11 does not allow
    // a resource to be read and rendered to at the same time.
    for (std::uint32_t slot = 0; slot < 16; ++slot) context->BindTextureCached(kGfxPixelStage, slot, nullptr);

    CDX11Surface* colors[8] = {};
    std::uint32_t n = 0;
    CDX11Surface* depth = nullptr;
    // The pass surface and the partner swap roles: a depth map has a colour partner, which must
    // come ahead of the extra targets, and a colour map has a depth partner.
    if (m_depthMap) {
        if (m_partnerTargets[0]) colors[n++] = m_partnerTargets[0];
        depth = surface;
    } else {
        colors[n++] = surface;
        depth = m_partnerTargets[0];
    }
    for (std::uint32_t e = 0; e < m_extraTargetCount && n < 8; ++e)
        if (m_extraTargets[e] && m_extraTargets[e]->m_surfaces) colors[n++] = &m_extraTargets[e]->m_surfaces[0];

    // Runs for colour maps too, where only its write to constant slot 0 matters; the returned
    // vector is used for depth maps alone.
    const Vector4 bias = ApplyDerivedSlopeBias(this, m_depthParams[0].z);

    std::uint32_t clear = mustClear ? m_clearFlags : 0u;
    const std::uint32_t colorBits = (1u << n) - 1u;
    if (m_depthMap) {
        const float clearDepth = context->m_states.depthMax;
        const bool pushed =
            n ? context->PushRenderTargetsWithDepth(colors, surface, n, 1, static_cast<std::uint8_t>(clear), 0,
                                                    clearDepth, 0)
              : context->PushDepthTarget(surface, 1, static_cast<std::uint8_t>(clear & ~15u), clearDepth, 0);
        if (!pushed) return false;
        // The push has already done the clear, so a pass without casters is popped here, before
        // any state has been saved or changed.
        if (!draw) {
            context->PopRenderTargets(colorBits | m_popFlags | kCopyDepthOnPop);
            return false;
        }
        SetCasterPassStates(this, context, bias);
    } else {
        if (n > 1 && (clear & 15u)) {
            // Each colour target cleared alone: the first to white, the extra targets to 0.
            for (std::uint32_t i = 0; i < n; ++i) {
                if (context->PushRenderTargets(&colors[i], 1, 1, 15, i == 0 ? 0xFFFFFFu : 0u))
                    context->PopRenderTargets(1);
            }
            // The colours are clear by now. Leaving these bits set would make the joint push below
            // clear the extra targets to white as well.
            clear &= ~15u;
        }
        // A colour map without a depth partner has no depth: the frame's is of another size.
        if (!(depth ? context->PushRenderTargetsWithDepth(colors, depth, n, 1, static_cast<std::uint8_t>(clear), 0xFFFFFFu,
                                                          context->m_states.depthMax, 0)
                    : context->PushRenderTargets(colors, n, 1, static_cast<std::uint8_t>(clear), 0xFFFFFFu)))
            return false;
        // Popped before any state changes, so an undrawn colour map leaves nothing behind.
        if (!draw) {
            context->PopRenderTargets(colorBits | m_popFlags);
            return false;
        }
    }
    // The last argument counts the extra targets: n less the depth map's partner, if any, or less
    // the colour map's own target. A depth map with a partner and two extras has n = 3 and passes
    // 2.
    SetPassColorWrites(this, context, n, n - (m_depthMap ? (m_partnerTargets[0] ? 1u : 0u) : 1u));

    RecordScissorEnable(context, true);
    const std::int32_t w = m_targets[0]->m_binding.m_width, h = m_targets[0]->m_binding.m_height;
    // Set after the clear, this keeps casters off the outermost texels, so the border holds its
    // cleared value. A map 1024 wide gets 1 and 1022.
    const std::int32_t rect[4] = {1, 1, w - 2, h - 2};
    context->SetScissorRect(rect);
    SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, m_viewProjection);
    return true;
}

void CShadowMapper::BaseEndPass(CDX11SynergisticGraphicsContext* context) {
    if (!context) return;
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    // Undoes the matrix BaseBeginPass stored, so later draws use the camera again. Without fit
    // records there is no camera matrix to restore and the light's stays in place.
    if (state && m_fits) SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, m_fits->setup.cameraViewProjection);
    std::uint32_t flags = RestorePassStates(this, context);
    // Adds one pop bit per extra target, plus the colour map's own: two extras on a colour map
    // give (1 << 3) - 1 = 7. The count is held at 8, the most that BaseBeginPass binds.
    if (m_extraTargetCount) flags |= (1u << std::min<std::uint32_t>(m_extraTargetCount + (flags & 1u), 8u)) - 1u;
    RecordScissorEnable(context, false);
    context->PopRenderTargets(m_popFlags | flags);
}


// Sets several targets of one kind. The first loop checks all formats before anything is stored,
// so a false result leaves the mapper as it was. Null entries are skipped by the check but still
// empty their slots; slots past `count` keep their contents, and a count above kMaxMaps is cut.
bool SetShadowMapperTargets(CShadowMapper* mapper, CDX11Texture* const* textures, CDX11Surface* const* partners,
                            std::uint32_t count) {
    count = std::min(count, CShadowMapper::kMaxMaps);
    std::uint32_t kind = CShadowMapper::kNoMapKind;
    bool any = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!textures[i]) continue;
        const std::uint32_t k = GetMapKind(textures[i]->GetFormatKind());
        if (k == CShadowMapper::kNoMapKind || (any && k != kind)) return false;
        kind = k;
        any = true;
    }
    TakeMapKind(mapper, kind);
    mapper->m_negateBias = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (textures[i])
            textures[i]->m_binding.m_samplerWord = ShadowTargetSamplerWord(
                textures[i]->m_binding.m_samplerWord, mapper->m_depthMap || mapper->m_forceCompare);
        StoreReferenced(mapper->m_targets[i], textures[i]);
        StoreReferenced(mapper->m_partnerTargets[i], partners ? partners[i] : nullptr);
    }
    mapper->m_renderMask = 0;
    mapper->m_clearMask = AllPasses(mapper->m_passCount);
    for (std::uint32_t i = 0; i < count; ++i) {
        mapper->m_maps[i] = textures[i] ? &textures[i]->m_binding : nullptr;
        StoreReferenced(mapper->m_boundTargets[i], textures[i]);
    }
    return true;
}

// Compares counts, not textures: a call with the current count returns true and stores nothing.
// Use ReplaceShadowMapperExtraTargets to swap textures under the same count. The count must be
// below kMaxExtraTargets.
bool SetShadowMapperExtraTargets(CShadowMapper* mapper, CDX11Texture* const* textures, std::uint32_t count) {
    if (count >= CShadowMapper::kMaxExtraTargets) return false;
    if (count == mapper->m_extraTargetCount) return true;
    for (std::uint32_t i = 0; i < count; ++i) StoreReferenced(mapper->m_extraTargets[i], textures[i]);
    for (std::uint32_t i = count; i < mapper->m_extraTargetCount; ++i)
        StoreReferenced(mapper->m_extraTargets[i], static_cast<CDX11Texture*>(nullptr));
    mapper->m_extraTargetCount = count;
    return true;
}

// Stores the textures whatever the old count was and empties all slots after them.
bool ReplaceShadowMapperExtraTargets(CShadowMapper* mapper, CDX11Texture* const* textures, std::uint32_t count) {
    if (count >= CShadowMapper::kMaxExtraTargets) return false;
    for (std::uint32_t i = 0; i < count; ++i) StoreReferenced(mapper->m_extraTargets[i], textures[i]);
    for (std::uint32_t i = count; i < CShadowMapper::kMaxExtraTargets; ++i)
        StoreReferenced(mapper->m_extraTargets[i], static_cast<CDX11Texture*>(nullptr));
    mapper->m_extraTargetCount = count;
    return true;
}

bool CreateShadowAuxiliaryTexture(CShadowMapper* mapper, CDX11GraphicsDevice* device) {
    if (mapper->m_auxiliaryTexture) return true;
    if (!device) return false;
    // Tries square sizes 1, 2, 4 and so on up to 256 and keeps the first the device accepts, so
    // false means that all nine failed.
    for (std::uint32_t edge = 1; edge <= 256; edge *= 2) {
        CDX11Texture* texture = device->CreateShaderTexture(edge, edge, 1, 0, 0);
        if (!texture) continue;
        texture->m_binding.m_samplerWord = ShadowTargetSamplerWord(texture->m_binding.m_samplerWord, false);
        mapper->m_auxiliaryTexture = texture;  // the creation's reference is the mapper's
        return true;
    }
    return false;
}

CDX11Surface* GetShadowTargetSurface(CDX11Texture* texture, std::uint32_t slice, std::uint32_t mip) {
    if (!texture || !texture->m_surfaces || texture->SliceCount() < 2) return nullptr;
    // Worked out in 64 bits so that a very large slice fails the range check and does not wrap
    // round to a valid surface. Slice 1, mip 2 of a texture with 4 mips is 2 + 2 * 4 = 10.
    const std::uint64_t index = std::uint64_t{mip} + (std::uint64_t{slice} + 1u) * texture->m_binding.MipCount();
    return index < texture->m_surfaceCount ? &texture->m_surfaces[index] : nullptr;
}

void SetShadowTargetAddressModes(S_TEXTURE_BINDING* binding, std::uint32_t u, std::uint32_t v, std::uint32_t w) {
    // Four bits for each axis, u lowest: modes 1, 2 and 3 give 0x321. Larger values are cut to
    // their low four bits so they cannot spill into the next field.
    const std::uint64_t modes = (u & 0xFu) | (v & 0xFu) << 4 | (w & 0xFu) << 8;
    binding->m_samplerWord = (binding->m_samplerWord & ~std::uint64_t{0xFFF}) | modes;
}

void SetShadowFitResolution(DirectionalShadowFit* fit, std::int32_t width, std::int32_t height) {
    // On a mapper's own directional fit these values last until the next BaseSetTarget, which
    // writes the texture's size over them.
    fit->resolutionX = width;
    fit->resolutionY = height;
}

// Builds two axes perpendicular to the light direction, scaled by `size`. Point lights and mappers
// without fit records use straight down. The axes are computed here from the current set-up, so
// call it again after the direction changes.
void SetShadowMapperLightSize(CShadowMapper* mapper, float size) {
    mapper->m_lightSize = size;
    Vector4 d{0, -1, 0, 0};
    if (mapper->m_fits) {
        const std::uint32_t kind = mapper->m_fits->setup.lightKind;
        if (kind == kShadowLightDirectional || kind == kShadowLightSpot) d = mapper->m_fits->setup.lightDirection;
    }
    Vector4 u, v;
    PerpendicularBasis(&u, &v, d);
    mapper->m_lightAxisU = Vector4{u.x * size, u.y * size, u.z * size, u.w * size};
    mapper->m_lightAxisV = Vector4{v.x * size, v.y * size, v.z * size, v.w * size};
    mapper->m_lightVector = d;
}

namespace {
// Only the address matters: it differs between live threads and is never null, so 0 can mean that
// nobody is inside.
thread_local std::uint8_t t_shadowMapperThreadToken = 0;
}  // namespace

// Claims the mapper for the calling thread without waiting. A failed exchange leaves the holder in
// `expected`: the same thread goes one level deeper, another gets false. The depth is a plain
// counter because only the holder changes it.
bool TryEnterShadowMapper(CShadowMapper* mapper) {
    const auto self = reinterpret_cast<std::uintptr_t>(&t_shadowMapperThreadToken);
    std::uintptr_t expected = 0;
    if (mapper->m_insideThread.compare_exchange_strong(expected, self, std::memory_order_acquire)) {
        mapper->m_insideDepth = 1;
        return true;
    }
    if (expected != self) return false;
    ++mapper->m_insideDepth;
    return true;
}

void LeaveShadowMapper(CShadowMapper* mapper) {
    if (mapper->m_insideDepth == 0 || --mapper->m_insideDepth > 0) return;
    // The release store pairs with the acquire in TryEnterShadowMapper, so the next thread to
    // enter sees what this one wrote. It happens only when the outermost level leaves.
    mapper->m_insideThread.store(0, std::memory_order_release);
}

#ifndef NDEBUG
ShadowMapperThreadCheck::ShadowMapperThreadCheck(CShadowMapper* mapper) : m_mapper(mapper) {
    const bool entered = TryEnterShadowMapper(mapper);
    OVT_ASSERT(entered && "two threads inside one shadow mapper");
    // Forgetting the mapper keeps the destructor from giving up a claim that another thread holds.
    if (!entered) m_mapper = nullptr;
}

ShadowMapperThreadCheck::~ShadowMapperThreadCheck() {
    if (m_mapper) LeaveShadowMapper(m_mapper);
}
#endif

// Only the outermost begin opens the pass; a nested one just raises the count and its `pass` is
// ignored. Each successful begin takes a reference that its matching end returns. A false result
// takes none and must not be paired with an end.
bool BeginShadowMapperPass(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context, std::uint32_t pass) {
    const ShadowMapperThreadCheck check(mapper);
    if (mapper->m_beginCount == 0 && !mapper->BeginPass(context, pass)) return false;
    ++mapper->m_beginCount;
    if (mapper->m_activeMapper) *mapper->m_activeMapper = mapper;
    AddRefLocked(mapper);
    return true;
}

// After two begins the first end only lowers the count and drops a reference; the second calls
// EndPass and clears the active mapper. An end without a begin does nothing.
void EndShadowMapperPass(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context) {
    const ShadowMapperThreadCheck check(mapper);
    if (mapper->m_beginCount == 0) return;
    if (--mapper->m_beginCount == 0) {
        mapper->EndPass(context);
        if (mapper->m_activeMapper) *mapper->m_activeMapper = nullptr;
    }
    ReleaseRefLocked(mapper);
}

}  // namespace fzgl
