#pragma once
// What a finished battle hands the end controller: word 0 the base count, words 1..4
// one value per party slot, word 5 the added count and word 6 the bonus every slot
// gets. A plain record, copied whole.
#include <cstdint>

struct CBattleEndRecord {
    static constexpr std::uint32_t kWords = 7;
    std::int32_t words[kWords] = {};
};
