#pragma once
// The directional light's map drawn through a light-space perspective warp. The mapper
// keeps the base's passes and receiver constants and replaces the light-kind-1 fitting;
// while the warp is on its caster tests keep each caster's clipped points for the refit,
// in room taken from the frame's scratch area.
#include <cstdint>

#include "engine/shadow/LspShadow.h"
#include "engine/shadow/ShadowMapper.h"

namespace fzgl {

// A frame's scratch area: a cursor, the words used and the words there are. A
// reservation advances the cursor and chains the running size into the word after it.
struct ShadowScratchArea {
    std::uint32_t* cursor;
    std::uint32_t usedWords;
    std::uint32_t capacityWords;
};
// 48 clipped points of 16 bytes per caster and map, and 16 bytes to align the start.
constexpr std::uint32_t LspPointBufferBytes(std::uint32_t casters, std::uint32_t maps) {
    return 768u * casters * maps + 16u;
}
// The 16-byte aligned start of `bytes` taken from the area; null (nothing taken) when
// they and the chained size word do not fit.
Vector4* ReserveShadowScratch(ShadowScratchArea* scratch, std::uint32_t bytes);

enum class ELspCasterTest : std::uint8_t { kNone, kWeighted, kClipped, kUniform };
// The test the warp mode asks for: modes 0 and 1 weight the kept points, 2 and 3 keep them.
inline ELspCasterTest LspCasterTestOf(const LspShadowParams& params) {
    if (!params.lspEnabled) return ELspCasterTest::kUniform;
    return params.mode < 2 ? ELspCasterTest::kWeighted : ELspCasterTest::kClipped;
}
// One caster through the chosen test on one record; depth gets its nearest depth.
bool RunLspCasterTest(ELspCasterTest test, LspShadowFit* fit, const OrientedBox& box, float* depth);
bool ProbeLspCaster(const LspShadowFit& fit, const OrientedBox& box);
// The per-frame focus of one warped map: the warp decision, the light space, the receivers.
bool LspFocus(LspShadowFit* fit, const OrientedBox* receivers);

class CLSPShadowMapper : public CShadowMapper {
public:
    CLSPShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits, IMemoryAllocator* allocator);

    bool Focus() override;
    void Fit() override;
    bool ResetFit() override;
    // False (no test this frame) unless the light is directional with casters; an unfocused
    // map, or a scratch area without room for the points, is fitted at once instead.
    bool GetCasterTest(std::uint32_t kind, ShadowScratchArea* scratch, std::uint32_t casterCount);
    bool AcceptCaster(const OrientedBox& box);
    bool ProbeCaster(const OrientedBox& box) const;
    static std::uint32_t GetPointBufferSize(std::uint32_t casters) { return LspPointBufferBytes(casters, 1); }

    LspShadowFit m_lspFit{};
    LspShadowParams m_lspParams{};
    ELspCasterTest m_casterTest = ELspCasterTest::kNone;
};

}  // namespace fzgl
