#pragma once
// The 37 shaders every battle stage shares, from one archive entry: the physically based
// standard and tree shaders under the global ids model materials name, the stream water,
// the ocean (slot 35) and the height fog (slot 36). Around the stage's passes the set
// binds the view's environment map and the stage pattern to every slot that takes them.
#include "game/main/Singleton.h"

#include <cstdint>

namespace fzgl {
class CShader;
} // namespace fzgl
struct StageShaderSlot;

struct CommonShaderSet : SystemHeapObject {
    static constexpr std::uint32_t kSlots = 37;
    static constexpr std::uint32_t kFileId = 203;
    static constexpr std::uint32_t kOceanSlot = 35;
    static constexpr std::uint32_t kHeightFogSlot = 36;
    // The slots whose table entries the stage's object passes bind again.
    static constexpr std::uint32_t kTableSlots = 35;
    // Kind and shader id of slot i.
    static std::int32_t SlotKind(std::uint32_t slot);
    static std::uint32_t SlotShaderId(std::uint32_t slot);

    // The 37 slots, each empty; false when they cannot be allocated.
    bool Setup();
    void Term();
    // Item i of archive entry 203 into slot i; false for a missing entry or a refused
    // slot (the slots already made stay until Unload).
    bool Load();
    void Unload();
    // Per slot: the pattern (strength 1) where the shader takes "PatternMap", then the
    // view's environment map; UnbindMaps takes both back.
    void BindMaps(std::uint32_t view);
    void UnbindMaps();
    // The view's per-frame values applied to each slot's shader up to the first empty
    // slot; the count of shaders it reached.
    using ViewStateApplier = void (*)(std::uint32_t view, fzgl::CShader* shader);
    std::uint32_t ApplyViewState(std::uint32_t view, ViewStateApplier apply);
    StageShaderSlot* GetSlot(std::uint32_t slot) const;
    // Shaders made by the last load.
    std::uint32_t CountShaders() const;

    StageShaderSlot* slots = nullptr;
};

// Made once, empty (no slots until Setup).
bool CreateCommonShaderSet();
void DestroyCommonShaderSet();
CommonShaderSet* GetCommonShaderSet();
