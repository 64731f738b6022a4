/*
 * Builds each shadow mapper in a single allocation: the mapper object first, then its fit records,
 * then its constant set. The kind number selects the class and the constant table, and
 * MakeMapperBlock does the layout and construction, returning the mapper with a reference count of
 * 1.
 */
#include "engine/shadow/ShadowMapperFactory.h"

#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shadow/CascadeLspShadowMapper.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/LspShadowMapper.h"

namespace fzgl {

namespace {

// Both tables below share this array, and their third value, 1 or 2, is how many entries they
// take, so "sbias" must stay first.
constexpr S_SHADER_CONSTANT_DESC kMapperConstantNames[2] = {{"sbias", 2, kShaderFloat4, 0, 0},
                                                            {"vLit", 2, kShaderFloat4, 0, 0}};
constexpr CShaderConstantTable kBiasTable{nullptr, 0, 1, kMapperConstantNames};
constexpr CShaderConstantTable kCubeTable{nullptr, 0, 2, kMapperConstantNames};

// Rounds up to a multiple of 16: 200 gives 208, and 208 stays 208.
constexpr std::uint64_t AlignMapperBlock(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

template <class T>
T* MakeMapperBlock(IMemoryAllocator* allocator, const CShaderConstantTable* table) {
    if (!allocator) return nullptr;
    // With a 200-byte mapper and 500 bytes of fits, fitsAt is 208 and setAt is 208 + 512 = 720.
    // The set comes last, so its size needs no rounding.
    const std::uint64_t fitsAt = AlignMapperBlock(sizeof(T));
    const std::uint64_t setAt = fitsAt + AlignMapperBlock(sizeof(ShadowMapperFits));
    const std::uint64_t bytes = setAt + CShaderConstantSet::StorageSize(table);
    auto* block = static_cast<std::uint8_t*>(allocator->AllocAlignedZeroed(bytes, 16, S_ALLOC_INFO{6, 0, 0}));
    if (!block) return nullptr;
    auto* fits = reinterpret_cast<ShadowMapperFits*>(block + fitsAt);
    CShaderConstantSet* set = CShaderConstantSet::Attach(block + setAt, table);
    // Constructed at offset 0, so the mapper's address is also the block's address.
    T* mapper = new (block) T(set, fits, allocator);
    mapper->m_refCount = 1;
    return mapper;
}

}  // namespace

const CShaderConstantTable* GetShadowBiasConstantTable() { return &kBiasTable; }
const CShaderConstantTable* GetCubeShadowConstantTable() { return &kCubeTable; }

CShadowMapper* CreateShadowMapper(std::uint32_t kind, IMemoryAllocator* allocator) {
    switch (kind) {
    case 0: return MakeMapperBlock<CShadowMapper>(allocator, &kBiasTable);
    case 1: return MakeMapperBlock<CLSPShadowMapper>(allocator, &kBiasTable);
    case 2: case 3: return MakeMapperBlock<CCubeShadowMapper>(allocator, &kCubeTable);
    case 6: case 7: case 8: return MakeMapperBlock<CCascadeLSPShadowMapper>(allocator, &kBiasTable);
    default: return nullptr;
    }
}

CCascadeShadowMapper* CreateCascadeShadowMapper(IMemoryAllocator* allocator) {
    return MakeMapperBlock<CCascadeShadowMapper>(allocator, &kBiasTable);
}

}  // namespace fzgl
