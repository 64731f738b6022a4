/*
 * Packs the saved state of a stage's gimmicks into one block and restores it. Two tables turn a
 * gimmick type into a save kind and that into an area of the block. Saving and loading share one
 * walk over the manager's slots, so a gimmick finds its record by kind and slot order alone. The
 * stage must therefore hold the same gimmicks in the same order when the block is loaded.
 */
#include "game/stage/GimmickStateImage.h"

#include "game/stage/GimmickManager.h"
#include "game/stage/StageObjectData.h"

#include <cassert>
#include <cstring>

namespace {

// Offset, record size and capacity. Areas follow each other without gaps after the 16-byte header:
// kind 3 starts at 3600 and 84 records of 52 bytes end at 7968, where kind 4 starts. Changing one
// row shifts the later ones and kGimmickStateBytes.
constexpr SGimmickSaveKind kKinds[kGimmickSaveKinds] = {
    {16, 16, 80},     {1296, 16, 80},   {2576, 16, 64},   {3600, 52, 84},   {7968, 16, 64},   {8992, 16, 96},
    {10528, 16, 576}, {19744, 16, 32},  {20256, 16, 64},  {21280, 16, 4},   {21344, 16, 8},   {21472, 16, 8},
    {21600, 16, 8},   {21728, 16, 16},  {21984, 16, 16},  {22240, 32, 64},  {24288, 48, 16},  {25056, 16, 32},
    {25568, 16, 16},  {25824, 16, 32},  {26336, 16, 64},  {27360, 16, 64},  {28384, 16, 16},  {28640, 16, 64},
    {29664, 16, 32},  {30176, 16, 16},  {30432, 16, 16},  {30688, 16, 248}, {34656, 16, 168}, {37344, 16, 1},
};

// By gimmick type 0..65.
constexpr std::int8_t kKindOfType[66] = {
    0,  0,  0,  0,  0,  1,  -1, -1, -1, 2,  3,  4,  4,  5,  6,  7,  8,  9,  3,  10, 10, 11,
    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, -1, 22, 23, 24, 25, -1, 26, -1, 3,  6,  27, 28,
    -1, 3,  -1, -1, 29, 6,  -1, 2,  -1, 25, 5,  -1, -1, -1, -1, -1, 0,  -1, 3,  5,  5,  5,
};

// Whether no kind holds more gimmicks than its area; `counts` receives them.
bool FitsTheImage(const CGimmickManager& manager) {
    std::uint32_t counts[kGimmickSaveKinds] = {};
    for (std::uint32_t s = 0; s < CGimmickManager::kGimmicks; ++s) {
        const CGimmickBasic* g = manager.GetGimmick(s);
        const std::int32_t kind = g != nullptr ? GetGimmickSaveKind(g->type) : -1;
        // Counting comes before the comparison, so 80 gimmicks of kind 0 fit and the 81st fails.
        if (kind >= 0 && ++counts[kind] > kKinds[kind].capacity) return false;
    }
    return true;
}

// Visits the saved gimmicks in slot order with each one's record.
template <class Image, class F>
void ForEachRecord(CGimmickManager& manager, Image* image, F&& f) {
    std::uint32_t next[kGimmickSaveKinds] = {};
    for (std::uint32_t s = 0; s < CGimmickManager::kGimmicks; ++s) {
        CGimmickBasic* g = manager.GetGimmick(s);
        const std::int32_t kind = g != nullptr ? GetGimmickSaveKind(g->type) : -1;
        if (kind < 0) continue;
        const SGimmickSaveKind& area = kKinds[kind];
        assert(next[kind] < area.capacity);
        // The third gimmick of kind 2 gets 2576 + 2 * 16 = 2608.
        f(*g, image + area.offset + next[kind]++ * area.recordBytes);
    }
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
    // Lowest byte first, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::int32_t GetGimmickSaveKind(std::int32_t type) { return type >= 0 && type < 66 ? kKindOfType[type] : -1; }

const SGimmickSaveKind& GetGimmickSaveKindArea(std::uint32_t kind) {
    assert(kind < kGimmickSaveKinds);
    return kKinds[kind];
}

bool SaveAllStates(CGimmickManager& manager, std::uint8_t* image) {
    if (image == nullptr || !FitsTheImage(manager)) return false;
    // Records that no gimmick fills stay zero.
    std::memset(image, 0, kGimmickStateBytes);
    PutU32(image, kGimmickStateMagic);
    PutU32(image + 4, kGimmickStateVersion);
    PutU32(image + 8, kGimmickStateBytes);
    PutU32(image + 12, manager.GetCount());
    ForEachRecord(manager, image, [](CGimmickBasic& g, std::uint8_t* record) { (void)g.SaveState(record); });
    return true;
}

bool LoadAllStates(CGimmickManager& manager, const std::uint8_t* image) {
    if (image == nullptr || StageObjectU32(image) != kGimmickStateMagic || StageObjectU32(image + 4) != kGimmickStateVersion ||
        StageObjectU32(image + 8) != kGimmickStateBytes || StageObjectU32(image + 12) != manager.GetCount() ||
        !FitsTheImage(manager))
        return false;
    // Results of the single loads are dropped: true means that the header and capacities matched.
    ForEachRecord(manager, image, [](CGimmickBasic& g, const std::uint8_t* record) { (void)g.LoadState(record); });
    return true;
}
