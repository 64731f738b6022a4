/*
 * Gives the AI parameter records and the battle-wide combat patterns their defaults, stored layout
 * and lookups. Each Serialize serves loading and saving alike, the archive's mode choosing the
 * direction. SelectForLevel searches the combat table by id, while GetSlotGroup picks a group
 * inside one record.
 */
#include "game/data/AlgoFixData.h"

void CAlgoFixData::Reset() {
    id = -1;
    program = 0;
    for (auto& s : stanceBehaviour) s = 0;
    aiClass = 0;
    distance1 = byte8 = time1 = time2 = distance2 = commandCount = 0;
    tableIndex = queryValue = 0xFF;
    enable1 = enable2 = 0;
    weight = 0;
    category = byte19 = weightCount = flag21 = flag22 = factor = byte24 = 0;
    thresholdA = thresholdB = scoreFactor1 = scoreFactor2 = 0;
    byte29 = 0;
}

void CAlgoFixData::Serialize(CArchive& ar) {
    // The argument order is the stored layout: id fills bytes 0 and 1, program byte 2, the stances
    // bytes 3 to 5, and byte29 ends the 30 bytes.
    SerializeFields(ar, id, program, stanceBehaviour, aiClass, distance1, byte8, time1, time2, distance2, commandCount,
                    tableIndex, queryValue, enable1, enable2, weight, category, byte19, weightCount, flag21, flag22,
                    factor, byte24, thresholdA, thresholdB, scoreFactor1, scoreFactor2, byte29);
}

std::uint32_t CAlgoFixData::GetStanceBehaviour(std::int32_t stance) const {
    // The unsigned cast turns a negative stance into a huge number, so one comparison rejects both
    // ends.
    return static_cast<std::uint32_t>(stance) < 3 ? stanceBehaviour[stance] : 0xFFFFFFFFu;
}

void CAlgoCombatData::Reset() {
    id = 0;
    for (auto& b : bytes1to3) b = 0;
    for (Group& g : groups) g = {0, 0, 0, 0};
}

void CAlgoCombatData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, bytes1to3);
    for (Group& g : groups) SerializeFields(ar, g.stepTime, g.minSteps, g.maxSteps, g.restTime);
}

const CAlgoCombatData::Group* CAlgoCombatData::GetSlotGroup(std::uint32_t slot) const {
    static constexpr std::uint32_t kGroupOfSlot[4] = {0, 4, 6, 2};
    return slot < 4 ? &groups[kGroupOfSlot[slot]] : nullptr;
}

const CAlgoCombatData* CAllAlgoCombatData::SelectForLevel(std::int32_t level) const {
    const CAlgoCombatData* selected = nullptr;
    // Starting at -1 lets level 0 match the first record and leaves negative levels unmatched.
    std::int32_t previous = -1;
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(kMaxIds); ++id) {
        const CAlgoCombatData* r = GetById(id);
        if (r == nullptr) continue;
        // Ids are visited in ascending order, so a level falls into at most one gap: with ids 10,
        // 20 and 30, level 15 passes only at 20, where previous is 10.
        if (previous < level && level <= r->id) selected = r;
        previous = r->id;
    }
    return selected;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CAlgoFixData, std::int32_t, 150, 150>;
template class IAllDataBase<CAlgoCombatData, std::int32_t, 100, 100>;
