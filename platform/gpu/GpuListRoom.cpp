/*
 * A stack of at most kKept rooms behind a mutex: giving pushes, taking pops the latest, an empty
 * stack yields an empty room and a full one drops the newcomer.
 */
#include "platform/gpu/GpuListRoom.h"

#include <utility>

namespace plat {

GpuListRoom CGpuListRoomStore::Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count == 0) return {};
    return std::move(m_kept[--m_count]);
}

void CGpuListRoomStore::Give(GpuListRoom&& room) {
    OVT_ASSERT(room.calls.empty());
    GpuListRoom dropped; // freed outside the lock
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count == kKept) {
        dropped = std::move(room);
        return;
    }
    m_kept[m_count++] = std::move(room);
}

} // namespace plat
