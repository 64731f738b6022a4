/*
 * Answers how large a condition node or a command is, so that a reader can step from one record to
 * the next. Two constant tables pair codes with sizes, in words for conditions and in bytes for
 * commands, and one binary search serves both. Condition codes below 1000 are also spread at
 * compile time into an array indexed by code, which the header's inline getter reads without a
 * search. A size of 0 means the code is unknown, and the two yes-or-no tests rest on that.
 */
#include "game/battle/scene/ParagraphRecords.h"

#include <algorithm>
#include <iterator>

namespace {

struct SCodeSize {
    std::int32_t code;
    std::uint8_t size;
};

// Node sizes in words, by code.
constexpr SCodeSize kConditionNodes[] = {
    {0, 4},    {10, 6},   {20, 5},   {30, 4},   {33, 4},   {36, 5},   {40, 2},   {60, 2},     {70, 2},     {80, 2},
    {90, 5},   {100, 3},  {110, 5},  {170, 4},  {180, 5},  {185, 5},  {190, 4},  {230, 6},    {235, 6},    {240, 8},
    {250, 5},  {260, 4},  {270, 4},  {280, 4},  {300, 4},  {310, 8},  {320, 5},  {330, 5},    {370, 4},    {380, 2},
    {390, 3},  {400, 4},  {410, 4},  {420, 4},  {430, 4},  {440, 4},  {450, 4},  {500, 2},    {510, 4},    {520, 5},
    {530, 5},  {540, 4},  {550, 4},  {560, 4},  {570, 4},  {580, 4},  {590, 4},  {600, 6},    {610, 5},    {620, 5},
    {630, 4},  {640, 4},  {650, 4},  {660, 5},  {700, 4},  {800, 4},  {900, 2},  {10003, 5},  {99998, 4},  {99999, 4},
};

// Command lengths in bytes, by opcode.
constexpr SCodeSize kCommands[] = {
    {0, 8},     {10, 12},   {20, 12},   {30, 12},   {40, 8},    {50, 8},    {60, 12},   {70, 8},    {100, 8},
    {110, 12},  {120, 8},   {130, 8},   {140, 12},  {145, 12},  {150, 4},   {160, 8},   {170, 8},   {180, 4},
    {190, 8},   {200, 8},   {210, 8},   {220, 12},  {230, 12},  {240, 16},  {260, 12},  {263, 8},   {264, 8},
    {265, 12},  {267, 8},   {270, 8},   {300, 8},   {310, 8},   {320, 8},   {330, 8},   {340, 8},   {350, 24},
    {355, 8},   {360, 12},  {370, 4},   {390, 8},   {400, 12},  {420, 8},   {440, 24},  {470, 20},  {480, 12},
    {485, 12},  {490, 12},  {500, 40},  {510, 12},  {520, 8},   {550, 12},  {555, 8},   {560, 20},  {570, 8},
    {580, 16},  {590, 12},  {600, 8},   {610, 8},   {700, 12},  {710, 12},  {720, 12},  {730, 12},  {740, 8},
    {750, 8},   {760, 12},  {770, 8},   {780, 8},   {785, 12},  {790, 16},  {800, 12},  {810, 12},  {820, 8},
    {830, 40},  {840, 24},  {850, 8},   {860, 8},   {870, 20},  {880, 12},  {890, 8},   {900, 8},   {910, 16},
    {915, 12},  {920, 16},  {930, 16},  {940, 12},  {950, 12},  {960, 12},  {1000, 12}, {1010, 16}, {1020, 12},
    {1030, 12}, {1040, 8},  {1050, 16}, {1060, 8},  {1070, 20}, {1090, 8},  {1150, 8},  {1160, 12}, {1170, 8},
    {1180, 12}, {1190, 8},  {1270, 12}, {1300, 8},  {1500, 8},  {1600, 12}, {1605, 8},  {1610, 20}, {1620, 16},
    {1630, 8},  {1640, 12}, {1720, 16}, {1730, 20}, {1735, 24}, {1740, 20}, {1750, 12}, {1760, 8},  {1800, 12},
    {1810, 12}, {1820, 12}, {1830, 8},  {1840, 16}, {1850, 16}, {1860, 12}, {1870, 12}, {1880, 12}, {1890, 12},
    {1900, 4},  {1910, 8},  {2010, 8},  {2020, 16}, {2030, 4},  {2040, 4},  {2050, 4},  {2060, 4},  {2080, 8},
    {2090, 4},  {2100, 8},  {10000, 4},
};

// The counts catch an entry lost or added by accident, so they change together with the tables.
// They do not check the order of the codes, which the search depends on.
static_assert(std::size(kConditionNodes) == 60 && std::size(kCommands) == 138);

// Zero is free to mean "not found" because the smallest sizes listed are 2 words and 4 bytes.
template <std::size_t N>
std::uint32_t FindCodeSize(const SCodeSize (&table)[N], std::int32_t code) {
    // Finds the first entry whose code is not below the one asked for, which works only while the
    // table ascends by code.
    const SCodeSize* it = std::lower_bound(std::begin(table), std::end(table), code,
                                           [](const SCodeSize& entry, std::int32_t c) { return entry.code < c; });
    // The end test comes first: command 10001 lies past the last entry, and there is nothing there
    // to read. Command 15 lands on the entry for 20, the codes differ, and the answer is 0.
    return it != std::end(table) && it->code == code ? it->size : 0u;
}

} // namespace

namespace {

// The array starts zeroed, so codes between the listed ones read as unknown. Codes from 1000 up,
// such as 10003, are left out because they would index past its end.
constexpr std::array<std::uint8_t, 1000> MakeDirectNodeSizes() {
    std::array<std::uint8_t, 1000> words{};
    for (const SCodeSize& entry : kConditionNodes)
        if (entry.code < 1000) words[static_cast<std::size_t>(entry.code)] = entry.size;
    return words;
}

} // namespace

// Filled at compile time, so other static initialisers can already read it whatever the order they
// run in.
constinit const std::array<std::uint8_t, 1000> kConditionNodeWordsBelow1000 = MakeDirectNodeSizes();
// The inline getter sends codes from 1000 up here, and negative ones too, since they turn into
// large unsigned values; those match no entry and give 0.
std::uint32_t FindConditionNodeWords(std::int32_t code) { return FindCodeSize(kConditionNodes, code); }
// The length includes the opcode word: 350 takes 24 bytes, which is the opcode and five operands.
std::uint32_t GetEventCommandBytes(std::int32_t opcode) { return FindCodeSize(kCommands, opcode); }
bool IsParagraphConditionCode(std::int32_t code) { return GetConditionNodeWords(code) != 0; }
bool IsParagraphCommandCode(std::int32_t code) { return GetEventCommandBytes(code) != 0; }
