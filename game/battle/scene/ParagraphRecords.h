#pragma once
// The code vocabulary of the battle paragraphs: every condition and command record
// type stamps its code into the record's first field, and the reader, the evaluator
// and the executor agree on these values. Paragraphs are filed by id ranges; the
// runner lets some ranges run on while the paragraph manager is busy.
#include "game/battle/BattleServices.h"
#include "game/main/Singleton.h"

#include <cstdint>

// The first field of every paragraph record; the parameters that follow belong to
// the record type.
struct SParagraphRecordHead {
    std::int32_t code;
};

// Whether the code names a condition or a command record type (0 is the empty record
// of both families).
bool IsParagraphConditionCode(std::int32_t code);
bool IsParagraphCommandCode(std::int32_t code);
// Stamps the code into the head when it names a record type of the family; a code
// that names none stamps nothing and answers false.
bool StampConditionRecord(std::int32_t code, SParagraphRecordHead* head);
bool StampCommandRecord(std::int32_t code, SParagraphRecordHead* head);

// Paragraph id ranges, as unsigned differences so an id below the range fails.
inline bool IsParagraphIdIn(std::int32_t id, std::int32_t first) {
    return static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(first) < 1000u;
}
inline bool IsParagraphId3000s(std::int32_t id) { return IsParagraphIdIn(id, 3000); }
inline bool IsParagraphId5000s(std::int32_t id) { return IsParagraphIdIn(id, 5000); }
inline bool IsParagraphId6000s(std::int32_t id) { return IsParagraphIdIn(id, 6000); }
inline bool IsParagraphId7000s(std::int32_t id) { return IsParagraphIdIn(id, 7000); }
inline bool IsParagraphId9000s(std::int32_t id) { return IsParagraphIdIn(id, 9000); }
inline bool IsParagraphId10000Up(std::int32_t id) { return id >= 10000; }
// While the manager is busy the runner stops stepping a paragraph's commands, except
// for the paragraphs of the ranges that run on.
inline bool ParagraphRunsWhileBusy(std::int32_t id) {
    return IsParagraphId6000s(id) || IsParagraphId7000s(id) || IsParagraphId9000s(id) || IsParagraphId10000Up(id);
}
inline bool ShouldStopParagraphStepping(std::int32_t id, bool managerBusy) { return managerBusy && !ParagraphRunsWhileBusy(id); }

// The paragraph manager of a battle; so far its flag words and the busy test the
// runner reads.
class CParagraphManager : public ISingleton<CParagraphManager> {
public:
    void SetFlag0() { m_flags |= 1u; }
    void ClearFlag0() { m_flags &= ~1u; }
    void SetFlag1() { m_flags |= 2u; }
    void ClearFlag1() { m_flags &= ~2u; }
    void SetFlag2() { m_flags |= 4u; }
    void ClearFlag2() { m_flags &= ~4u; }
    void SetFlag3() { m_flags |= 8u; }
    void ClearFlag3() { m_flags &= ~8u; }
    void SetFlag(std::uint32_t bit, bool on) {
        const std::uint32_t mask = 1u << (bit & 31);
        m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
    }
    bool TestFlag0() const { return (m_flags & 1u) != 0; }
    bool TestFlag1() const { return (m_flags & 2u) != 0; }
    bool TestFlag(std::uint32_t bit) const { return (m_flags >> (bit & 31)) & 1u; }
    std::uint32_t GetFlags() const { return m_flags; }
    std::uint32_t GetSecondFlags() const { return m_secondFlags; }

    // A talk or event the paragraphs wait on holds the manager busy.
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }

    // Events posted by the battle for the paragraphs to take, oldest first; a full
    // queue refuses the newest.
    static constexpr std::uint32_t kEventCapacity = 8;
    bool PostEvent(const SParagraphEventRecord& record) {
        if (m_eventCount >= kEventCapacity) return false;
        m_events[m_eventCount++] = record;
        return true;
    }
    std::uint32_t GetEventCount() const { return m_eventCount; }
    // Null past the count.
    const SParagraphEventRecord* GetEvent(std::uint32_t index) const { return index < m_eventCount ? &m_events[index] : nullptr; }
    bool TakeEvent(SParagraphEventRecord* out) {
        if (m_eventCount == 0) return false;
        *out = m_events[0];
        for (std::uint32_t i = 1; i < m_eventCount; ++i) m_events[i - 1] = m_events[i];
        --m_eventCount;
        return true;
    }

private:
    std::uint32_t m_flags = 0;
    std::uint32_t m_secondFlags = 0;
    bool m_busy = false;
    SParagraphEventRecord m_events[kEventCapacity];
    std::uint32_t m_eventCount = 0;
};
