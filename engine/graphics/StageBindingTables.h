#pragma once
// Per-stage setters of shader resources, samplers and constant buffers, indexed by the
// engine's stage number (0 vertex, 1 hull, 2 domain, 3 geometry, 4 pixel, 5 compute),
// so that replay binds for any stage through one call.
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace plat {
class GpuContext;
}

namespace fzgl {

using StageShaderResourceSetter = void (*)(plat::GpuContext*, std::uint32_t start, std::uint32_t count,
                                           plat::GpuShaderView* const* views);
using StageSamplerSetter = void (*)(plat::GpuContext*, std::uint32_t start, std::uint32_t count,
                                    plat::GpuSamplerState* const* samplers);
using StageConstantBufferSetter = void (*)(plat::GpuContext*, std::uint32_t start, std::uint32_t count,
                                           plat::GpuBuffer* const* buffers);

extern const StageShaderResourceSetter kStageShaderResourceSetters[6];
extern const StageSamplerSetter kStageSamplerSetters[6];
extern const StageConstantBufferSetter kStageConstantBufferSetters[6];

} // namespace fzgl
