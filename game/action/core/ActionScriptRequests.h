#pragma once
// The scripts the battle rules ask the actors' action code to run: at most eight ids
// 0..59 in the order asked, -1 in a free entry. The actors' readers take them from here.
#include <cstdint>

class CVeskScriptRequestList {
public:
    static constexpr std::uint32_t kEntries = 8;
    static constexpr std::int32_t kHighestId = 59;

    // False for an id outside 0..59 or a full list.
    bool Append(std::int32_t id) {
        if (id < 0 || id > kHighestId || m_count >= kEntries) return false;
        m_ids[m_count++] = id;
        return true;
    }
    void Clear() {
        for (std::int32_t& id : m_ids) id = -1;
        m_count = 0;
    }
    std::uint32_t GetCount() const { return m_count; }
    std::int32_t Get(std::uint32_t i) const { return i < kEntries ? m_ids[i] : -1; }

private:
    std::int32_t m_ids[kEntries] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::uint32_t m_count = 0;
};

// The running action system's list; null without one.
CVeskScriptRequestList* GetActionScriptRequests();
