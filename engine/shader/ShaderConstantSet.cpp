#include "engine/shader/ShaderConstantSet.h"

namespace fzgl {

bool CShaderConstantSet::BindExternal(std::uint32_t index, const void* memory, std::uint32_t bytes) {
    if (index >= m_constantCount) return false;
    S_SHADER_CONSTANT& c = m_constants[index];
    if (c.resource || c.elementSize == 0) return false;
    c.bindMode = kBindExternal;
    c.memory = memory;
    c.count = bytes / c.elementSize;
    return true;
}

std::int32_t CShaderConstantSet::AddConstant(std::uint32_t location, std::uint32_t elementSize, bool resource) {
    if (m_constantCount == kMaxConstants) return -1;
    m_constants[m_constantCount] = {location, elementSize, static_cast<std::uint8_t>(resource ? 1 : 0), 0, nullptr, 0};
    return static_cast<std::int32_t>(m_constantCount++);
}

} // namespace fzgl
