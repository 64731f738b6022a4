#pragma once
// The stage's scene coordinators: the coordinator template over the stage's model
// objects, with a command buffer of its own as the frame buffer its object records come
// from (rewound every frame), camera distance turned into the template's depth level,
// and a per-frame object budget the owner asks before every add.
#include "game/render/FrameLinearBuffer.h"
#include "game/stage/StageModelObject.h"

#include <cstdint>

namespace fzgl {
class IMemoryAllocator;
}

template <class Object>
class TStageCoordinator : public fzgl::CSceneCoordinatorTemplate<TCoordinatorEntry<Object>> {
public:
    using Base = fzgl::CSceneCoordinatorTemplate<TCoordinatorEntry<Object>>;
    // Bytes of one object record in the command buffer, and of the frame header.
    static constexpr std::uint64_t kObjectBytes = 96;
    static constexpr std::uint64_t kHeaderBytes = 24;
    static constexpr std::uint64_t kFrameHeaderBytes = 12;

    ~TStageCoordinator() override { Release(); }

    // The template with (levelCount, maxEntries, maxObjects), then a command buffer of
    // maxObjects x 96 + 24 bytes (none when the allocator refuses: nothing is added then).
    bool Init(fzgl::IMemoryAllocator* allocator, std::uint32_t levelCount, std::uint32_t maxEntries,
              std::uint32_t maxObjects, float range);
    void Release();
    // At most maxObjects - 1 objects a frame.
    bool TryReserve();
    bool BeginFrame();
    void EndFrame();
    std::uint32_t DistanceToLevel(float distance) const;
    void SetRange(float range);

    std::uint64_t GetUsedBytes() const { return m_buffer.used; }
    std::uint32_t GetReservedObjects() const { return m_reservedObjects; }

protected:
    bool AddAtDistance(Object* object, float distance, std::uint16_t placement, std::uint16_t drawFlags,
                       std::int16_t sortBias, const Vector4* colour);

private:
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    void* m_block = nullptr;
    SFrameLinearBuffer m_buffer;
    std::uint64_t m_frameStart = 0;
    bool m_hasFrameHeader = false;
    float m_maxLevel = 0.0f;
    float m_invRange = 1.0f;
    std::uint32_t m_maxObjects = 0;
    std::uint32_t m_reservedObjects = 0;
};

class CStageObjectCoordinator final : public TStageCoordinator<CStageModelObject> {
public:
    // Near objects draw with flags 1; far ones take a sort bias of 1 instead.
    bool AddByDistance(CStageModelObject* object, float distance, bool far);
    // Every primitive set opaque when allOpaque, else split by material; the object's
    // colour as the material colour.
    bool AddWithKind(CStageModelObject* object, float distance, bool allOpaque);
    // Every primitive set blended (the water's surfaces), the object's colour as above.
    bool AddAllBlended(CStageModelObject* object, float distance);
};

class CStageClothCoordinator final : public TStageCoordinator<CStageClothModelObject> {
public:
    // The other way round: far objects draw with flags 1, near ones with sort bias 1.
    // The colour (null: none) replaces the material colour of the object's meshes.
    bool AddByDistance(CStageClothModelObject* object, float distance, bool far, const Vector4* colour = nullptr);
};
