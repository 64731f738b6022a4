#pragma once
// The constants of a shader as its users set them: each bound to memory the set
// copies from when the shader is applied. Changes are tracked as dirty flags and, for
// the register-addressed block of constant 0, as a dirty register range.
#include <cstdint>

namespace fzgl {

struct S_SHADER_CONSTANT {
    std::uint32_t location;    // constant handle in the vertex stage
    std::uint32_t elementSize; // bytes of one element of its type
    std::uint8_t resource;     // a texture or sampler: memory cannot feed it
    std::uint8_t bindMode;     // 0 unbound, 4 caller memory
    const void* memory;
    std::uint32_t count;
};

class CShaderConstantSet {
public:
    static constexpr std::uint32_t kMaxConstants = 8;
    static constexpr std::uint8_t kBindExternal = 4;

    // Binds constant `index` to `bytes` of caller memory; refused for resources and
    // indices beyond the set.
    bool BindExternal(std::uint32_t index, const void* memory, std::uint32_t bytes);
    // Adds a constant of the given location and element size; its index, or -1 when full.
    std::int32_t AddConstant(std::uint32_t location, std::uint32_t elementSize, bool resource);

    S_SHADER_CONSTANT m_constants[kMaxConstants] = {};
    std::uint32_t m_constantCount = 0;
    std::uint32_t m_dirtyFlags = 0;
    std::uint16_t m_dirtyFirst = 0;
    std::uint16_t m_dirtyCount = 0;
    // Set while the set belongs to a shader that applies it; a detached set takes
    // bindings but tracks nothing.
    const void* m_attached = nullptr;
};

} // namespace fzgl
