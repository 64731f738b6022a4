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

using St = plat::ShaderStage;

} // namespace

const StageShaderResourceSetter kStageShaderResourceSetters[6] = {
    StageViews<St::kVertex>, StageViews<St::kHull>,  StageViews<St::kDomain>,
    StageViews<St::kGeometry>, StageViews<St::kPixel>, StageViews<St::kCompute>};
const StageSamplerSetter kStageSamplerSetters[6] = {
    StageSamplers<St::kVertex>, StageSamplers<St::kHull>,  StageSamplers<St::kDomain>,
    StageSamplers<St::kGeometry>, StageSamplers<St::kPixel>, StageSamplers<St::kCompute>};
const StageConstantBufferSetter kStageConstantBufferSetters[6] = {
    StageBuffers<St::kVertex>, StageBuffers<St::kHull>,  StageBuffers<St::kDomain>,
    StageBuffers<St::kGeometry>, StageBuffers<St::kPixel>, StageBuffers<St::kCompute>};

} // namespace fzgl
