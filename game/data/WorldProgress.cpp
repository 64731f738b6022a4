#include "game/data/WorldProgress.h"

#include "game/data/Archive.h"
#include "game/data/SaveBits.h"

void CWorldSnapshot::Reset() {
    gold = 0;
    medals = 0;
    for (std::uint32_t& e : experience) e = 0xFFFFFFFFu;
    for (std::uint16_t& s : skillPoints) s = 0;
    for (std::uint8_t& b : reserved) b = 0;
}

void CWorldSnapshot::Serialize(CArchive& ar) { SerializeFields(ar, gold, medals, experience, skillPoints, reserved); }

void CWorldProgress::Reset() {
    for (CWorldSnapshot& s : snapshots) s.Reset();
    for (CBagItem& i : items) i.Init();
    nextItem = 0;
    scenarioId = -1;
    for (std::uint32_t& w : bits) w = 0;
    for (std::uint8_t& b : reserved) b = 0;
}

void CWorldProgress::Serialize(CArchive& ar) {
    for (CWorldSnapshot& s : snapshots) s.Serialize(ar);
    for (CBagItem& i : items) i.Serialize(ar);
    SerializeFields(ar, nextItem, scenarioId, bits, reserved);
}

bool CWorldProgress::IsValid() const {
    for (const CWorldSnapshot& s : snapshots)
        if (s.gold > 999999 || s.medals > 999) return false;
    for (const CBagItem& i : items)
        if (!i.IsWellFormed()) return false;
    return nextItem <= 254 && scenarioId >= -1 && scenarioId < 500;
}

bool CWorldProgress::AddObtainedItem(const CBagItem& item) {
    if (nextItem < 0) nextItem = 0;
    std::int32_t at = nextItem;
    while (at < kItems && items[at].kind < 4) ++at;
    if (at >= kItems) return false;
    items[at] = item;
    nextItem = static_cast<std::int16_t>(at + 1);
    return true;
}

bool CWorldProgress::MarkBit(std::uint32_t id) {
    if (id > 199) return false;
    SetSaveBit(bits, id, 200);
    return true;
}

bool CWorldProgress::TestBit(std::uint32_t id) const { return TestSaveBit(bits, id, 200); }
