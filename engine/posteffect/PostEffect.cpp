/*
 * Builds a post effect from its package into one zeroed block and runs its techniques. Create
 * measures the block, then lays it out in the same order: the effect, the technique pointers, the
 * texture list, and each technique followed by its functors. BuildTechniques fills that last part,
 * so a change to the size sum or to the layout has to be made in both. Render brings the shared
 * texture list up to date before a technique runs. The getters take technique and pass indices and
 * answer null or 0 when one is out of range.
 */
#include "engine/posteffect/PostEffect.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectFunctor.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTechnique.h"

#include <new>

namespace fzgl {

namespace {
constexpr S_ALLOC_INFO kPostEffectAllocInfo{25, 0, 0};
// Rounds up to a multiple of 16, so 1 and 16 give 16 and 17 gives 32.
constexpr std::uint64_t PostEffectRound(std::uint64_t bytes) { return (bytes + 15) & ~std::uint64_t{15}; }

// The functor class named by pass `k` of technique `t`: description firstPass + k.
const char* PassFunctorName(const CPostEffectShader& shader, std::uint32_t t, std::uint32_t k) {
    const S_POSTEFFECT_TECHNIQUE* technique = shader.Technique(t);
    if (!technique || k >= technique->passCount) return nullptr;
    const S_POSTEFFECT_PASS_DESC* desc = shader.PassDesc(technique->firstPass + k);
    const char* name = desc ? shader.GetString(desc->functorOffset) : nullptr;
    // An empty name counts as no functor, just like a missing description.
    return name && name[0] ? name : nullptr;
}
} // namespace

CPostEffect* CPostEffect::Create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device, IInputStream* stream,
                                 const S_POSTEFFECT_SIZE* sizeOverride) {
    CPostEffectSystem* system = CPostEffectSystem::Get();
    if (!system || !allocator) return nullptr;
    CPostEffectShader* shader = CPostEffectShader::Create(allocator, device, stream);
    if (!shader) return nullptr;
    if (sizeOverride) shader->SetOverrideSize(sizeOverride->width, sizeOverride->height);
    const std::uint32_t techniques = shader->TechniqueCount();
    // Textures of kind 5 get no room in the list; CreateParamContainer counts space for them
    // instead.
    const std::uint32_t listCapacity = shader->TextureCount() - shader->CountTexturesOfKind(5);
    std::uint64_t bytes = PostEffectRound(sizeof(CPostEffect)) + PostEffectRound(techniques * sizeof(void*)) +
                          CPostEffectTextureList::SizeFor(listCapacity);
    for (std::uint32_t t = 0; t < techniques; ++t) {
        const std::uint32_t passes = shader->Technique(t)->passCount;
        bytes += CPostEffectTechnique::SizeFor(passes);
        // Passes without a functor name add nothing here, and BuildTechniques skips the same ones.
        for (std::uint32_t k = 0; k < passes; ++k)
            if (const char* name = PassFunctorName(*shader, t, k)) bytes += PostEffectRound(system->GetFunctorSize(name));
    }
    // The zeroed memory matters on failure: technique pointers not built yet are null when the
    // destructor walks them.
    std::uint8_t* block = static_cast<std::uint8_t*>(allocator->AllocZeroed(bytes, kPostEffectAllocInfo));
    if (!block) {
        // No effect owns the shader yet, so it is dropped by hand. Once m_shader is set the
        // destructor does it.
        PostEffectDrop(shader);
        return nullptr;
    }
    CPostEffect* effect = new (block) CPostEffect();
    effect->m_refCount = 1;
    effect->m_allocator = allocator;
    // The effect keeps its own reference on the device, given back in the destructor.
    AddRefLocked(device);
    effect->m_device = device;
    effect->m_shader = shader;
    effect->m_techniqueCount = techniques;
    std::uint8_t* at = block + PostEffectRound(sizeof(CPostEffect));
    effect->m_techniques = reinterpret_cast<CPostEffectTechnique**>(at);
    // With 8-byte pointers, three techniques take 24 bytes here, rounded to 32.
    at += PostEffectRound(techniques * sizeof(void*));
    effect->m_textureList = CPostEffectTextureList::Construct(at, listCapacity);
    at += CPostEffectTextureList::SizeFor(listCapacity);
    if (!effect->m_textureList || !effect->BuildTechniques(at, block + bytes)) {
        PostEffectDrop(effect);
        return nullptr;
    }
    return effect;
}

// Walks `at` through the rest of the block, placing a technique and then the functors of its
// passes. False leaves the techniques built so far in m_techniques, for the caller to release by
// dropping the effect.
bool CPostEffect::BuildTechniques(std::uint8_t* at, std::uint8_t* end) {
    CPostEffectSystem* system = CPostEffectSystem::Get();
    for (std::uint32_t t = 0; t < m_techniqueCount; ++t) {
        const S_POSTEFFECT_TECHNIQUE* record = m_shader->Technique(t);
        CPostEffectTechnique* technique = CPostEffectTechnique::Construct(at, t, record->passCount);
        m_techniques[t] = technique;
        at += CPostEffectTechnique::SizeFor(record->passCount);
        for (std::uint32_t k = 0; k < record->passCount; ++k) {
            const char* name = PassFunctorName(*m_shader, t, k);
            if (!name) continue;
            std::uint32_t size = 0;
            // Checked before the functor is constructed, so nothing is written past the end of the
            // block.
            if (at + PostEffectRound(system->GetFunctorSize(name)) > end) return false;
            CPostEffectFunctor* functor = system->CreateFunctor(at, name, &size);
            // A name for which no functor can be made fails the whole effect, whereas a pass with
            // no name is merely skipped.
            if (!functor) return false;
            functor->SetTextureList(m_textureList);
            functor->m_technique = t;
            functor->m_pass = k;
            // The options come from the description the pass record points to by descIndex, while
            // the name and arguments come from description firstPass + k. An option of 255 means
            // unset: {2, 255, 255, 0} changes only options 0 and 3.
            const S_POSTEFFECT_PASS* pass = m_shader->Pass(record->firstPass + k);
            if (const S_POSTEFFECT_PASS_DESC* output = pass ? m_shader->PassDesc(pass->descIndex) : nullptr)
                for (int i = 0; i < 4; ++i)
                    if (output->functorOptions[i] < 255) functor->m_options[i] = output->functorOptions[i];
            // The description cannot be null here, since the functor's name was read from it.
            functor->Configure(m_shader->PassDesc(record->firstPass + k)->arguments);
            at += PostEffectRound(size);
            // Slot of the pass: a pass without a functor keeps its slot empty.
            technique->m_functors[k] = functor;
        }
    }
    return true;
}

// Functors hold references of their own on the texture list, so the list's memory must outlast
// them all. It does, because the block is freed only afterwards, in Destroy.
CPostEffect::~CPostEffect() {
    for (std::uint32_t t = 0; m_techniques && t < m_techniqueCount; ++t) PostEffectDrop(m_techniques[t]);
    PostEffectDrop(m_textureList);
    PostEffectDropShared(m_device);
    PostEffectDrop(m_shader);
}

// The allocator is copied out first because members may not be read after the destructor. Freeing
// `this` frees the whole block, as the effect sits at its start.
void CPostEffect::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffect();
    allocator->Free(this);
}

bool CPostEffect::Render(CDX11Texture* input, std::uint32_t technique, CPostEffectParamContainer* container) {
    if (input) {
        if (!m_textureList->SetInputScene(input)) return false;
    } else if (!m_textureList->FindBySemantic("INPUT_SCENE")) {
        return false;
    }
    // The container's private textures go into the shared list on every call, so the technique
    // sees those of the container it is run with.
    for (std::uint32_t i = 0; container && i < container->PrivateCount(); ++i) {
        const S_POSTEFFECT_PRIVATE_TEXTURE* p = container->PrivateRecord(i);
        m_textureList->Set(p->index, p->texture, p->name, nullptr);
    }
    if (technique >= m_techniqueCount) return false;
    if (!m_techniques[technique]->Execute(container, m_device, m_shader)) return false;
    // Recorded only after a successful run; a refused or failed one keeps the former index.
    m_currentTechnique = technique;
    return true;
}

CPostEffectFunctor* CPostEffect::GetFunctor(std::uint32_t technique, std::uint32_t pass) const {
    const CPostEffectTechnique* t = Technique(technique);
    return t && pass < t->m_functorCount ? t->m_functors[pass] : nullptr;
}

// Adds up 48 bytes for each texture of kind 5, 32 for each of kind 4, and 40 plus its size for
// each parameter constant. One of kind 5, two of kind 4 and one 16-byte parameter give 48 + 64 +
// 56 = 168, plus `extra`. The sum is kept in 64 bits so that a total too large for Create's 32-bit
// size is refused, not cut short.
CPostEffectParamContainer* CPostEffect::CreateParamContainer(std::uint32_t extra) {
    std::uint64_t size = std::uint64_t{48} * m_shader->CountTexturesOfKind(5) +
                         std::uint64_t{32} * m_shader->CountTexturesOfKind(4) + extra;
    for (std::uint32_t c = 0; c < m_shader->ConstantCount(); ++c)
        if (m_shader->Constant(c)->isParameter) size += std::uint64_t{m_shader->Constant(c)->size} + 40;
    if (size > 0xFFFFFFFFu) return nullptr;
    return CPostEffectParamContainer::Create(m_allocator, this, static_cast<std::uint32_t>(size));
}

std::uint32_t CPostEffect::GetPassCount(std::uint32_t technique) const {
    const CPostEffectTechnique* t = Technique(technique);
    return t ? t->m_functorCount : 0;
}

// Reads the name from the package, not from the functor object.
const char* CPostEffect::GetFunctorName(std::uint32_t technique, std::uint32_t pass) const {
    return PassFunctorName(*m_shader, technique, pass);
}

const float* CPostEffect::GetPassArguments(std::uint32_t technique, std::uint32_t pass) const {
    const S_POSTEFFECT_TECHNIQUE* t = m_shader->Technique(technique);
    if (!t || pass >= t->passCount) return nullptr;
    const S_POSTEFFECT_PASS_DESC* desc = m_shader->PassDesc(t->firstPass + pass);
    return desc ? desc->arguments : nullptr;
}

} // namespace fzgl
