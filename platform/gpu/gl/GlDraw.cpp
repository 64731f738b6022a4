#include "platform/gpu/gl/GlApi.h"
#include "platform/gpu/gl/GlWork.h"

namespace plat {

GpuResult GlBackend::CreateShaderBacking(GpuShader&) { return kGpuOk; }
GpuResult GlBackend::CreateLayoutBacking(GpuInputLayout&) { return kGpuOk; }

void GlBackend::ExecuteDraw(const GpuCall&, const GpuPipelineState&) {}

} // namespace plat
