#pragma once
// What the accessories that add constants to their shader share: their node in the
// shader's constant-name chain, the record's keys, the shader's sets and the global
// timer, and the registration of a creator as a process-lifetime static.
#include "engine/core/MemoryAllocator.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace fzgl {

// An accessory's constants, numbered behind the chain it was given.
struct S_ACCESSORY_CONSTANTS {
    CShaderConstantTable node{};

    const CShaderConstantTable* Link(const CShaderConstantTable* previous, const S_SHADER_CONSTANT_DESC* names,
                                     std::uint32_t count) {
        node.base = previous;
        node.first = previous ? previous->Total() : 0;
        node.count = count;
        node.descriptors = names;
        return &node;
    }
    std::uint32_t First() const { return node.first; }
};

// The record's key value; false when the record lacks the key.
inline bool AccessoryKey(const std::uint8_t* record, const char* name, std::uint32_t* value) {
    const std::uint8_t* key = record ? FindParamByNameHash(record, name) : nullptr;
    if (!key) return false;
    *value = ShaderKeyValue(key);
    return true;
}

// The four floats a constant holds in its slot (zeros for one held elsewhere).
struct S_FLOAT4 {
    float x, y, z, w;
};
inline S_FLOAT4 SlotFloat4(const CShaderConstantSet* set, std::uint32_t index) {
    S_FLOAT4 v{0, 0, 0, 0};
    if (set && index < set->GetConstantCount() && set->Slot(index)->storage == kStorageSlot) {
        std::memcpy(&v, set->Slot(index)->value.bytes, sizeof v);
    }
    return v;
}
// The integer a constant holds in its slot's first word (0 for one held elsewhere).
inline std::int32_t SlotInt(const CShaderConstantSet* set, std::uint32_t index) {
    const S_FLOAT4 slot = SlotFloat4(set, index);
    std::int32_t v = 0;
    std::memcpy(&v, &slot.x, sizeof v);
    return v;
}
// x alone, when only x is compared and written.
inline void SetSlotX(CShaderConstantSet* set, std::uint32_t index, float x) {
    S_FLOAT4 v = SlotFloat4(set, index);
    v.x = x;
    SetConstantVectorCached(set, index, &v.x);
}

// Whether a bound program reads the constant.
inline bool ConstantUsed(const CShaderConstantSet* set, std::uint32_t index) {
    return (set->m_usedMask >> (index & 63)) & 1u;
}

inline CShaderConstantSet* GlobalSet(const CShader* shader) {
    return shader && shader->m_stateManager ? shader->m_stateManager->Set(kSetGlobal) : nullptr;
}
// Word `word` of a parameter block of the shader's library; 0 for a word past the
// library's block (or without a block).
inline std::uint32_t ParameterBlockWord(const CShader* shader, const std::uint8_t* block, std::uint32_t word) {
    if (!block || !shader->m_shaderFile || shader->m_shaderFile->GetParameterSetSize() < 4 * (word + 1)) return 0;
    std::uint32_t v = 0;
    std::memcpy(&v, block + 4 * word, 4);
    return v;
}
// Sets a desired parameter word; only a change (within the library's block) asks for the
// parameter set to be resolved again. True when it changed.
inline bool SetDesiredParameterWord(CShader* shader, std::uint32_t word, std::uint32_t value) {
    if (!shader->m_desiredParameters || !shader->m_shaderFile ||
        shader->m_shaderFile->GetParameterSetSize() < 4 * (word + 1) ||
        ParameterBlockWord(shader, shader->m_desiredParameters, word) == value)
        return false;
    std::memcpy(shader->m_desiredParameters + 4 * word, &value, 4);
    shader->m_flags |= kShaderFlagResolveParameters;
    return true;
}
// A held texture owner replaced: the new one's reference is taken before the old one's
// is dropped, so setting the same owner again keeps it alive.
inline void ReplaceHeldResource(CResource** held, CResource* holder) {
    if (holder == *held) return;
    if (holder) AddRefLocked(holder);
    CResource* old = *held;
    *held = holder;
    if (old) ReleaseRefLocked(old);
}
// The camera of the state manager's current view (its default camera without a scene).
inline const S_CAMERA& CurrentViewCamera(const CShader* shader) {
    const CShaderStateManager* state = shader->m_stateManager;
    const S_SCENE_VIEW_BLOCK* scene = state->GetSceneContext();
    return scene && scene->m_camera ? *scene->m_camera : state->m_defaultCamera;
}
// "vTimer": seconds within the cycle, completed cycles, cycle length, last step.
inline S_FLOAT4 EngineTimer(const CShader* shader) { return SlotFloat4(GlobalSet(shader), kTimer); }

// Fractional part with the sign of its argument.
inline float SignedFrac(float a) { return a - std::trunc(a); }

// Float to i32 toward zero, saturating; NaN gives 0.
inline std::int32_t SaturateToInt(float f) {
    if (!(f == f)) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(f);
}

// A creator made once and unregistered at exit: a function-local static.
template <class TCreator, class... Args>
TCreator& RegisterCreatorOnce(Args... args) {
    static TCreator creator(args...);
    return creator;
}

} // namespace fzgl

namespace fzgl {

// The system's resource lock for the time of a scope (nothing without a system).
class CResourceLockHold {
public:
    CResourceLockHold();
    ~CResourceLockHold();
    CResourceLockHold(const CResourceLockHold&) = delete;
    CResourceLockHold& operator=(const CResourceLockHold&) = delete;

private:
    void* m_lock = nullptr;
};

// The system's allocator when none is given.
IMemoryAllocator* AccessoryAllocator(IMemoryAllocator* allocator);

// A process-wide parameter object (tag 6) with one reference, initialised; null when the
// allocation fails.
template <class T>
T* CreateParameterObject(IMemoryAllocator* allocator) {
    allocator = AccessoryAllocator(allocator);
    void* memory = allocator ? allocator->AllocAligned(sizeof(T), alignof(T), S_ALLOC_INFO{6, 0, 0}) : nullptr;
    if (!memory) return nullptr;
    T* p = new (memory) T();
    p->m_refCount = 1;
    p->Initialize(allocator);
    return p;
}
// Runs the destructor and frees the object through the allocator it came from.
template <class T>
void DestroyParameterObject(T* p) {
    IMemoryAllocator* allocator = p->m_allocator;
    p->~T();
    if (allocator) allocator->Free(p);
}

// A texture's binding record, the view shaders bind; null for no texture.
template <class TTexture>
const S_TEXTURE_BINDING* TextureView(const TTexture* texture) {
    return texture ? &texture->m_binding : nullptr;
}

// The pending texture slot a resource id (its sampler code) has in bank A of the
// shader's sampler map; kShaderTextureSlots when the pass does not sample it.
inline std::uint32_t PendingSlotOfResource(const CShader* shader, std::uint32_t id) {
    const std::uint32_t place = SamplerPlace(id);
    if (place >= kSamplerBankEntries) return kShaderTextureSlots;
    const std::uint32_t slot = shader->m_samplerBlock.banks[0][place].textureSlot;
    return slot < kShaderTextureSlots ? slot : kShaderTextureSlots;
}

} // namespace fzgl

namespace fzgl {

// The bound material's textures whose entry kind (its sampler code A) is `kind`, in
// entry order: up to `capacity` views (null for an index beyond the texture list);
// the number found.
std::uint32_t MaterialTexturesOfKind(const CShader* shader, std::uint32_t kind, const S_TEXTURE_BINDING** out,
                                     std::uint32_t capacity);
// Copies `count` elements into the storage a constant is bound to and marks them; the
// source may be that storage itself. Nothing for a constant held in its slot.
void CopyIntoBound(CShaderConstantSet* set, std::uint32_t index, const void* from, std::uint32_t count,
                   std::uint32_t elementBytes);
// Takes a reference on the new owner before dropping the held one.
void ReplaceOwner(CResource** holder, CResource* owner);

} // namespace fzgl
