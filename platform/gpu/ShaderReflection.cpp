/*
 * Looks up variables and resources by linear search, where the first match wins, and types by
 * index; the pointers returned lead into the reflection's own vectors and last only until those
 * change.
 */
#include "platform/gpu/ShaderReflection.h"

namespace plat {

const ShaderVariable* ShaderReflection::FindVariable(std::size_t bufferIndex, std::string_view name) const {
    if (bufferIndex >= constantBuffers.size()) return nullptr;
    for (const ShaderVariable& variable : constantBuffers[bufferIndex].variables)
        if (variable.name == name) return &variable;
    return nullptr;
}

const ShaderResourceBinding* ShaderReflection::FindResource(std::string_view name) const {
    for (const ShaderResourceBinding& resource : resources)
        if (resource.name == name) return &resource;
    return nullptr;
}

// Null when the variable's type index is out of range.
const ShaderType* ShaderReflection::TypeOf(const ShaderVariable& variable) const {
    return variable.type < types.size() ? &types[variable.type] : nullptr;
}

}  // namespace plat
