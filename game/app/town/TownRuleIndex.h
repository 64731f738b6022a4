#pragma once
// The condition and action rows of the town tables grouped by set id, in table order:
// every trigger looks up its two sets, and scanning both whole tables for each of up
// to 2,000 triggers costs milliseconds per evaluation. Rebuilt whenever the tables are
// (re)loaded.
#include <cstdint>

class CTownRuleIndex {
public:
    static constexpr std::uint32_t kMaxConditions = 2000;
    static constexpr std::uint32_t kMaxActions = 3000;

    // Reads both tables as they stand; empty when a table does not exist.
    void Rebuild();

    struct Range {
        const std::uint16_t* rows = nullptr;
        std::uint32_t count = 0;
        const std::uint16_t* begin() const { return rows; }
        const std::uint16_t* end() const { return rows + count; }
    };
    // The table rows of the set, in table order.
    Range Conditions(std::int32_t setId) const { return Find(m_conditions, m_conditionCount, setId); }
    Range Actions(std::int32_t setId) const { return Find(m_actions, m_actionCount, setId); }
    std::uint32_t ConditionRowCount() const { return m_conditionCount; }

private:
    struct Entry {
        std::int16_t setId;
        std::uint16_t row;
    };
    Range Find(const Entry* entries, std::uint32_t count, std::int32_t setId) const;

    Entry m_conditions[kMaxConditions] = {};
    Entry m_actions[kMaxActions] = {};
    std::uint16_t m_conditionRows[kMaxConditions] = {};
    std::uint16_t m_actionRows[kMaxActions] = {};
    std::uint32_t m_conditionCount = 0;
    std::uint32_t m_actionCount = 0;
};
