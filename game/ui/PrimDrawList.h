#pragma once
// The UI draw list: 2D primitives gathered during a step and drawn by layer in the
// draw pass. Until sprite drawing exists it keeps count of what it was asked, so the
// frame loop's use of it can be followed.
#include <cstdint>

class CPrimSprt;

class CPrimDrawList {
public:
    static constexpr std::uint32_t kLayers = 2;
    static constexpr std::int32_t kNoLayer = -1;
    // Asks for the default layer (or none while there is no default).
    static constexpr std::int32_t kDefault = -2;
    static constexpr std::int32_t kMaxLayer = 5;

    static CPrimDrawList* Create(); // the existing list when there is one
    static void Destroy();
    static CPrimDrawList* Get();

    void Clear();
    void SetDefaultLayer(std::int32_t layer) { m_defaultLayer = layer; }
    void ClearDefaultLayer() { m_defaultLayer = kNoLayer; }
    std::int32_t GetDefaultLayer() const { return m_defaultLayer; }
    void DrawLayer(std::uint32_t layer);
    // Queues primitives on a layer; a layer above 5 or below 0 takes the default layer.
    void Add(std::uint32_t primitives, std::int32_t layer);
    // Primitives queued since the last Clear on a layer, or without one (kNoLayer).
    std::uint32_t GetQueued(std::int32_t layer) const;
    // Queues a block of sprites that stays alive and unchanged until its layer is
    // drawn; counted like Add. A full queue drops the block.
    void AddSprites(const CPrimSprt* first, std::uint32_t count, std::int32_t layer);

    std::uint32_t GetClearCount() const { return m_clears; }
    std::uint32_t GetLayerDrawCount(std::uint32_t layer) const { return layer < kLayers ? m_layerDraws[layer] : 0; }

private:
    CPrimDrawList() = default;
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    std::int32_t m_defaultLayer = kNoLayer;
    std::uint32_t m_clears = 0;
    std::uint32_t m_layerDraws[kLayers] = {};
    // Index 0 counts the entries without a layer, index l + 1 layer l.
    std::uint32_t m_queued[kMaxLayer + 2] = {};
    struct SpriteEntry {
        const CPrimSprt* first; // null once drawn
        std::uint32_t count;
        std::int32_t layer;
    };
    static constexpr std::uint32_t kSpriteEntries = 1023;
    SpriteEntry m_sprites[kSpriteEntries] = {};
    std::uint32_t m_spriteCount = 0;
};
