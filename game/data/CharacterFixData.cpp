/*
 * Sets the blank values and the stored field order of the family, growth, personal and actor
 * records, and answers lookups by level, experience and family. A blank family holds 0xFFFF as
 * weapon and guard ids, which the equipping code's range tests turn away. BuildActorMap has to run
 * after the actor table is filled, since GetActorId reads only the map it leaves behind.
 */
#include "game/data/CharacterFixData.h"

void CFamilyData::Reset() {
    id = -1;
    word1 = 0;
    battleMotionCategory = sceneMotionCategory = 0xFFFF;
    weaponIds[0] = weaponIds[1] = 0xFFFF;
    guardId = 0xFFFF;
    for (auto& w : words7to10) w = 0;
    algoTypeId = -1;
    word12 = -1;
    word13 = 0;
    bodyModelId = 0;
    word15 = 0;
    personalId = -1;
    word17 = 0xFFFF;
    motionDefSelector = jobRow = -1;
    startLevel = 1;
    resistId = -1;
    modelScale = 0;
    for (auto& b : bytes41to43) b = 0;
    smallIcon = 0;
    byte45 = 0;
}

// The argument order is the stored layout and adds up to the 46 bytes of kStoredSize; a field
// moved here would shift those behind it.
void CFamilyData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, word1, battleMotionCategory, sceneMotionCategory, weaponIds, guardId, words7to10, algoTypeId,
                    word12, word13, bodyModelId, word15, personalId, word17, motionDefSelector, jobRow, startLevel,
                    resistId, modelScale, bytes41to43, smallIcon, byte45);
}

void CGrowFixData::Reset() {
    familyId = 0xFFFFFFFFu;
    for (CGrowRow& r : rows) r = {0, 0, 0, {0, 0, 0, 0}, 1, 0};
}

void CGrowFixData::Serialize(CArchive& ar) {
    // Row 0 is skipped: 99 rows of 18 bytes make the 1,782 bytes of kStoredSize.
    for (std::int32_t level = 1; level <= kMaxLevel; ++level) {
        CGrowRow& r = rows[level];
        SerializeFields(ar, r.exp, r.maxHp, r.maxMp, r.stats, r.level, r.skillPoints);
    }
}

const CGrowRow* CGrowFixData::GetLevelRow(std::int32_t level) const {
    return level >= 1 && level <= kMaxLevel ? &rows[level] : nullptr;
}

// Relies on thresholds that rise with the level: the first one above exp ends the search and the
// row before it is the answer. With level 2 at 100 and level 3 at 250, 100 gives level 2 and 99
// gives level 1.
const CGrowRow* CGrowFixData::GetRowForExp(std::int32_t exp) const {
    if (exp < 0 || exp > 9999999) return nullptr;
    for (std::int32_t level = 1; level <= kMaxLevel; ++level) {
        if (static_cast<std::uint32_t>(exp) < rows[level].exp) return &rows[level > 1 ? level - 1 : 1];
    }
    return &rows[kMaxLevel];
}

void CPersonalFixData::Reset() {
    id = familyId = -1;
    cameraAmount = 0;
    word3 = 0;
    word4 = -1;
    byte10 = relatedFamilyId = grade = byte13 = -1;
    byte14 = 0;
    ratePercent = 100;
    byte16 = -1;
    byte17 = 0;
}

void CPersonalFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, familyId, cameraAmount, word3, word4, byte10, relatedFamilyId, grade, byte13, byte14,
                    ratePercent, byte16, byte17);
}

void CActorFixData::Reset() {
    id = familyId = icon = -1;
    byte6 = 0;
    windowStyle = 0xFF;
}

void CActorFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, familyId, icon, byte6, windowStyle); }

CAllFamilyData::CAllFamilyData() {
    for (std::uint32_t& a : actorIdByFamily) a = kNoActor;
}

void CAllFamilyData::BuildActorMap() {
    for (std::uint32_t& a : actorIdByFamily) a = kNoActor;
    const CAllActorFixData* actors = CAllActorFixData::GetInstance();
    if (actors == nullptr) return;
    for (const CActorFixData& actor : *actors) {
        const auto a = static_cast<std::uint32_t>(std::int32_t{actor.id});
        const auto f = static_cast<std::uint32_t>(std::int32_t{actor.familyId});
        // A negative id became a huge unsigned number, so this one test drops ids on both sides of
        // 0..99.
        if (a > 99 || f > 99) continue;
        const std::uint32_t current = actorIdByFamily[f];
        const CActorFixData* held = current <= 99 ? actors->GetById(static_cast<std::int32_t>(current)) : nullptr;
        // Icons -1, 7 and 9 in table order for one family leave the actor with icon 7: -1 gives
        // way to anything, 7 only to another 7.
        if (held == nullptr || held->icon == actor.icon || held->icon < 0) actorIdByFamily[f] = a;
    }
}

std::uint32_t CAllFamilyData::GetActorId(std::int32_t familyId) const {
    return static_cast<std::uint32_t>(familyId) < 100 ? actorIdByFamily[familyId] : kNoActor;
}

bool CAllGrowFixData::ReadAll(CArchive& ar, bool append) {
    return ReadNestedRecords(ar, append, [](CGrowFixData& record, std::uint32_t index) { record.familyId = index; });
}

// The instances of the tables declared in the header.
template class IAllDataBase<CPersonalFixData, std::int32_t, 150, 150>;
template class IAllDataBase<CActorFixData, std::int32_t, 100, 100>;
template class IAllDataBase<CFamilyData, std::int32_t, 100, 100>;
template class IAllDataBase<CGrowFixData, std::int32_t, 100, 100>;
