#include "game/render/GlobalTextureTable.h"

std::uint32_t CGlobalTextureTable::Register(std::uint32_t id, fzgl::CShader* shader) {
    if (shader == nullptr) return kFull;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        if (m_shaders[i] != nullptr) continue;
        m_ids[i] = id;
        m_shaders[i] = shader;
        return i;
    }
    return kFull;
}

void CGlobalTextureTable::Unregister(std::uint32_t slot) {
    if (slot >= kEntries) return;
    m_shaders[slot] = nullptr;
    m_ids[slot] = 0;
}

std::uint32_t CGlobalTextureTable::Find(std::uint32_t id) const {
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        if (m_shaders[i] != nullptr && m_ids[i] == id) return i;
    }
    return kFull;
}
