/*
 * Filters an image at several shrinking sizes and adds the results into one target. Each level
 * owns four records, each pairing an input and an output texture with the list ids they stand in
 * for; Prepare fills them, and RenderRecord lends a record's textures to the list while one pass
 * draws. Execute first runs record 0 of the levels in turn, then the other three of each, then
 * Merge. The records hold references, which DropRecords gives up.
 */
#include "engine/posteffect/PostEffectFunctorMGF.h"

#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffect2D.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectTextureCreator.h"

namespace fzgl {

namespace {

constexpr std::uint32_t kMgfAdditiveBlend = 0x111100u;

// For textures that come from the list or are shared between records. One fresh from the creator
// already carries a reference and is stored directly.
void MgfHold(CDX11Texture*& slot, CDX11Texture* texture) { PostEffectHoldShared(slot, texture); }

// The creation flag a work target copies from its model.
std::uint32_t MgfCreationFlag(const CDX11Texture* like) { return like->m_surfaces ? like->m_surfaces->m_flags : 1u; }

CDX11Texture* MgfCreate(IPostEffectTextureCreator* creator, std::uint32_t width, std::uint32_t height,
                        const CDX11Texture* like) {
    if (!creator || !like || width == 0 || height == 0) return nullptr;
    return creator->CreateTexture(width, height, like->GetFormatKind(), MgfCreationFlag(like), 1, 0, 3);
}

// (side - 2) >> 1, 0 for sides of 2 texels and less.
std::uint32_t MgfHalf(std::uint32_t side) { return side > 2 ? (side - 2) >> 1 : 0u; }

} // namespace

CPostEffectFunctorMGF::~CPostEffectFunctorMGF() { DropRecords(); }

void CPostEffectFunctorMGF::DropRecords() {
    for (S_LEVEL_RECORD& r : m_records) {
        PostEffectDropShared(r.textureA);
        PostEffectDropShared(r.textureB);
    }
}

// Level l owns records 4l to 4l + 3, so level 2 is records 8 to 11, and one missing output rules
// out the whole level.
bool CPostEffectFunctorMGF::LevelPresent(std::uint32_t level) const {
    if (level >= kLevels) return false;
    // A pass whose output is missing would draw into whatever target is bound.
    for (std::uint32_t k = 0; k < 4; ++k)
        if (!m_records[4 * level + k].textureB) return false;
    return true;
}

bool CPostEffectFunctorMGF::Prepare(CPostEffect* postEffect, CPostEffectShader* shader,
                                    IPostEffectTextureCreator* creator, CDX11GraphicsDevice*) {
    DropRecords();
    CPostEffectTextureList* list = postEffect ? postEffect->TextureList() : nullptr;
    // Missing inputs or a chain cut short still count as success here; Execute decides from the
    // records whether there is enough to draw.
    if (!shader || !list) return true;
    const std::uint32_t own = m_pass;
    // Column 0 is the input id and column 1 the output id; row 0 is this pass and rows 1 to 3 the
    // passes named by m_options. The levels share these ids because the same passes are replayed
    // with other textures.
    std::uint32_t ids[4][2] = {
        {shader->GetPassTextureId(0, m_technique, own), shader->GetPassOutputId(m_technique, own)}};
    for (std::uint32_t k = 0; k < 3; ++k) {
        ids[k + 1][0] = shader->GetPassTextureId(0, m_technique, m_options[k]);
        ids[k + 1][1] = shader->GetPassOutputId(m_technique, m_options[k]);
    }
    for (std::uint32_t l = 0; l < kLevels; ++l) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            m_records[4 * l + k].idA = ids[k][0];
            m_records[4 * l + k].idB = ids[k][1];
        }
    }
    m_records[kMergeRecord].idA = kPostEffectNone;
    m_records[kMergeRecord].idB = ids[3][1];
    for (std::uint32_t k = 0; k < 4; ++k) MgfHold(m_records[k].textureA, list->Find(ids[k][0]));
    for (std::uint32_t k = 0; k < 3; ++k) MgfHold(m_records[k].textureB, list->Find(ids[k][1]));
    // The last pass's real output is reserved for the merge, so level 0's last record writes into
    // a texture of its own, made like the third record's output.
    if (const CDX11Texture* like = m_records[2].textureB) {
        CDX11Texture* made = MgfCreate(creator, like->m_binding.m_width, like->m_binding.m_height, like);
        m_records[3].textureB = made;
    }
    MgfHold(m_records[kMergeRecord].textureB, list->Find(ids[3][1]));
    for (std::uint32_t l = 1; l < kLevels; ++l) {
        CDX11Texture* previous = m_records[4 * (l - 1)].textureB;
        const CDX11Texture* model = m_records[4 * (l - 1)].textureA;
        if (!previous) break;
        const std::uint32_t w = previous->m_binding.m_width, h = previous->m_binding.m_height;
        // A side under 4 texels halves to 0 and ends the chain.
        if (MgfHalf(w) == 0 || MgfHalf(h) == 0) break;
        // The working pair is 2 texels larger each way than the result t3, and MgfHalf takes those
        // 2 off again for the next level. From a width of 258, t1 and t2 are 130 wide and t3 is
        // 128; the next level has 66 and 64.
        CDX11Texture* t1 = MgfCreate(creator, MgfHalf(w) + 2, MgfHalf(h) + 2, model ? model : previous);
        CDX11Texture* t2 = MgfCreate(creator, MgfHalf(w) + 2, MgfHalf(h) + 2, model ? model : previous);
        CDX11Texture* t3 = t1 ? MgfCreate(creator, MgfHalf(w), MgfHalf(h), t1) : nullptr;
        // Within a level the data goes previous to t1, t1 to t2, t2 back to t1, and t1 to t3, so
        // the third record overwrites what the first one wrote.
        S_LEVEL_RECORD* r = &m_records[4 * l];
        MgfHold(r[0].textureA, previous);
        r[0].textureB = t1; // the creator's reference
        MgfHold(r[1].textureA, t1);
        r[1].textureB = t2;
        MgfHold(r[2].textureA, t2);
        MgfHold(r[2].textureB, t1);
        MgfHold(r[3].textureA, t1);
        r[3].textureB = t3;
        if (!t1) break;
    }
    return true;
}

bool CPostEffectFunctorMGF::RenderRecord(const S_LEVEL_RECORD& record, std::uint32_t pass,
                                         CPostEffectParamContainer* container,
                                         CDX11SynergisticGraphicsContext* context, CPostEffectShader* shader) {
    CDX11Texture* keptA = m_textureList->Find(record.idA);
    CDX11Texture* keptB = m_textureList->Find(record.idB);
    // The list's references go with the swap: hold our own until they are back.
    if (keptA) AddRefLocked(keptA);
    if (keptB) AddRefLocked(keptB);
    m_textureList->Swap(record.idA, record.textureA);
    m_textureList->Swap(record.idB, record.textureB);
    const std::uint32_t own = m_pass;
    // Render takes its pass from m_pass, so the record's pass is put there for the call.
    m_pass = pass;
    const bool ok = Render(container, context, shader);
    m_pass = own;
    // Reached whether or not Render succeeded, so that the list has its own textures back before
    // the caller sees a failure.
    m_textureList->Swap(record.idB, keptB);
    m_textureList->Swap(record.idA, keptA);
    PostEffectDropShared(keptA);
    PostEffectDropShared(keptB);
    return ok;
}

bool CPostEffectFunctorMGF::Merge(CDX11SynergisticGraphicsContext* context) {
    CDX11Texture* target = m_records[kMergeRecord].textureB;
    if (!PostEffectBegin2DOnTarget(context, target, kMgfAdditiveBlend)) return false;
    // Each level is stretched over the whole target, whatever its own size.
    const std::int32_t screen[4] = {0, 0, static_cast<std::int32_t>(target->m_binding.m_width),
                                    static_cast<std::int32_t>(target->m_binding.m_height)};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (std::uint32_t l = 0; l < kLevels; ++l) {
        // May be null here; LevelPresent answers for it before it is used.
        const CDX11Texture* level = m_records[4 * l + 3].textureB;
        if (!LevelPresent(l)) continue;
        context->BindTextureCached(kGfxPixelStage, 0, &level->m_binding);
        context->DrawRect2DInt(screen, uv, 0xFFFFFFFFu, 0.0f);
    }
    PostEffectEnd2DOnTarget(context);
    return true;
}

bool CPostEffectFunctorMGF::Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                    CPostEffectShader* shader) {
    // What every level reads or writes first, and the merge target: without them
    // nothing is recorded.
    if (!context || !shader || !m_textureList || !m_records[0].textureA || !LevelPresent(0) ||
        !m_records[kMergeRecord].textureB || !m_records[kMergeRecord].textureB->m_surfaces) {
        return false;
    }
    // The first records need a loop of their own: from level 1 on, a level's t1 is the next
    // level's input, and the level's third record would overwrite it. A failure in either loop
    // returns before the merge.
    for (std::uint32_t l = 0; l < kLevels; ++l) {
        if (!LevelPresent(l)) break;
        if (!RenderRecord(m_records[4 * l], m_pass, container, context, shader)) return false;
    }
    for (std::uint32_t l = 0; l < kLevels; ++l) {
        if (!LevelPresent(l)) break;
        for (std::uint32_t k = 0; k < 3; ++k)
            if (!RenderRecord(m_records[4 * l + 1 + k], m_options[k], container, context, shader)) return false;
    }
    // Last, because it reads what the fourth records have written.
    return Merge(context);
}

} // namespace fzgl
