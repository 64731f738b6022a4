#pragma once
// Mappers made by a kind number (the scene files' numbering) or as the renderer's cascade
// mapper: each in one block with its fit records and its own constant set behind it
// ("sbias", and "vLit" for the cube mapper), freed through the same allocator.
#include <cstdint>

namespace fzgl {

class CCascadeShadowMapper;
class CShadowMapper;
class IMemoryAllocator;
struct CShaderConstantTable;

// The mappers' own constant tables: "sbias" alone, and "sbias" then "vLit" for a cube
// mapper, for callers that lay a mapper's block out themselves.
const CShaderConstantTable* GetShadowBiasConstantTable();
const CShaderConstantTable* GetCubeShadowConstantTable();

// 0 a plain mapper, 1 a light-space-perspective one, 2 and 3 a cube mapper, 6, 7 and 8 a
// cascaded light-space-perspective one; null for the other kinds or a failed allocation.
CShadowMapper* CreateShadowMapper(std::uint32_t kind, IMemoryAllocator* allocator);
CCascadeShadowMapper* CreateCascadeShadowMapper(IMemoryAllocator* allocator);

}  // namespace fzgl
