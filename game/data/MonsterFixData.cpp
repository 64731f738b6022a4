/*
 * Gives monster, allied-monster and attachment records their empty values, passes their fields to
 * an archive, and looks values up in the loaded tables. Reset marks a missing id with -1 or 255,
 * and the lookups rely on those marks to tell an unused record from a real one. The free functions
 * go from the table singleton to a record and fall back to 0 or to the caller's own id when either
 * is missing.
 */
#include "game/data/MonsterFixData.h"

void CMonsterData::Reset() {
    maxHp = 0;
    id = -1;
    word3 = 0;
    for (std::int16_t& w : words) w = 0;
    // These words use -1 for none, since 0 would read as a real value. Numbers here must stay
    // within 4..34: word 23 lands in words[19].
    static constexpr std::uint32_t kNoneWords[] = {23, 24, 27, 28, 30, 31, 32, 34};
    for (std::uint32_t n : kNoneWords) words[n - 4] = -1;
    baseMonsterId = -1;
    bytes72to74[0] = 0;
    bytes72to74[1] = -1;
    bytes72to74[2] = 0;
    for (std::uint8_t& b : bytes75to79) b = 0;
}

void CMonsterData::Serialize(CArchive& ar) { SerializeFields(ar, maxHp, id, word3, words, baseMonsterId, bytes72to74, bytes75to79); }

// A word number outside 4..34 gives 0 through Word. A stored -5 reads 0 and 12000 reads 9999.
std::int32_t CMonsterData::GetClampedStat(std::uint32_t n) const {
    const std::int32_t v = Word(n);
    return v < 0 ? 0 : v > 9999 ? 9999 : v;
}

void CAllyMonsterData::Reset() {
    maxHp = 0;
    id = -1;
    itemId = -1;
    for (std::int16_t& s : stats) s = 0;
    word7 = 0;
    for (std::int16_t& w : words8to11) w = 0;
    word12 = -1;
    category = -1;
    byte27 = 0;
    byte28 = -1;
    for (std::uint8_t& b : bytes29to31) b = 0;
}

void CAllyMonsterData::Serialize(CArchive& ar) {
    SerializeFields(ar, maxHp, id, itemId, stats, word7, words8to11, word12, category, byte27, byte28, bytes29to31);
}

void CBukataData::Reset() {
    id = 0xFF;
    for (std::uint32_t i = 0; i < kEntries; ++i) partIds[i] = keys[i] = 0xFF;
}

void CBukataData::Serialize(CArchive& ar) {
    SerializeFields(ar, id);
    for (std::uint32_t i = 0; i < kEntries; ++i) SerializeFields(ar, partIds[i], keys[i]);
}

std::uint8_t CBukataData::FindPartsByKey(std::int32_t key) const {
    // The first match wins when a key occurs twice. Empty entries hold key 255, so asking for 255
    // finds the first of them.
    for (std::uint32_t i = 0; i < kEntries; ++i)
        if (keys[i] == key) return partIds[i];
    return 255;
}

void CBukataPartsData::Reset() {
    for (std::uint16_t& w : words) w = 0;
    id = 0xFF;
    flags = 0;
    kind = byte15 = 0xFF;
    modelIndex = 0;
    byte17 = 0;
}

void CBukataPartsData::Serialize(CArchive& ar) { SerializeFields(ar, words, id, flags, kind, byte15, modelIndex, byte17); }

void CAllAllyMonsterData::CountEntries() {
    // Starting from zero lets the count be repeated after a reload. The unsigned cast below turns
    // an id of -1 into 65535, so unused records are not counted.
    validCount = 0;
    for (const CAllyMonsterData& r : *this)
        if (static_cast<std::uint16_t>(r.id) < 200) ++validCount;
}

std::uint32_t ResolveMonsterBaseId(std::uint32_t monsterId) {
    if (monsterId > 199) return monsterId;
    const CAllMonsterData* table = CAllMonsterData::GetInstance();
    const CMonsterData* r = table != nullptr ? table->GetById(static_cast<std::int32_t>(monsterId)) : nullptr;
    // The id is sign-extended first, so an unused record's -1 becomes 0xFFFFFFFF and the caller's
    // id comes back unchanged.
    if (r == nullptr || static_cast<std::uint32_t>(std::int32_t{r->id}) > 199) return monsterId;
    return static_cast<std::uint32_t>(std::int32_t{r->baseMonsterId});
}

namespace {
std::int32_t MonsterRecordValue(std::int32_t monsterId, std::uint32_t word) {
    const CAllMonsterData* table = CAllMonsterData::GetInstance();
    // The unsigned cast rejects negative ids together with those above 199.
    const CMonsterData* r = table != nullptr && static_cast<std::uint32_t>(monsterId) < 200 ? table->GetById(monsterId) : nullptr;
    const std::int32_t value = r != nullptr ? r->Word(word) : 0;
    return value < 0 ? 0 : value;
}
} // namespace

std::int32_t GetMonsterExp(std::int32_t monsterId) { return MonsterRecordValue(monsterId, 21); }
std::int32_t GetMonsterGold(std::int32_t monsterId) { return MonsterRecordValue(monsterId, 22); }

// The instances of the tables declared in the header.
template class IAllDataBase<CMonsterData, std::int32_t, 200, 200>;
template class IAllDataBase<CBukataData, std::int32_t, 255, 255>;
template class IAllDataBase<CBukataPartsData, std::int32_t, 255, 255>;
template class IAllDataBase<CAllyMonsterData, std::int32_t, 200, 200>;
