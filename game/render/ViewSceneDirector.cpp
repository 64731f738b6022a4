/*
 * Keeps two small tables behind one lock: the camera motion ids wanted for each view, and blocks
 * of actor data shared by director id. A block is copied out of the archive file at the first
 * load, shared by later loads through a user count, and freed when the last user unloads. Callers
 * therefore match each successful load with one unload.
 */
#include "game/render/ViewSceneDirector.h"

#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cstring>

CViewSceneDirector::CViewSceneDirector() {
    m_lock.Initialize();
    m_ringLock.Initialize();
}

CViewSceneDirector::~CViewSceneDirector() {
    // The blocks below are freed whatever their user counts and without taking the lock, so no
    // other thread may still be using the director.
    Terminate();
    m_ringLock.Delete();
    for (Slot& slot : m_slots)
        if (slot.bytes != nullptr) SystemHeap::Free(slot.bytes, true);
    m_lock.Delete();
}

bool CViewSceneDirector::AddCameraMotion(std::uint32_t id, std::uint32_t view) {
    if (view >= kViewCount) return false;
    plat::Lock lock(m_lock);
    // Searched before the room check, so an id already kept succeeds even when the view holds its
    // full 16.
    for (std::uint32_t i = 0; i < m_cameraCounts[view]; ++i)
        if (m_cameras[view][i] == id) return true;
    if (m_cameraCounts[view] >= kCameraMotionsPerView) return false;
    m_cameras[view][m_cameraCounts[view]++] = id;
    return true;
}

std::uint32_t CViewSceneDirector::GetCameraMotionCount(std::uint32_t view) const {
    if (view >= kViewCount) return 0;
    plat::Lock lock(m_lock);
    return m_cameraCounts[view];
}

std::uint32_t CViewSceneDirector::GetCameraMotion(std::uint32_t view, std::uint32_t i) const {
    if (view >= kViewCount) return 0xFFFFFFFFu;
    plat::Lock lock(m_lock);
    // The count may have changed since GetCameraMotionCount let go of the lock, so the index is
    // checked again here.
    return i < m_cameraCounts[view] ? m_cameras[view][i] : 0xFFFFFFFFu;
}

void CViewSceneDirector::ClearCameraMotions(std::uint32_t view) {
    if (view >= kViewCount) return;
    plat::Lock lock(m_lock);
    m_cameraCounts[view] = 0;
}

CViewSceneDirector::Slot* CViewSceneDirector::FindSlotLocked(std::int32_t directorId) {
    // The caller holds m_lock. An empty slot has id -1 and no users, so the users test keeps a
    // lookup of -1 from matching it.
    for (Slot& slot : m_slots)
        if (slot.id == directorId && slot.users != 0) return &slot;
    return nullptr;
}

const CViewSceneDirector::Slot* CViewSceneDirector::FindSlotLocked(std::int32_t directorId) const {
    return const_cast<CViewSceneDirector*>(this)->FindSlotLocked(directorId);
}

bool CViewSceneDirector::LoadActorData(std::int32_t directorId) {
    // A negative id would become a huge item number in the unsigned cast below.
    if (directorId < 0) return false;
    {
        plat::Lock lock(m_lock);
        if (Slot* slot = FindSlotLocked(directorId)) {
            ++slot->users;
            return true;
        }
    }
    // Read outside the lock, then publish; a second reader of the same id loses the
    // race and gives its copy back.
    const std::uint32_t fileSize = GetArchiveFileSize(kActorDataFile);
    void* file = fileSize != 0 ? ReadArchiveFile(kActorDataFile, nullptr, 0, 0, nullptr) : nullptr;
    if (file == nullptr) {
        LogPrintf(GetLog(), "Scene Director : actor data %d not loaded (file %d missing)\n", directorId, kActorDataFile);
        return false;
    }
    CPackedContainer container;
    container.Attach(0, file, fileSize);
    const auto item = static_cast<std::uint32_t>(directorId);
    const std::uint32_t size = item < container.GetCountHeld() ? container.GetItemSize(item) : 0;
    // An item of size 0 counts as absent. The copy has a block of its own, so the container and
    // the whole file can be let go straight after.
    std::uint8_t* bytes = size != 0 && container.GetItem(item) != nullptr
                              ? static_cast<std::uint8_t*>(SystemHeap::Alloc(16, size, true))
                              : nullptr;
    if (bytes != nullptr) std::memcpy(bytes, container.GetItem(item), size);
    container.Release();
    SystemHeap::Free(file, true);
    if (bytes == nullptr) return false;
    plat::Lock lock(m_lock);
    // If two threads load id 7 at once, the first to get here fills a slot with one user; the
    // second finds it, makes that two and frees its own copy.
    if (Slot* slot = FindSlotLocked(directorId)) {
        ++slot->users;
        SystemHeap::Free(bytes, true);
        return true;
    }
    for (Slot& slot : m_slots) {
        if (slot.users != 0) continue;
        slot = Slot{directorId, 1, bytes, size};
        return true;
    }
    SystemHeap::Free(bytes, true);
    return false;
}

void CViewSceneDirector::UnloadActorData(std::int32_t directorId) {
    std::uint8_t* freed = nullptr;
    {
        plat::Lock lock(m_lock);
        Slot* slot = FindSlotLocked(directorId);
        // An unknown id changes nothing. Two users become one and the block stays; one becomes
        // none and it goes.
        if (slot == nullptr || --slot->users != 0) return;
        freed = slot->bytes;
        *slot = Slot{};
    }
    // The slot was emptied under the lock, so no lookup can reach the block by now.
    SystemHeap::Free(freed, true);
}

const std::uint8_t* CViewSceneDirector::FindActorData(std::int32_t directorId, std::uint32_t* size) const {
    plat::Lock lock(m_lock);
    const Slot* slot = FindSlotLocked(directorId);
    *size = slot != nullptr ? slot->size : 0;
    // The pointer outlives the lock, so it holds good only while the caller counts as a user of
    // the id.
    return slot != nullptr ? slot->bytes : nullptr;
}

std::uint32_t CViewSceneDirector::GetActorDataUsers(std::int32_t directorId) const {
    plat::Lock lock(m_lock);
    const Slot* slot = FindSlotLocked(directorId);
    return slot != nullptr ? slot->users : 0;
}
