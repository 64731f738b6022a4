/*
 * Turns a stage number known at run time into a context call whose stage is fixed at compile time.
 * Each template wraps one context setter with the stage as its template argument, and the tables
 * hold one instantiation per stage. A caller picks the entry by stage number and passes the
 * context, first slot, count and array, which go through unchanged.
 */
#include "engine/graphics/StageBindingTables.h"

#include "platform/gpu/GpuContext.h"

namespace fzgl {

namespace {

template <plat::ShaderStage S>
void StageViews(plat::GpuContext* context, std::uint32_t start, std::uint32_t count, plat::GpuShaderView* const* views) {
    context->SetShaderViews(S, start, count, views);
}

template <plat::ShaderStage S>
void StageSamplers(plat::GpuContext* context, std::uint32_t start, std::uint32_t count,
                   plat::GpuSamplerState* const* samplers) {
    context->SetSamplers(S, start, count, samplers);
}

template <plat::ShaderStage S>
void StageBuffers(plat::GpuContext* context, std::uint32_t start, std::uint32_t count, plat::GpuBuffer* const* buffers) {
    context->SetConstantBuffers(S, start, count, buffers);
}

using StageKind = plat::ShaderStage;

} // namespace

// The position is the stage number: entry 4 binds for the pixel stage. All entries share one type,
// so a swapped pair would still compile and bind to the wrong stage.
const StageShaderResourceSetter kStageShaderResourceSetters[6] = {
    StageViews<StageKind::kVertex>, StageViews<StageKind::kHull>,  StageViews<StageKind::kDomain>,
    StageViews<StageKind::kGeometry>, StageViews<StageKind::kPixel>, StageViews<StageKind::kCompute>};
const StageSamplerSetter kStageSamplerSetters[6] = {
    StageSamplers<StageKind::kVertex>, StageSamplers<StageKind::kHull>,  StageSamplers<StageKind::kDomain>,
    StageSamplers<StageKind::kGeometry>, StageSamplers<StageKind::kPixel>, StageSamplers<StageKind::kCompute>};
const StageConstantBufferSetter kStageConstantBufferSetters[6] = {
    StageBuffers<StageKind::kVertex>, StageBuffers<StageKind::kHull>,  StageBuffers<StageKind::kDomain>,
    StageBuffers<StageKind::kGeometry>, StageBuffers<StageKind::kPixel>, StageBuffers<StageKind::kCompute>};

} // namespace fzgl
