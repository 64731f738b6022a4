#pragma once
// Shaders made from a shader library already in memory: the form every pass shader of
// the renderer, the grass, tree and hair shaders and the shadow-map shaders are made
// by. The library must be a current "_S2G" one; the older form is refused here.
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShadowMapShader.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace fzgl {

class CDX11SynergisticGraphicsContext;

// The allocator for a library's body when its programs are made at once: the device
// set-up installs the main heap's sub-heap here (a higher layer owns that heap). Null,
// or a source answering null, means the system allocator.
using ShaderBodyAllocatorSource = IMemoryAllocator* (*)();
void SetShaderBodyAllocatorSource(ShaderBodyAllocatorSource source);
IMemoryAllocator* GetShaderBodyAllocator(bool createNow);

// The library of (data, size) with its body from GetShaderBodyAllocator; null when it
// does not read or its magic is not "_S2G". The caller owns the one reference.
CShaderFile* OpenShaderLibraryFromMemory(const void* data, std::uint64_t size, bool createNow);
// The device the factories record with: the graphics device instance.
CDX11SynergisticGraphicsContext* GetShaderFactoryContext();

// A shader class's own constant table, when it declares one (as a pointer, or as a
// reference to a table that always exists).
template <class T>
const CShaderConstantTable* ShaderConstantTableOf() {
    if constexpr (requires {
                      { T::ConstantTable() } -> std::convertible_to<const CShaderConstantTable*>;
                  }) {
        return T::ConstantTable();
    } else if constexpr (requires {
                             { T::ConstantTable() } -> std::same_as<const CShaderConstantTable&>;
                         }) {
        return &T::ConstantTable();
    } else {
        return nullptr;
    }
}

// A T, decorated when the entry names accessories a creator accepts; reference count 1,
// or null. `extras` are the caller's shared constant blocks, bound after the
// accessories' own; more than four in all is refused.
template <class T>
T* CreateShaderFromMemoryWithTable(const void* data, std::uint64_t size, const CShaderConstantTable* table,
                                   bool createNow, std::uint32_t extraCount, CShaderConstantSet* const* extras) {
    CShaderFile* file = OpenShaderLibraryFromMemory(data, size, createNow);
    if (!file) return nullptr;
    S_SHADER_FACTORY_ARGS args;
    args.context = GetShaderFactoryContext();
    args.file = file;
    args.table = table;
    args.extraSetCount = extraCount;
    args.extraSets = extras;
    args.createPrograms = createNow;
    CShader* shader = CreateShaderFromFile<T>(args);
    // The shader holds its own reference on the library.
    file->Release();
    return static_cast<T*>(shader);
}

// The same with the table the class declares.
template <class T>
T* CreateShaderFromMemory(const void* data, std::uint64_t size, bool createNow, std::uint32_t extraCount,
                          CShaderConstantSet* const* extras) {
    return CreateShaderFromMemoryWithTable<T>(data, size, ShaderConstantTableOf<T>(), createNow, extraCount, extras);
}

// A shadow-map shader for one mapper: the mapper's shared block follows the caller's,
// and the made shader keeps a reference on the mapper. Null (the mapper untouched) on
// any failure.
template <class T>
T* CreateShadowMapShaderFromMemory(const void* data, std::uint64_t size, CShadowMapper* mapper, bool createNow,
                                   std::uint32_t extraCount, CShaderConstantSet* const* extras) {
    static_assert(std::is_base_of_v<CShadowMapShader, T>);
    // Four is the most a shader binds: a fifth can only be refused.
    CShaderConstantSet* sets[5] = {};
    if (extraCount > 4) return nullptr;
    for (std::uint32_t i = 0; i < extraCount; ++i) sets[i] = extras[i];
    std::uint32_t count = extraCount;
    if (mapper && mapper->m_constantSet) sets[count++] = mapper->m_constantSet;
    T* shader = CreateShaderFromMemory<T>(data, size, createNow, count, sets);
    if (shader && mapper) shader->SetShadowMapContext(mapper);
    return shader;
}

} // namespace fzgl
