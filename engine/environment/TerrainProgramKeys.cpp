// The program keys a terrain asks the shader system for. Until a shader is attached the
// items hold their keys; the attached shader's programs answer them afterwards.
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainShader.h"

namespace fzgl {

namespace {

// Fills a caller's array with the program keys a terrain needs, fixed keys first and, for blend
// map terrains, then the distinct nonzero keys of the items in ascending order, as far as the
// capacity in bytes allows.
constexpr std::uint32_t kTerrainNormalProgram = 0x10000000u;
constexpr std::uint32_t kTerrainShadowProgram = 0x30000000u;
constexpr std::uint32_t kCoverTerrainProgram = 0x70000000u;

}  // namespace

std::uint32_t CBlendMapTerrain::CollectProgramKeys(std::uint32_t* keys, std::uint32_t byteCapacity) const {
    const std::uint32_t room = byteCapacity / 4;
    if (room == 0) return 0;
    keys[0] = kTerrainNormalProgram;
    if (room == 1) return 1;
    keys[1] = kTerrainShadowProgram;
    std::uint32_t count = 2;
    for (std::uint32_t i = 0; i < m_counts.itemCount && count < room; ++i) {
        const std::uint32_t stored = m_items[i].program;
        const std::uint32_t key = m_shader ? (m_shader->GetProgramKey(stored) & 0xFFFFu) : stored;
        if (key == 0) continue;
        // Sorting starts behind the two fixed keys. With 5 and 9 held, a new 7 moves 9 up one
        // place, and a second 7 is skipped. The loop's count < room test guarantees the slot that
        // the shift needs.
        std::uint32_t at = 2;
        while (at < count && keys[at] < key) ++at;
        if (at < count && keys[at] == key) continue;
        for (std::uint32_t k = count; k > at; --k) keys[k] = keys[k - 1];
        keys[at] = key;
        ++count;
    }
    return count;
}

std::uint32_t CCoverTerrain::CollectProgramKeys(std::uint32_t* keys, std::uint32_t byteCapacity) const {
    const std::uint32_t room = byteCapacity / 4;
    if (room == 0) return 0;
    keys[0] = kCoverTerrainProgram;
    if (room < 3) return room == 1 ? 1 : 0;
    keys[1] = kTerrainNormalProgram;
    keys[2] = kTerrainShadowProgram;
    return 3;
}

}  // namespace fzgl
