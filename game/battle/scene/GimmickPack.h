#pragma once
// Gimmick packs: each binds one stage gimmick to the battle. Triggering a pack starts
// the gimmick, sets or clears a bit of the battle's gimmick flag word and changes the
// passability of up to ten area links, after which the area routes are worked out
// again. The 200 packs of the current area come from archive file 4994 + area.
#include "engine/math/MathTypes.h"
#include "game/main/Singleton.h"

#include <cstdint>

// The stage's gimmicks as the packs reach them; nothing answers until the stage
// installs its own (no gimmick starts, none is in its triggered state, all stand at
// the origin).
class IGimmickPackStage {
public:
    virtual ~IGimmickPackStage() = default;
    virtual void Activate(std::uint32_t /*gimmick*/) {}
    virtual bool IsTriggered(std::uint32_t /*gimmick*/) const { return false; }
    virtual Vector4 GetPosition(std::uint32_t /*gimmick*/) const { return Vector4{0.0f, 0.0f, 0.0f, 1.0f}; }
    virtual void SetVector(std::uint32_t /*gimmick*/, const Vector4& /*vector*/) {}
};

struct SGimmickPackLink {
    std::uint8_t areaA = 0xA0;
    std::uint8_t areaB = 0xA0;
    std::uint8_t kindAB = 0xFF;
    std::uint8_t kindBA = 0xFF;
};

struct SGimmickPackEntry {
    static constexpr std::uint32_t kLinks = 10;
    static constexpr std::uint32_t kBytes = 43;

    std::uint8_t gimmick = 200;
    std::uint8_t flagBit = 255;
    std::uint8_t flagValue = 255;
    SGimmickPackLink links[kLinks];
};

class CGimmickPack : public ISingleton<CGimmickPack> {
public:
    static constexpr std::uint32_t kPacks = 200;
    static constexpr std::int32_t kFileBase = 4994;

    CGimmickPack() { Clear(); }
    void Clear();
    void SetStage(IGimmickPackStage* stage) { m_stage = stage; }

    // The pack file of the battle's area; false, with the packs as they were, when the
    // environment names no area below 150 or the file cannot be read.
    bool Load();
    // Item 0 of a pack file's container over the packs, at most 200 of them; a short
    // item fills only the first packs.
    bool LoadBytes(const std::uint8_t* bytes, std::uint64_t size);
    // False only for an index above 199.
    bool ApplyPack(std::uint32_t index);
    void ApplyAllLinks();
    void RestoreFlags();
    Vector4 GetGimmickPosition(std::uint32_t index) const;
    // The pack's stage gimmick is in its triggered state; false for an index above 199.
    bool IsPackTriggered(std::uint32_t index) const;
    void SetGimmickVector(std::uint32_t index, const Vector4& vector);
    const SGimmickPackEntry& GetPack(std::uint32_t index) const { return m_packs[index < kPacks ? index : 0]; }

private:
    // The link's two directions take the kind rows; true when a passage opened or closed.
    bool ApplyLink(const SGimmickPackLink& link, bool atLoad);

    SGimmickPackEntry m_packs[kPacks];
    IGimmickPackStage* m_stage = nullptr;
};
