#pragma once
// The view scene director: per view the camera motions the units' motion sets name (at
// most 16 distinct ids a view), and the actor data of scene-director ids, each item
// `id` of archive file 3438 kept in one of 16 slots while a unit uses it. Loads come
// from "BackRead" while the views read on the main thread: one lock, never held across
// a file read.
#include "game/main/Singleton.h"
#include "game/render/CameraShake.h"
#include "platform/Sync.h"

#include <cstdint>

class CViewSceneDirector final : public ISingleton<CViewSceneDirector> {
public:
    static constexpr std::uint32_t kViewCount = 2;
    static constexpr std::uint32_t kCameraMotionsPerView = 16;
    static constexpr std::uint32_t kActorDataSlots = 16;
    static constexpr std::int32_t kActorDataFile = 3438;

    CViewSceneDirector();
    ~CViewSceneDirector() override;
    CViewSceneDirector(const CViewSceneDirector&) = delete;
    CViewSceneDirector& operator=(const CViewSceneDirector&) = delete;

    // An id the view already keeps counts once; false when the view is full or out
    // of range.
    bool AddCameraMotion(std::uint32_t id, std::uint32_t view);
    std::uint32_t GetCameraMotionCount(std::uint32_t view) const;
    // 0xFFFFFFFF past the count.
    std::uint32_t GetCameraMotion(std::uint32_t view, std::uint32_t i) const;
    void ClearCameraMotions(std::uint32_t view);

    // One more user of the director id's actor data; false when the file has no such
    // item, it cannot be read or every slot is taken.
    bool LoadActorData(std::int32_t directorId);
    // One user less; the slot is freed with the last.
    void UnloadActorData(std::int32_t directorId);
    // The bytes of a loaded id; null otherwise.
    const std::uint8_t* FindActorData(std::int32_t directorId, std::uint32_t* size) const;
    std::uint32_t GetActorDataUsers(std::int32_t directorId) const;

    // The shake presets the cameras read by shake type; the table is copied (at most
    // kShakePresets) and null is answered for -1 or a type past its count.
    static constexpr std::uint32_t kShakePresets = 32;
    void SetShakePresets(const SShakePreset* presets, std::uint32_t count);
    const SShakePreset* GetShakePreset(std::int32_t type) const;

private:
    struct Slot {
        std::int32_t id = -1;
        std::uint32_t users = 0;
        std::uint8_t* bytes = nullptr;
        std::uint32_t size = 0;
    };
    Slot* FindSlotLocked(std::int32_t directorId);
    const Slot* FindSlotLocked(std::int32_t directorId) const;

    std::uint32_t m_cameras[kViewCount][kCameraMotionsPerView] = {};
    std::uint32_t m_cameraCounts[kViewCount] = {};
    Slot m_slots[kActorDataSlots];
    SShakePreset m_shakePresets[kShakePresets];
    std::uint32_t m_shakePresetCount = 0;
    mutable plat::CriticalSection m_lock;
};
