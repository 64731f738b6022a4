/*
 * Resets, serialises and tests one quest slot, handling both requirements before the slot's own
 * fields. The field order in the Serialize methods is the stored layout: 20 bytes per requirement,
 * then 2 and 14, make 56.
 */
#include "game/data/QuestProgress.h"

#include "game/data/Archive.h"

void CQuestProgress::Requirement::AddToCurrent(std::uint32_t n) {
    // Widened to 64 bits so that no n wraps before the cap: 32,000 plus 1,000 gives 33,000 and is
    // stored as 32,767.
    const std::int64_t sum = std::int64_t{current} + n;
    current = static_cast<std::int16_t>(sum > kMaxCount ? kMaxCount : sum);
}

void CQuestProgress::Requirement::Reset() { *this = Requirement{-1, 0, 0, 0, {}}; }

void CQuestProgress::Requirement::Serialize(CArchive& ar) { SerializeFields(ar, requirementId, parameter, needed, current, reserved); }

void CQuestProgress::Reset() {
    for (Requirement& r : requirements) r.Reset();
    questId = -1;
    for (std::uint8_t& b : reserved) b = 0;
}

void CQuestProgress::Serialize(CArchive& ar) {
    for (Requirement& r : requirements) r.Serialize(ar);
    SerializeFields(ar, questId, reserved);
}

bool CQuestProgress::IsValid() const { return requirements[0].IsUsed() && questId >= 0 && questId <= 149; }

bool CQuestProgress::IsComplete() const {
    // Without this a free slot, having no used requirement to fail, would pass as complete.
    if (!IsValid()) return false;
    for (const Requirement& r : requirements)
        if (r.IsUsed() && !r.IsMet()) return false;
    return true;
}

// Unlike IsValid, this accepts the -1 ids of a freshly reset slot.
bool CQuestProgress::IsWellFormed() const {
    for (const Requirement& r : requirements) {
        if (r.requirementId < -1 || r.requirementId > 127) return false;
        if (r.parameter < 0 || r.needed < 0 || r.current < 0) return false;
    }
    return questId >= -1 && questId <= 149;
}
