/*
 * Keeps a first-in, first-out list in a plain array: new ids go behind the last one, and taking
 * the oldest moves the rest down one place.
 */
#include "game/app/story/StoryNotifications.h"

bool CStoryNotifications::Append(std::int32_t textId) {
    if (m_count >= m_capacity) return false;
    m_storage[m_count++] = textId;
    return true;
}

std::int32_t CStoryNotifications::PopOldest() {
    if (m_count == 0) return kEmpty;
    const std::int32_t oldest = m_storage[0];
    for (std::uint32_t i = 1; i < m_count; ++i) m_storage[i - 1] = m_storage[i];
    --m_count;
    return oldest;
}
