/*
 * Holds the frame step at a temporary value, maps numeric type and kind codes, builds shadow
 * mappers and moves their cascade and bias settings into the form the shaders read. The functions
 * keep no state of their own: a frame step hold lives in the caller's holder word, the rest in the
 * mapper passed in. Pushes and pops must use the same holder, as it carries the step to return to.
 * CreateShadowMapper gives a mapper the constant set that UpdateShadowParamConstant later fills
 * from the mapper's bias fields.
 */
#include "game/render/RenderMath.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/ShadowMapWorker.h"
#include "engine/shadow/ShadowMapper.h"
#include "game/render/DisplayListPublication.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>

namespace {

// The low four bits of a holder count the holds, up to 15; the bits above them keep the saved
// step.
constexpr std::uint32_t kHoldCountMask = 0xFu;
constexpr std::uint32_t kSavedStepShift = 4;
constexpr std::uint32_t kMapperAllocTag = 6;

// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16, 17 gives 32.
constexpr std::uint64_t AlignBlock(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

} // namespace

// With a base step of 2, the first push turns an empty holder into 2 * 16 + 1 = 33 and the second
// into 34. On false the frame step is unchanged and no hold was taken, so no pop may follow.
bool PushFrameStep(std::uint32_t* holder, std::uint32_t step) {
    if (holder == nullptr) return false;
    const std::uint32_t holds = *holder & kHoldCountMask;
    // A sixteenth hold would not fit the four count bits and would spill into the saved step.
    if (holds == kHoldCountMask) return false;
    // Only the first hold saves the base step; nested ones keep what is already there.
    if (holds == 0) *holder = GetBaseFrameStep() << kSavedStepShift;
    *holder = (*holder & ~kHoldCountMask) | (holds + 1);
    SetFrameStep(step);
    return true;
}

// Going back from 34, the first pop leaves 33 and the frame step as it is, and the second restores
// step 2. An inner pop doesn't bring back the step of the outer push. With immediate set, the
// first pop restores the step and drops all holds, and later pops find an empty holder and do
// nothing.
void PopFrameStep(std::uint32_t* holder, bool immediate) {
    if (holder == nullptr) return;
    const std::uint32_t holds = *holder & kHoldCountMask;
    if (holds == 0) return;
    *holder = (*holder & ~kHoldCountMask) | (holds - 1);
    if (holds - 1 > 0 && !immediate) return;
    SetFrameStep(*holder >> kSavedStepShift);
    *holder = 0;
}

// Codes outside the listed ones, such as 2 to 5 and 12, give 0 rows, which callers can take as
// "not a known type".
std::uint32_t GetShaderParamRowCount(std::uint32_t typeCode) {
    switch (typeCode) {
    case 0:
    case 1:
        return 1;
    case 6:
    case 9:
    case 13:
    case 16:
        return 2;
    case 7:
    case 10:
    case 14:
    case 17:
        return 3;
    case 8:
    case 11:
    case 15:
    case 18:
        return 4;
    default:
        return 0;
    }
}

std::uint32_t ToCoordinatorKind(std::uint32_t kind) {
    switch (kind) {
    case 1:
    case 3:
        return 1;
    default:
        return 0;
    }
}

template <class T>
T* CreateShadowMapper(fzgl::IMemoryAllocator* allocator, const fzgl::CShaderConstantTable* constantTable,
                      std::uint32_t allocationArgument) {
    // Without an allocator the engine system's own is used; if there is none either, the result is
    // null.
    if (allocator == nullptr) {
        fzgl::CDX11System* system = fzgl::GetSystem();
        allocator = system != nullptr ? system->m_allocator : nullptr;
    }
    if (allocator == nullptr) return nullptr;
    // The fit records and the constant set lie behind the mapper in the same block, so
    // the mapper's release gives all of it back at once.
    const std::uint64_t fitsAt = AlignBlock(sizeof(T));
    const std::uint64_t setAt = fitsAt + AlignBlock(sizeof(fzgl::ShadowMapperFits));
    // Without a constant table no room is added and the mapper gets a null set, which
    // UpdateShadowParamConstant checks for.
    const std::uint64_t bytes = setAt + (constantTable != nullptr ? fzgl::CShaderConstantSet::StorageSize(constantTable) : 0);
    auto* block = static_cast<std::uint8_t*>(
        allocator->AllocAlignedZeroed(bytes, 16, fzgl::S_ALLOC_INFO{kMapperAllocTag, allocationArgument, 0}));
    if (block == nullptr) return nullptr;
    auto* fits = reinterpret_cast<fzgl::ShadowMapperFits*>(block + fitsAt);
    fzgl::CShaderConstantSet* set =
        constantTable != nullptr ? fzgl::CShaderConstantSet::Attach(block + setAt, constantTable) : nullptr;
    // Built at the very start of the block, so the mapper's address is also the address to free.
    // It is handed the allocator the block came from.
    T* mapper = new (block) T(set, fits, allocator);
    // This one reference belongs to the caller.
    mapper->m_refCount = 1;
    return mapper;
}

// The template's body is visible only here, so each mapper type used from another source file
// needs its own instantiation or the program won't link.
template fzgl::CShadowMapper* CreateShadowMapper<fzgl::CShadowMapper>(fzgl::IMemoryAllocator*,
                                                                     const fzgl::CShaderConstantTable*, std::uint32_t);
template fzgl::CCubeShadowMapper* CreateShadowMapper<fzgl::CCubeShadowMapper>(fzgl::IMemoryAllocator*,
                                                                             const fzgl::CShaderConstantTable*,
                                                                             std::uint32_t);
template fzgl::CCascadeShadowMapper* CreateShadowMapper<fzgl::CCascadeShadowMapper>(
    fzgl::IMemoryAllocator*, const fzgl::CShaderConstantTable*, std::uint32_t);

void SetCascadeSplits(fzgl::CCascadeShadowMapper* mapper, std::uint32_t count, const float* distances) {
    if (mapper == nullptr || distances == nullptr) return;
    // The mapper holds four cascade records: a larger count would run past them.
    count = std::clamp<std::uint32_t>(count, 1, fzgl::kMaxCascades);
    // The qualified name picks the engine's function of the same name, which works on the fit
    // record alone; the lines after it bring the rest of the mapper in line with the new count.
    fzgl::SetCascadeSplits(&mapper->m_cascadeFit, count, distances);
    mapper->m_passCount = count;
    mapper->m_currentCascade = 0;
    // Sets one bit for each cascade: a count of 2 gives 3, a count of 4 gives 15.
    mapper->m_clearMask = (1u << count) - 1u;
    // Rectangles laid out by hand are kept; otherwise they are computed before ApplyCascadeLayout
    // runs.
    if (!mapper->m_manualLayout) mapper->LayoutCascadeRects(count, mapper->m_cascadeRects);
    mapper->ApplyCascadeLayout();
}

void GetCascadeSplits(const fzgl::CCascadeShadowMapper& mapper, float headerOut[4], float splitsOut[2]) {
    const float* record = mapper.m_selectConstants.value;
    if (headerOut != nullptr) std::memcpy(headerOut, record, 4 * sizeof(float));
    if (splitsOut == nullptr) return;
    const std::uint32_t count = mapper.m_cascadeFit.cascadeCount;
    // Only cascades beyond the second have a value here: a count of 2 copies none, 3 copies one
    // and 4 copies two. Places left over get FLT_MAX, a distance nothing lies beyond.
    const std::uint32_t copied = count > 2 ? std::min<std::uint32_t>(count - 2, 2) : 0;
    for (std::uint32_t i = 0; i < 2; ++i) splitsOut[i] = i < copied ? record[4 + i] : FLT_MAX;
}

fzgl::CShaderConstantSet* UpdateShadowParamConstant(fzgl::CShadowMapper* mapper) {
    if (mapper == nullptr || mapper->m_constantSet == nullptr || mapper->m_constantSet->GetConstantCount() == 0)
        return nullptr;
    float value[4];
    // The current value is read first so that the last two components, which aren't computed here,
    // are written back unchanged.
    std::memcpy(value, mapper->m_constantSet->Slot(0)->value.bytes, sizeof value);
    const float sign = mapper->m_negateBias ? -1.0f : 1.0f;
    value[0] = sign * 0.5f * mapper->m_constantBias;
    value[1] = sign * mapper->m_minSlopeBias;
    fzgl::SetConstantVectorCached(mapper->m_constantSet, 0, value);
    return mapper->m_constantSet;
}

// Both the model object and the mesh must match, since objects can share a mesh and still have
// their own palettes. The first match in the chain wins, and an empty chain gives null.
const JointPaletteCopy* FindContextEntry(const JointPaletteCopy* entry, const void* modelObject,
                                         const fzgl::S_MODEL_MESH* mesh) {
    for (; entry != nullptr; entry = entry->next)
        if (entry->modelObject == modelObject && entry->primSet == mesh) return entry;
    return nullptr;
}
