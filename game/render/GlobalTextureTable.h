#pragma once
// The scene's shader slot table: 256 entries of {id, shader}, the id a material names
// and the shader its meshes draw with. It holds no reference: whoever registers a shader
// keeps it alive until it unregisters it.
#include <cstdint>

namespace fzgl {
class CShader;
} // namespace fzgl

class CGlobalTextureTable {
public:
    static constexpr std::uint32_t kEntries = 256;
    // The answer of a registration that found no free entry (or had no shader).
    static constexpr std::uint32_t kFull = kEntries;

    // The first free entry; kFull when every entry is taken or the shader is null.
    std::uint32_t Register(std::uint32_t id, fzgl::CShader* shader);
    // Nothing for kFull or a free entry.
    void Unregister(std::uint32_t slot);
    fzgl::CShader* GetShader(std::uint32_t slot) const { return slot < kEntries ? m_shaders[slot] : nullptr; }
    std::uint32_t GetId(std::uint32_t slot) const { return slot < kEntries ? m_ids[slot] : 0xFFFFFFFFu; }
    // The slot registered under the id, kFull for none.
    std::uint32_t Find(std::uint32_t id) const;
    // The shaders by slot, as the list drawer reads them (the 257th entry, the override,
    // stays empty).
    fzgl::CShader* const* GetShaders() const { return m_shaders; }

private:
    std::uint32_t m_ids[kEntries] = {};
    fzgl::CShader* m_shaders[kEntries + 1] = {};
};
