// The block as a whole: new game, stream form, well-formedness, carry-over, names and
// the two upgrade ladders.
#include "game/data/AppData.h"
#include "game/data/Archive.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/main/TrophyManager.h"
#include "source/system/Formatter.h"
#include "source/system/Settings.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t kBlockCapacityBlock = 65;
constexpr std::uint32_t kBlockCarryOverBlock = 61;
constexpr std::uint32_t kBlockCarryOverPointsWord = 38;
constexpr std::uint32_t kBlockKorean = 4;
constexpr std::uint32_t kBlockChinese = 6;

// Reads 0 when no parameter blocks exist, which gives Reset no usable slots and CarryOverFrom no
// extra points.
std::int32_t BlockParameter(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

template <class T, std::size_t N>
void BlockFill(T (&values)[N], T value) {
    for (T& v : values) v = value;
}

template <std::size_t N>
void BlockSetAllBits(std::uint32_t (&words)[N], std::uint32_t bits) {
    // For 50 bits in two words, word 0 becomes 0xFFFFFFFF and word 1 0x0003FFFF. Bits are only
    // added, so the words must be cleared beforehand if those past the limit are to be 0.
    for (std::uint32_t i = 0; i < N * 32; ++i)
        if (i < bits) words[i / 32] |= 1u << (i % 32);
}

// One loop serves both directions: the byte is taken from memory, passed through the archive and
// stored back. Only 32 bytes are in the stream; the thirty-third is set here so that a name using
// all 32 still ends.
void BlockSerializeName(CArchive& ar, char (&name)[CGameSaveData::kNameBytes + 1]) {
    for (std::uint32_t i = 0; i < CGameSaveData::kNameBytes; ++i) {
        auto byte = static_cast<std::uint8_t>(name[i]);
        Serialize(ar, byte);
        name[i] = static_cast<char>(byte);
    }
    name[CGameSaveData::kNameBytes] = '\0';
}

void BlockFormatName(char (&field)[CGameSaveData::kNameBytes + 1], const char* text) {
    // The "%s" keeps a percent sign in a name from being read as a format, and a null text leaves
    // the name empty.
    FormatString(field, CGameSaveData::kNameBytes, "%s", text != nullptr ? text : "");
    field[CGameSaveData::kNameBytes] = '\0';
}

const char* BlockGameText(std::uint32_t row) { return GameTextSet().GetGameText(row); }

// The value an equipment item is worth; below 1 (or no record) means it is paid out in
// medals instead of carried over.
std::int32_t BlockEquipmentValue(const CBagItem& item) {
    std::int32_t field = 0;
    if (item.kind == CBagItem::kWeapon) {
        const CAllWeaponFixData* t = CAllWeaponFixData::GetInstance();
        const CWeaponFixData* r = t != nullptr ? t->GetById(item.id) : nullptr;
        if (r == nullptr) return 0;
        field = r->salePrice;
    } else if (item.kind == CBagItem::kGuard) {
        const CAllGuardFixData* t = CAllGuardFixData::GetInstance();
        const CGuardFixData* r = t != nullptr ? t->GetById(item.id) : nullptr;
        if (r == nullptr) return 0;
        field = r->salePrice;
    } else {
        const CAllAccessoryFixData* t = CAllAccessoryFixData::GetInstance();
        const CAccessoryFixData* r = t != nullptr ? t->GetById(item.id) : nullptr;
        if (r == nullptr) return 0;
        field = r->salePrice;
    }
    // A price of 120 gives 1200 and one of 100,000 is held at 999,999. CarryOverFrom looks only at
    // whether the result reaches 1.
    const std::int32_t value = field * 10;
    return value < 0 ? 0 : value > 999999 ? 999999 : value;
}

} // namespace

std::int32_t FindUpgradeStep(std::int32_t value, const std::int32_t* wordIndices, std::int32_t count) {
    if (wordIndices == nullptr) return -1;
    // The first match in list order wins: with words 3, 5, 7 and 9 a value of 4 gives 1, and 10
    // gives -1.
    for (std::int32_t i = 0; i < count; ++i)
        if (BlockParameter(kBlockCapacityBlock, static_cast<std::uint32_t>(wordIndices[i])) >= value) return i;
    return -1;
}

char (*CGameSaveData::CurrentNames())[kNameBytes + 1] {
    // Until the application data exists the language is not asked for. After that the text
    // language picks one of three separate pairs, so a name set under one pair does not show in a
    // language that uses another.
    if (CAppData::GetInstance() == nullptr) return namesOther;
    const std::uint32_t language = GetTextLanguage();
    return language == kBlockKorean ? namesKorean : language == kBlockChinese ? namesChinese : namesOther;
}

const char (*CGameSaveData::CurrentNames() const)[kNameBytes + 1] { return const_cast<CGameSaveData*>(this)->CurrentNames(); }

const char* CGameSaveData::GetProtagonistNameA() const { return CurrentNames()[0]; }
const char* CGameSaveData::GetProtagonistNameB() const { return CurrentNames()[1]; }
void CGameSaveData::SetProtagonistNameA(const char* text) { BlockFormatName(CurrentNames()[0], text); }
void CGameSaveData::SetProtagonistNameB(const char* text) { BlockFormatName(CurrentNames()[1], text); }

// Reset passes false to replace both names; Serialize passes true so that names already entered
// survive and only blank ones are filled. Each name is judged by its own first byte.
void CGameSaveData::FillNamesFromText(bool onlyEmpty) {
    char(*names)[kNameBytes + 1] = CurrentNames();
    if (!onlyEmpty || names[0][0] == '\0') BlockFormatName(names[0], BlockGameText(0));
    if (!onlyEmpty || names[1][0] == '\0') BlockFormatName(names[1], BlockGameText(11));
}

// Both the constructor and Reset start here, so a new plain field has to get its value here too or
// it stays indeterminate. The bags are left out: Reset handles them.
void CGameSaveData::ClearFields() {
    // 1. Head.
    for (StoryProgressEntry& e : storyProgress) e.Reset();
    for (CQuestProgress& q : questProgress) q.Reset();
    BlockFill(scenarioStates, std::uint8_t{0});
    BlockFill(questStates, std::uint8_t{0});
    BlockFill(mailRead, 0u);
    BlockFill(mailUnseen, 0u);
    BlockFill(mailSeen, 0u);
    BlockFill(marks50Unseen, 0u);
    BlockFill(marks50Seen, 0u);
    BlockFill(scenarioUnseen, 0u);
    BlockFill(scenarioSeen, 0u);
    BlockFill(questUnseen, 0u);
    BlockFill(questSeen, 0u);
    BlockFill(accessoryUnseen, 0u);
    BlockFill(accessorySeen, 0u);
    BlockFill(flagWords3388, 0u);
    BlockFill(scenarioField4Set, 0u);
    BlockFill(flagWords3428, 0u);
    BlockFill(words3460, 0u);
    BlockFill(words3588, 0u);
    BlockFill(words5588, 0u);
    currentScenario = 0xFFFFFFFFu;
    descriptionIndex = 0;
    BlockFill(headBytes6196, std::uint8_t{0});
    // As a signed byte this is -1, the lowest stage IsValid accepts; the 0 from the fill above
    // would count as a stage of its own.
    headBytes6196[6] = 0xFF;
    BlockFill(words6204, 0u);
    BlockFill(bytes6220, std::uint8_t{0});
    marks10Unseen[0] = marks10Seen[0] = 0;
    BlockFill(words6232, 0u);
    BlockFill(questUnseenHigh, 0u);
    BlockFill(questSeenHigh, 0u);
    BlockFill(questStatesHigh, std::uint8_t{0});
    BlockFill(locationOpened, 0u);
    BlockFill(battleNoticeShown, 0u);
    scenarioFlags = 0;
    mapWide = mapTall = currentLocation = 0;
    byte6443 = 0;
    BlockFill(reserved6444, std::uint8_t{0});
    // 2. Characters.
    for (std::int32_t i = 0; i < kCharacters; ++i) characters[i].Reset(static_cast<std::uint16_t>(i));
    // 4. Serial counter and mail.
    itemSerialCounter = 0;
    BlockFill(reserved38596, std::uint8_t{0});
    mailBox.Reset();
    // 5. Party.
    party.Reset();
    // 6. Records and options.
    playRecord.Reset();
    worldProgress.Reset();
    reserved56948 = 0;
    options.SetDefaults();
    // 7. Sets, money, counts and names.
    BlockFill(recipeSet, 0u);
    BlockFill(costumeSet, 0u);
    BlockFill(slotList, std::int8_t{-1});
    std::memset(reservedText, 0, sizeof reservedText);
    gold = medals = 0;
    protagonistChoice = 0;
    locationValue = -1;
    slotCount = upgradeValue = 0;
    carriedOver = 0;
    std::memset(namesKorean, 0, sizeof namesKorean);
    std::memset(namesChinese, 0, sizeof namesChinese);
    std::memset(namesOther, 0, sizeof namesOther);
    dropRule = 0;
    campMusic = -1;
    BlockFill(reserved57457, std::uint8_t{0});
}

// The order matters: ClearFields wipes first, then counts, unseen bits, the letter and names are
// laid on top. Run later, it would erase them again.
void CGameSaveData::Reset() {
    // Steps 1, 2 and 4 to 7; the bags (3) and the counts of step 7 touch no field of
    // theirs, so their place among them changes nothing.
    ClearFields();
    materialBag.ResetBag(CBagSaveData::kMaterial);
    importantBag.ResetBag(CBagSaveData::kImportant);
    equipmentBag.ResetBag(CBagSaveData::kEquipment);
    // The word is cut to its low byte before the limit applies: 260 becomes 4, while 200 becomes
    // 12, the number of entries in slotList.
    const auto slots = static_cast<std::uint8_t>(BlockParameter(kBlockCapacityBlock, 6) & 0xFF);
    slotCount = slots > 12 ? 12 : slots;
    upgradeValue = static_cast<std::uint8_t>(BlockParameter(kBlockCapacityBlock, 0) & 0xFF);
    // 8. Every catalogue entry starts unseen but the 10-entry space.
    BlockSetAllBits(mailUnseen, 200);
    BlockSetAllBits(marks50Unseen, 50);
    BlockSetAllBits(scenarioUnseen, 500);
    BlockSetAllBits(accessoryUnseen, 100);
    BlockSetAllBits(questUnseen, 100);
    BlockSetAllBits(questUnseenHigh, 50);
    // 9. The play record's first two milestone bits.
    playRecord.flagWords[0] |= 3u;
    // 10. The opening letter.
    if (!mailBox.IsFull()) mailBox.Add(0);
    // 11. Names of the language in force.
    FillNamesFromText(false);
    // 12. Skills.
    for (CCharacterRecord& r : characters) r.InitSkills();
    // 13. The usable slots.
    for (std::uint32_t i = 0; i < slotCount && i < 12; ++i) slotList[i] = 0;
}

void CGameSaveData::SerializeHead(CArchive& ar) {
    // The calls and the argument order below are the stored layout for reading and writing alike.
    // Moving, adding or resizing one field shifts every byte behind it, and existing data would be
    // misread.
    for (StoryProgressEntry& e : storyProgress) e.Serialize(ar);
    for (CQuestProgress& q : questProgress) q.Serialize(ar);
    SerializeFields(ar, scenarioStates, questStates, mailRead, mailUnseen, mailSeen, marks50Unseen, marks50Seen,
                    scenarioUnseen, scenarioSeen, questUnseen, questSeen, accessoryUnseen, accessorySeen, flagWords3388,
                    scenarioField4Set, flagWords3428, words3460, words3588, words5588, currentScenario, descriptionIndex,
                    headBytes6196, words6204, bytes6220, marks10Unseen, marks10Seen, words6232, questUnseenHigh,
                    questSeenHigh, questStatesHigh, locationOpened, battleNoticeShown, scenarioFlags, mapWide,
                    mapTall, currentLocation, byte6443, reserved6444);
}

void CGameSaveData::Serialize(CArchive& ar) {
    // Filling before writing lets the stored image carry the names memory answers.
    const bool anyJoined = CountJoined() > 0;
    if (ar.IsWriting() && anyJoined) FillNamesFromText(true);
    SerializeHead(ar);
    for (CCharacterRecord& r : characters) r.Serialize(ar);
    materialBag.Serialize(ar);
    importantBag.Serialize(ar);
    equipmentBag.Serialize(ar);
    SerializeFields(ar, itemSerialCounter, reserved38596);
    mailBox.Serialize(ar);
    party.Serialize(ar);
    playRecord.Serialize(ar);
    worldProgress.Serialize(ar);
    ::Serialize(ar, reserved56948);
    options.Serialize(ar);
    SerializeFields(ar, recipeSet, costumeSet, slotList);
    SerializeFields(ar, reservedText, gold, medals, locationValue, protagonistChoice, slotCount, upgradeValue, carriedOver);
    // The dropRule byte stands between the Korean and Chinese pairs, so the three name loops
    // cannot be merged.
    for (auto& name : namesKorean) BlockSerializeName(ar, name);
    ::Serialize(ar, dropRule);
    for (auto& name : namesChinese) BlockSerializeName(ar, name);
    for (auto& name : namesOther) BlockSerializeName(ar, name);
    SerializeFields(ar, campMusic, reserved57457);
    // The characters are counted again because anyJoined was taken before the read and describes
    // the old contents.
    if (ar.IsReading() && CountJoined() > 0) FillNamesFromText(true);
}

bool CGameSaveData::IsValid() const {
    for (const StoryProgressEntry& e : storyProgress)
        if (!e.IsWellFormed()) return false;
    for (const CQuestProgress& q : questProgress)
        if (!q.IsWellFormed()) return false;
    for (std::uint8_t s : scenarioStates)
        if (s > 3) return false;
    for (std::uint8_t s : questStates)
        if (s > 3) return false;
    for (std::uint8_t s : questStatesHigh)
        if (s > 3) return false;
    const auto stage = static_cast<std::int8_t>(headBytes6196[6]);
    if (stage < -1 || stage > 12) return false;
    for (const CCharacterRecord& r : characters)
        if (!r.IsValid()) return false;
    if (!materialBag.IsValid() || !importantBag.IsValid() || !equipmentBag.IsValid()) return false;
    // The highest accepted counter, 0x7FFFFFFE, can still rise by one and fit a signed 32-bit
    // number.
    if (itemSerialCounter > 0x7FFFFFFEu) return false;
    // A negative count would read as an empty mailbox yet keeps its letters.
    if (!mailBox.IsValid() || mailBox.count < 0) return false;
    if (!party.IsValid()) return false;
    if (!playRecord.IsValid()) return false;
    if (!worldProgress.IsValid()) return false;
    return gold <= kMaxGold && medals <= kMaxMedals;
}

void CGameSaveData::StartCarryOver() {
    // The copy is as large as the block: it lives on the heap.
    const auto old = std::make_unique<CGameSaveData>(*this);
    // The copy has to exist by now, since Reset wipes the very fields CarryOverFrom reads. If the
    // allocation throws, the block is still untouched.
    Reset();
    CarryOverFrom(*old);
}

// Expects a block straight from Reset: the bags are added to, not replaced. Story, quests, mail,
// important items, options and names are not taken over, so they keep their new-game state.
void CGameSaveData::CarryOverFrom(const CGameSaveData& old) {
    gold = old.gold;
    medals = old.medals;
    slotCount = old.slotCount;
    upgradeValue = old.upgradeValue;
    std::memcpy(recipeSet, old.recipeSet, sizeof recipeSet);
    std::memcpy(costumeSet, old.costumeSet, sizeof costumeSet);
    headBytes6196[1] = old.headBytes6196[1];

    const std::int32_t extraPoints = BlockParameter(kBlockCarryOverBlock, kBlockCarryOverPointsWord);
    for (std::int32_t i = 0; i < kCharacters; ++i) {
        CCharacterRecord& r = characters[i];
        const CCharacterRecord& o = old.characters[i];
        // Written straight to the fields without SetLevel. The joined flag is not copied, so
        // JoinCharacter still has to bring each character in and, seeing carriedOver, keeps the
        // level, apart from its rule for index 12.
        r.level = o.level;
        r.experience = o.experience;
        r.skillPoints = o.skillPoints;
        std::memcpy(r.unlocked, o.unlocked, sizeof r.unlocked);
        std::memcpy(r.learned, o.learned, sizeof r.learned);
        // Characters 0 and 1 lose bit 9 of word 0 in both sets, even if the old game had it; the
        // other 31 bits stay.
        if (i <= 1) {
            r.unlocked[0] &= ~(1u << 9);
            r.learned[0] &= ~(1u << 9);
        }
        // Summed in 64 bits so that a large parameter cannot overflow, then held between 0 and the
        // maximum before narrowing to 16 bits. Characters who never joined get the extra points
        // too.
        std::int64_t points = static_cast<std::int64_t>(r.skillPoints) + extraPoints;
        points = points < 0 ? 0 : points > CCharacterRecord::kMaxSkillPoints ? CCharacterRecord::kMaxSkillPoints : points;
        r.skillPoints = static_cast<std::int16_t>(points);
    }

    materialBag.SetLimitFrom(old.materialBag);
    for (std::uint32_t i = 0; i < old.materialBag.GetCapacity(); ++i) {
        const CBagEntry* e = old.materialBag.GetEntry(static_cast<std::int32_t>(i));
        if (e->item.kind == CBagItem::kItem) materialBag.AddItem(e->item.id, e->item.count);
    }

    std::int64_t credit = 0;
    const CAllMedalChangeFixData* medalTable = CAllMedalChangeFixData::GetInstance();
    for (std::uint32_t i = 0; i < old.equipmentBag.GetCapacity(); ++i) {
        const CBagEntry* e = old.equipmentBag.GetEntry(static_cast<std::int32_t>(i));
        if (e->item.kind > CBagItem::kAccessory) continue;
        // An item priced at 50 moves across whole. One priced at 0 stays behind and, if the medal
        // table values it at 3, adds 3 to the credit; without a positive medal value it brings
        // nothing.
        if (BlockEquipmentValue(e->item) < 1) {
            const std::int32_t value = medalTable != nullptr ? medalTable->GetMedalValue(e->item) : 0;
            if (value > 0) credit += value;
        } else {
            equipmentBag.AddEquipment(e->item);
        }
    }
    if (credit > 0) {
        // With 990 medals and a credit of 20 the sum of 1010 is held at 999.
        const std::int64_t sum = static_cast<std::int64_t>(medals) + credit;
        medals = static_cast<std::uint32_t>(sum < 0 ? 0 : sum > kMaxMedals ? kMaxMedals : sum);
    }
    carriedOver = 1;
}

void CGameSaveData::SpendGold(std::int32_t amount) {
    if (amount == 0) return;
    // Spending 800 of 500 leaves 0 and is not refused, so a caller that needs the full price must
    // compare with GetGold first. An amount of -200 raises 500 to 700.
    const std::int64_t result = static_cast<std::int64_t>(gold) - amount;
    gold = static_cast<std::uint32_t>(result < 0 ? 0 : result > kMaxGold ? kMaxGold : result);
}

namespace {

// One step up a ladder of capacity-block words: the value becomes the next step's word
// held within lo..hi; reaching the last step, or standing on it, asks for the trophy.
void BlockUpgradeAlong(std::uint8_t& value, const std::int32_t* words, std::int32_t steps, std::int32_t hi, std::uint32_t trophy) {
    const std::int32_t s = FindUpgradeStep(value, words, steps);
    // A value above every word has no step: it stays as it is and no trophy is requested.
    if (s < 0) return;
    if (s + 1 < steps) {
        const std::int32_t next = BlockParameter(kBlockCapacityBlock, static_cast<std::uint32_t>(words[s + 1]));
        // The limit also keeps the word inside the byte before the cast.
        value = static_cast<std::uint8_t>(next < 1 ? 1 : next > hi ? hi : next);
        // With four steps, a move from step 0 or 1 returns here; from step 2 the value takes step
        // 3's word and goes on to the trophy. A value already at step 3 skips this branch and
        // requests it again.
        if (s + 2 < steps) return;
    }
    CTrophyManager::RequestUnlock(trophy);
}

} // namespace

void CGameSaveData::UpgradeSlotCount() {
    static constexpr std::int32_t kWords[4] = {6, 7, 8, 9};
    // The limit of 9 equals the number of slotList entries that SortSlotList works on.
    BlockUpgradeAlong(slotCount, kWords, 4, 9, 30);
}

void CGameSaveData::UpgradeValue() {
    static constexpr std::int32_t kWords[6] = {0, 1, 2, 3, 4, 5};
    BlockUpgradeAlong(upgradeValue, kWords, 6, 24, 27);
}

// Collects the values 0 to 9 in rising order and fills the rest with -1: 3, -1, 0, 3 becomes 0, 3,
// 3, -1. A number outside 0 to 9 turns into -1, and entries 9 to 11 are not touched.
void CGameSaveData::SortSlotList() {
    // Nine places are enough because an entry can match only one v.
    std::int8_t sorted[9];
    std::int32_t n = 0;
    for (std::int8_t v = 0; v <= 9; ++v)
        for (std::int32_t i = 0; i < 9; ++i)
            if (slotList[i] == v) sorted[n++] = v;
    for (std::int32_t i = 0; i < 9; ++i) slotList[i] = i < n ? sorted[i] : std::int8_t{-1};
}
