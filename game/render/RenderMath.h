#pragma once
// Small routines of the render unit other parts call: the nested frame-step hold the
// motion camera keeps, the row count of a shader parameter type, the placement kind of
// a shadow coordinator, the making and set-up of shadow mappers, and the search of a
// frame's bone-palette chain.
#include <cstdint>

namespace fzgl {
class CCascadeShadowMapper;
class CShaderConstantSet;
class CShadowMapper;
class IMemoryAllocator;
struct CShaderConstantTable;
struct S_MODEL_MESH;
} // namespace fzgl
struct JointPaletteCopy;

// The hold word: the nesting count in bits 0-3 and the frame step saved by the first
// push in bits 4-31. A push sets the frame step; the pop that ends the outermost hold
// (or any pop with `immediate`) puts the saved step back and clears the word. Fifteen
// holds at most: a sixteenth would wrap the count to 0 and the next push would save
// the held step over the real one, so it is refused (false, nothing changed).
bool PushFrameStep(std::uint32_t* holder, std::uint32_t step);
void PopFrameStep(std::uint32_t* holder, bool immediate);
inline std::uint32_t GetFrameStepHolds(std::uint32_t holder) { return holder & 0xFu; }

// Rows of four 32-bit values a parameter of the type code takes: 1, 2, 3 or 4; 0 for
// a code that is not a vector or matrix type.
std::uint32_t GetShaderParamRowCount(std::uint32_t typeCode);

// 0 and 1 stay, 2 gives 0, 3 gives 1, anything else 0.
std::uint32_t ToCoordinatorKind(std::uint32_t kind);

// A mapper of kind T (fzgl::CShadowMapper, fzgl::CCubeShadowMapper or
// fzgl::CCascadeShadowMapper) in one zero-filled block (allocation tag 6, the argument
// handed on to the allocator): the mapper, its fit records, then its constant set over
// `constantTable` when one is given. A null allocator means the engine system's. Null
// when the block could not be had; the mapper frees the block through the same
// allocator when its last reference goes.
template <class T>
T* CreateShadowMapper(fzgl::IMemoryAllocator* allocator, const fzgl::CShaderConstantTable* constantTable,
                      std::uint32_t allocationArgument);

// The cascade mapper's split distances: `count` cascades (held to 1..4, the mapper's
// cascade records), the distances stored as a running maximum and the entries past
// `count` repeating the last one; the current cascade 0 and every cascade in the mask;
// the cells laid out again for the count unless the mapper keeps its own layout, then
// the layout applied. Nothing without a mapper or distances.
void SetCascadeSplits(fzgl::CCascadeShadowMapper* mapper, std::uint32_t count, const float* distances);
// The mapper's cascade selection record read back: its first four values (the depth
// plane) into `headerOut`, the count - 2 split values behind them into `splitsOut`, and
// the rest of the two `splitsOut` entries the largest float (no further split).
void GetCascadeSplits(const fzgl::CCascadeShadowMapper& mapper, float headerOut[4], float splitsOut[2]);

// The mapper's shadow parameter constant ("sbias"): half its constant bias and its
// minimum slope bias (both negated when the mapper flips them), the third and fourth
// values kept. Written, and marked dirty, only when it changed. The mapper's constant
// set, null when it has none (nothing written).
fzgl::CShaderConstantSet* UpdateShadowParamConstant(fzgl::CShadowMapper* mapper);

// The first record of the chain from `entry` on whose model object and mesh are the
// two keys; null at the chain's end.
const JointPaletteCopy* FindContextEntry(const JointPaletteCopy* entry, const void* modelObject,
                                         const fzgl::S_MODEL_MESH* mesh);
