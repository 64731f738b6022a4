/*
 * Builds post effects out of package streams and keeps what they share: a chain of functor
 * creators, a vertex shader cache and the application's texture creator. Create sets up the one
 * global system and links the engine's creators; SetTextureCreator has to follow before an effect
 * can be built. CreatePostEffect then has CPostEffect read the front of the stream, fills the
 * texture list, prepares the functors, and lastly loads the shader code and attaches it to the
 * passes.
 */
#include "engine/posteffect/PostEffectSystem.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectFunctor.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectTextureCreator.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr S_ALLOC_INFO kSystemAllocInfo{25, 0, 0};
CPostEffectSystem* g_postEffectSystem = nullptr;

// Takes the lowest byte first whatever the host's order: 10 02 00 00 gives 528.
std::uint32_t SystemReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One truncation toward zero of base x scale + addend in single precision; negative or
// non-finite products give 0, which no texture has.
std::uint32_t ScaledTextureSide(std::uint32_t base, float scale, std::uint32_t addend) {
    // A scale above zero makes the side relative: base 1281, scale 0.5 and addend 2 give 642.5,
    // cut to 642.
    if (scale > 0.0f) {
        const float side = static_cast<float>(base) * scale + static_cast<float>(addend);
        // The negated test also catches NaN, which fails every ordered comparison. The upper bound
        // keeps the cast in range, with 65535 the largest side that gets through.
        if (!(side >= 0.0f) || side >= 65536.0f) return 0;
        return static_cast<std::uint32_t>(side);
    }
    // Without a scale the addend is the absolute side, so 256 stays 256 whatever the base; with
    // both zero the base is used unchanged.
    return addend ? addend : base;
}

} // namespace

CPostEffectSystem* CPostEffectSystem::Get() { return g_postEffectSystem; }

CPostEffectSystem* CPostEffectSystem::Create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device) {
    if (g_postEffectSystem) return g_postEffectSystem;
    if (!allocator && GetSystem()) allocator = GetSystem()->m_allocator;
    if (!allocator || !device) return nullptr;
    void* block = allocator->AllocZeroed(sizeof(CPostEffectSystem), kSystemAllocInfo);
    if (!block) return nullptr;
    CPostEffectSystem* system = new (block) CPostEffectSystem();
    system->m_allocator = allocator;
    AddRefLocked(device);
    system->m_device = device;
    // Allocator and device are stored before this call because Initialize uses the device and
    // Destroy needs both to undo a failure. The global pointer is set only after success, so Get
    // does not expose a half-built system.
    if (!system->Initialize()) {
        system->Destroy();
        return nullptr;
    }
    system->m_refCount = 1;
    g_postEffectSystem = system;
    return system;
}

bool CPostEffectSystem::Initialize() {
    if (!m_vertexShaders.Initialize(m_device)) return false;
    std::uint32_t count = 0;
    IPostEffectFunctorCreator* const* engine = EngineFunctorCreators(&count);
    for (std::uint32_t i = 0; i < count; ++i) AddFunctorCreator(engine[i]);
    return true;
}

void CPostEffectSystem::Destroy() {
    // The static creators may be linked into a later system.
    for (IPostEffectFunctorCreator* c = m_creators; c;) {
        IPostEffectFunctorCreator* next = c->GetNext();
        c->SetNext(nullptr);
        c = next;
    }
    m_creators = nullptr;
    m_vertexShaders.Destroy();
    PostEffectDropShared(m_device);
    PostEffectDrop(m_textureCreator);
    if (g_postEffectSystem == this) g_postEffectSystem = nullptr;
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectSystem();
    allocator->Free(this);
}

void CPostEffectSystem::SetTextureCreator(IPostEffectTextureCreator* creator) {
    // Counting the new creator first keeps it alive when it is the one already stored and the drop
    // would take its last reference.
    if (creator) ++creator->m_refCount;
    PostEffectDrop(m_textureCreator);
    m_textureCreator = creator;
}

// Appends at the tail, so creators are asked in the order they were added. The link lives in the
// creator itself, and linking one twice would point the tail back into the chain and could keep a
// later walk from ending.
void CPostEffectSystem::AddFunctorCreator(IPostEffectFunctorCreator* creator) {
    if (!creator) return;
    if (!m_creators) {
        m_creators = creator;
        return;
    }
    for (IPostEffectFunctorCreator* c = m_creators;; c = c->GetNext()) {
        if (c == creator) return;
        if (!c->GetNext()) {
            c->SetNext(creator);
            return;
        }
    }
}

// The first creator that constructs something for the name's hash wins, and the size comes from
// that same creator. On a miss the result is null and the size stays 0.
CPostEffectFunctor* CPostEffectSystem::CreateFunctor(void* memory, const char* name, std::uint32_t* size) {
    *size = 0;
    const std::uint32_t hash = HashName(name);
    for (IPostEffectFunctorCreator* c = m_creators; c; c = c->GetNext()) {
        CPostEffectFunctor* functor = c->Construct(memory, hash);
        if (!functor) continue;
        *size = c->GetSize(hash);
        ++functor->m_refCount;
        return functor;
    }
    return nullptr;
}

std::uint32_t CPostEffectSystem::GetFunctorSize(const char* name) const {
    const std::uint32_t hash = HashName(name);
    for (IPostEffectFunctorCreator* c = m_creators; c; c = c->GetNext())
        if (const std::uint32_t size = c->GetSize(hash)) return size;
    return 0;
}

CDX11Texture* CPostEffectSystem::CreatePackageTexture(CPostEffect* postEffect, std::uint32_t index) {
    if (!postEffect || !m_textureCreator) return nullptr;
    const CPostEffectShader* shader = postEffect->Shader();
    const S_POSTEFFECT_TEXTURE* record = shader->Texture(index);
    const S_POSTEFFECT_TEXTURE_SIZE* size = shader->GetTextureSizeInfo(index);
    if (!record || !size) return nullptr;
    std::uint32_t baseWidth = 0, baseHeight = 0;
    // An override size replaces the back buffer as the base. Against 1920 x 1080, a record scaled
    // by 0.25 with no addend comes out at 480 x 270.
    if (!shader->GetOverrideSize(&baseWidth, &baseHeight)) {
        // A device with no swap chain yet sizes them against its default 640 x 480.
        const CDX11Surface* back = m_device->GetBackBufferSurface(0);
        baseWidth = back ? back->m_width : 640u;
        baseHeight = back ? back->m_height : 480u;
    }
    const std::uint32_t width = ScaledTextureSide(baseWidth, size->widthScale, size->width);
    const std::uint32_t height = ScaledTextureSide(baseHeight, size->heightScale, size->height);
    return m_textureCreator->CreateTexture(width, height, size->format, size->noFlag ? 0u : 1u,
                                           size->isRenderTexture, size->cpuWritable, record->kind);
}

bool CPostEffectSystem::PreparePostEffect(CPostEffect* postEffect) {
    if (!postEffect || !m_textureCreator) return false;
    CPostEffectShader* shader = postEffect->Shader();
    m_textureCreator->BeginCreate();
    for (std::uint32_t i = 0; i < shader->TextureCount(); ++i) {
        const S_POSTEFFECT_TEXTURE* record = shader->Texture(i);
        if (record->kind == 4 || record->kind == 5) continue;
        CDX11Texture* texture = CreatePackageTexture(postEffect, i);
        if (!texture) return false;
        const char* semantic = record->semanticHash ? shader->GetString(record->semanticOffset) : nullptr;
        const bool entered =
            postEffect->TextureList()->Set(i, texture, shader->GetString(record->nameOffset), semantic);
        // The list entry keeps its own reference. This one is given up before the result is
        // tested, so a full list does not leak the texture.
        PostEffectDropShared(texture);
        if (!entered) return false;
    }
    // Functors come after the textures, so that Prepare can already look them up in the filled
    // list.
    for (std::uint32_t t = 0; t < postEffect->TechniqueCount(); ++t) {
        const CPostEffectTechnique* technique = postEffect->Technique(t);
        for (std::uint32_t k = 0; k < technique->m_functorCount; ++k) {
            CPostEffectFunctor* functor = technique->m_functors[k];
            if (functor && !functor->Prepare(postEffect, shader, m_textureCreator, m_device)) return false;
        }
    }
    m_textureCreator->EndCreate();
    return true;
}

// Refuses a container that belongs to another post effect. The list's textures are renewed first,
// Set replacing the entries by id, then the container's private ones.
bool CPostEffectSystem::Reprepare(CPostEffect* postEffect, CPostEffectParamContainer* container) {
    if (!container || container->PostEffect() != postEffect) return false;
    return PreparePostEffect(postEffect) && container->CreatePrivateTextures();
}

// Expects the stream at the first pixel shader. Each pixel shader is a 4-byte size and its code;
// each vertex shader after them is a variant, a kind, a size and its code. One scratch block holds
// the current code and the table of loaded shaders.
bool CPostEffectSystem::ReadShaderSections(CPostEffect* postEffect, IInputStream* stream) {
    CPostEffectShader* shader = postEffect->Shader();
    const S_POSTEFFECT_HEADER& h = shader->Header();
    const std::uint64_t objects = std::uint64_t{h.pixelShaderCount} + h.vertexShaderCount;
    // The object pointers follow the code area on an 8-byte boundary.
    const std::uint64_t codeBytes = (std::uint64_t{h.maxShaderSize} + 7) & ~std::uint64_t{7};
    // With a largest shader of 1001 bytes, two pixel shaders and one vertex shader, the code area
    // takes 1008 bytes and the pointers 24, so 1032 in all.
    const std::uint64_t scratchBytes = codeBytes + objects * 8;
    std::uint8_t* scratch = static_cast<std::uint8_t*>(m_allocator->Alloc(scratchBytes ? scratchBytes : 8,
                                                                          kSystemAllocInfo));
    if (!scratch) return false;
    CDX11HLPixelShader** pixel = reinterpret_cast<CDX11HLPixelShader**>(scratch + codeBytes);
    CPostEffectVertexShader** vertex = reinterpret_cast<CPostEffectVertexShader**>(pixel + h.pixelShaderCount);
    // The release loops at the end visit the whole table, so entries that an early failure never
    // reached must be null.
    std::memset(pixel, 0, objects * 8);
    bool ok = true;
    for (std::uint32_t i = 0; ok && i < h.pixelShaderCount; ++i) {
        std::uint8_t word[4];
        ok = stream->Read(word, 0, 4) == 4;
        const std::uint32_t size = ok ? SystemReadU32(word) : 0;
        // All shaders share one code buffer, so the size is checked against it before anything is
        // read.
        ok = ok && size <= h.maxShaderSize && stream->Read(scratch, 0, size) == size;
        pixel[i] = ok ? m_device->CreatePixelShader(scratch, size) : nullptr;
        ok = ok && pixel[i];
    }
    for (std::uint32_t i = 0; ok && i < h.vertexShaderCount; ++i) {
        std::uint8_t head[kPostEffectShaderHeadBytes];
        ok = stream->Read(head, 0, sizeof head) == sizeof head;
        if (!ok) break;
        const std::uint32_t variant = SystemReadU32(head);
        const std::int32_t kind = static_cast<std::int32_t>(SystemReadU32(head + 4));
        const std::uint32_t size = SystemReadU32(head + 8);
        if (variant > 4) {
            ok = false;
        } else if (m_vertexShaders.Holds(variant, kind)) {
            // The code of a cached program is passed over by its size, which leaves the stream at
            // the next head; Get then needs no code.
            ok = stream->Skip(size) == size;
            vertex[i] = ok ? m_vertexShaders.Get(variant, kind, nullptr, 0, m_device, m_allocator) : nullptr;
        } else {
            ok = size <= h.maxShaderSize && stream->Read(scratch, 0, size) == size;
            vertex[i] = ok ? m_vertexShaders.Get(variant, kind, scratch, size, m_device, m_allocator) : nullptr;
        }
        ok = ok && vertex[i];
    }
    for (std::uint32_t p = 0; ok && p < h.passCount; ++p) {
        const S_POSTEFFECT_PASS* pass = shader->Pass(p);
        S_POSTEFFECT_RUNTIME_PASS* runtime = shader->RuntimePass(p);
        // Checked at load: both indices name entries of the sections.
        runtime->vertexShader = vertex[pass->vertexShaderIndex];
        // Passes may share a shader, so each takes its own reference; those held by the table are
        // dropped below.
        ++runtime->vertexShader->m_refCount;
        runtime->pixelShader = pixel[pass->pixelShaderIndex];
        AddRefLocked(runtime->pixelShader);
    }
    if (ok) shader->ResolveBindings();
    for (std::uint32_t i = 0; i < h.pixelShaderCount; ++i) PostEffectDropShared(pixel[i]);
    for (std::uint32_t i = 0; i < h.vertexShaderCount; ++i) PostEffectDrop(vertex[i]);
    m_allocator->Free(scratch);
    return ok;
}

CPostEffect* CPostEffectSystem::CreatePostEffect(IInputStream* stream, const S_POSTEFFECT_SIZE* sizeOverride) {
    CPostEffect* postEffect = CPostEffect::Create(m_allocator, m_device, stream, sizeOverride);
    if (!postEffect) return nullptr;
    // Preparing does not read the stream, so the shader sections are still next when
    // ReadShaderSections starts.
    if (!PreparePostEffect(postEffect) || !ReadShaderSections(postEffect, stream)) {
        PostEffectDrop(postEffect);
        return nullptr;
    }
    return postEffect;
}

} // namespace fzgl
