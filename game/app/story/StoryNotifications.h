#pragma once
// The texts a story line leaves for the battle scene to show one by one: ids of the
// fourth extra text table, oldest first, at most 20; a full list drops new ids.
#include <cstdint>

class CStoryNotifications {
public:
    static constexpr std::uint32_t kCapacity = 20;
    static constexpr std::int32_t kEmpty = -1;

    CStoryNotifications() : m_storage(m_inline) {}
    CStoryNotifications(const CStoryNotifications&) = delete;
    CStoryNotifications& operator=(const CStoryNotifications&) = delete;

    bool Append(std::int32_t textId);
    // The oldest id, taken off the list; kEmpty when the list is empty.
    std::int32_t PopOldest();
    // kEmpty past the count.
    std::int32_t Get(std::uint32_t i) const { return i < m_count ? m_storage[i] : kEmpty; }
    std::uint32_t GetCount() const { return m_count; }
    void Clear() { m_count = 0; }

private:
    std::int32_t* m_storage;
    std::uint32_t m_capacity = kCapacity;
    std::uint32_t m_count = 0;
    std::int32_t m_inline[kCapacity] = {};
};
