#pragma once
// The stage's environment maps and which one each of the two views samples: map 0 the
// stage's own, map 5 the alternate a view switches to and back from. Binding hands the
// chosen map (a texture set) and one of its entries to a shader's resource slot.
#include "game/main/Singleton.h"

#include <atomic>
#include <cstdint>

namespace fzgl {
class CDX11TexContext;
class CShader;
} // namespace fzgl

struct CStageEnvMapSet : SystemHeapObject {
    static constexpr std::uint32_t kMaps = 6;
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kAlternateMap = 5;
    // The shader resource slots the maps are bound to: the stage map's, and the
    // physically based materials' ambient map.
    static constexpr std::uint32_t kStageMapResource = 6;
    static constexpr std::uint32_t kAmbientMapResource = 26;

    // Null for none; each map holds one reference.
    fzgl::CDX11TexContext* maps[kMaps] = {};
    // The entry count of each map when it was stored (0 for none).
    std::uint32_t mapValues[kMaps] = {};
    // Switched by the stage's script on the stepping thread while the drawing thread binds
    // the chosen map: one word each, read and written whole.
    std::atomic<std::uint32_t> selected[kViews] = {};
    std::uint32_t saved[kViews] = {};
};

// Made once, empty; false when it could not be made (the set stays absent).
bool CreateStageEnvMapSet();
// The maps are the callers' to release first.
void DestroyStageEnvMapSet();
CStageEnvMapSet* GetStageEnvMapSet();
void ReleaseStageEnvMaps(CStageEnvMapSet* set);
// A texture set made from the image as map `index`; false for an empty image (the map
// kept). A texture that cannot be made clears the map and still answers true.
bool SetStageEnvMap(CStageEnvMapSet* set, const void* image, std::uint32_t size, std::uint32_t index = 0);
// The texture set as map `index` (a reference taken, the old one dropped); null clears it.
void StoreStageEnvMap(CStageEnvMapSet* set, fzgl::CDX11TexContext* textures, std::uint32_t index);
// Entry `entry` of the view's map (the last one past the end, none for an empty map)
// with the map to the shader's slot 6; nothing without a shader or a map.
void BindStageEnvMapEntry(const CStageEnvMapSet* set, std::uint32_t view, fzgl::CShader* shader, std::uint32_t entry);
void BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader);
// The view's map as a physically based shader's ambient map (resource 26): its second
// texture when it holds more than two, else none with the map.
void BindEnvironmentMap(std::uint32_t view, fzgl::CShader* shader);
// The map the view samples; null without a set, past the views or with none chosen.
const fzgl::CDX11TexContext* GetStageEnvMapEntry(std::uint32_t view);
// The view's map switched to the alternate map, or back to the one it had.
void SetStageViewAlternateEnvironment(std::uint32_t view, bool alternate, bool swapEnvMap);

// The stage pattern map's wrappers, beside the env-map binds because they serve the same
// callers (game/stage/StagePatternMap.h): while it does not exist they bind nothing, and
// the pattern matrix reads as the identity with false. BindStagePattern alone then binds
// the action system's white pattern (none without the action system).
void BindStagePattern(fzgl::CShader* shader);
void BindStagePatternEx(fzgl::CShader* shader);
void BindStagePatternExValue(fzgl::CShader* shader, float value);
void BindStagePatternTextures(void* target);
bool GetStagePatternMatrix(float out[16]);
