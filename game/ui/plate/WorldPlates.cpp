/*
 * Lays out the rows of several world map, commendation and diary lists as sprites. The battle and
 * diary plates read their row inside Layout, while the two monster plates take theirs in BindData
 * and keep it in members that Layout reads afterwards. Each Layout stops at once when there is no
 * row, places its primitives relative to the plate's origin and then queues them. A primitive that
 * is queued unconditionally has to be hidden when its art is absent.
 */
#include "game/ui/plate/WorldPlates.h"

#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/NameText.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestFixData.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/query/WorldMapShow.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"

namespace {

// The common sprite of a battle by its record's kind byte; 74 for an id outside
// 0..499, and a listed battle without its record takes the icon of any other kind.
std::int32_t BattleIconOf(std::int32_t battleId) {
    // The unsigned cast turns a negative id into a huge one, so this one compare rejects both
    // ends: -1 becomes 4294967295 and takes 74.
    if (static_cast<std::uint32_t>(battleId) > 499) return 74;
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* record = table != nullptr ? table->GetById(battleId) : nullptr;
    if (record == nullptr) return 75;
    switch (record->type) {
    case 1: return 73;
    case 2:
    case 6: return 74;
    case 4:
    case 7: return 76;
    default: return 75;
    }
}

// Reads one bit per battle from the save, 32 to a word, where a set bit means new: battle 70 is
// bit 6 of word 2. Without save data the battle counts as not new.
bool IsBattleNew(std::int32_t battleId) {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr || static_cast<std::uint32_t>(battleId) > 499) return false;
    const std::uint32_t b = static_cast<std::uint32_t>(battleId);
    return (data->scenarioUnseen[b / 32] >> (b % 32) & 1u) != 0;
}

const char* MonsterNameOf(std::int32_t monsterId) {
    return static_cast<std::uint32_t>(monsterId) < 200 ? GetMonsterName(monsterId) : "";
}

// A diary row's choice, 0 or 1; -1 without data or for any other value (drawn as nothing).
std::int32_t DiaryChoice(const ItemRef* ref) {
    return ref != nullptr && (ref->id == 0 || ref->id == 1) ? ref->id : -1;
}

} // namespace

// An id outside 0..499 still gets a row, with an empty name and icon 74; only a null reference
// draws nothing. The name glyphs come from the pool, while icon and badge belong to the plate.
void CWMapBattlePlate::Layout() {
    const ItemRef* ref = Data();
    if (ref == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    const std::int32_t b = ref->id;
    const bool valid = static_cast<std::uint32_t>(b) <= 499;
    const bool isNew = valid && IsBattleNew(b);
    std::uint32_t n = 0;
    CPrimSprt* name = LayoutPooledText(&n, valid ? GetBattleScenarioName(b) : "", X + 48.0f, Y + 8.0f,
                                       PlateStyle(32, 32, 14), false, FitLatin(640.0f));
    if (CommonSheet != nullptr) {
        battleIcon.SetSpriteRect(&GetCommonSpriteDef(valid ? BattleIconOf(b) : 74), CommonSheet, {X, Y}, {60.0f, 60.0f});
        battleIcon.SetHidden(false);
    } else {
        battleIcon.SetHidden(true);
    }
    if (isNew) {
        const float at[2] = {X + 676.0f, Y + 8.0f};
        SetupNewBadge(newBadge, at, counter);
    }
    QueueSprites(name, n);
    QueueBlock(battleIcon);
    // The badge is set up only for a new battle, so queueing it otherwise would show what an
    // earlier battle left in it.
    if (isNew) QueueBlock(newBadge);
}

CWMapMonsterPlate::CWMapMonsterPlate() { separator.SetHidden(true); }

// Keeps the source pointer without taking ownership, so the list has to outlive the binding of
// rows. The ids return to -1 so a reused plate starts with two empty columns.
void CWMapMonsterPlate::Init(const ItemPlateParams& params, const WorldMapMonsterList* source) {
    CWeaponPlateBase::Init(params);
    monsterSource = source;
    monsterIds[0] = monsterIds[1] = -1;
    sizeClasses[0] = sizeClasses[1] = 0;
}

// The second word of the row's data selects the pair, and GetMonsterPair fills the ids and size
// classes of both columns. With null data or no source the former pair stays in place.
void CWMapMonsterPlate::BindData(const void* data, bool) {
    if (data == nullptr || monsterSource == nullptr) return;
    GetMonsterPair(monsterSource, static_cast<std::int32_t>(SecondWord(data)), &monsterIds[0], &sizeClasses[0],
                   &monsterIds[1], &sizeClasses[1]);
}

void CWMapMonsterPlate::Layout() {
    if (Data() == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    const float at[2] = {X, Y + 88.0f};
    separator.SetFrame(at, 884.0f, 28, 9, 1.0f);
    for (std::uint32_t c = 0; c < 2; ++c) {
        // The second column is the first moved right by 440: names start at X + 104 and X + 544,
        // icon centres lie at X + 56 and X + 496.
        const float dx = 440.0f * static_cast<float>(c);
        const std::int32_t id = monsterIds[c];
        LayoutText(monsterNameGlyphs[c], 40, MonsterNameOf(id), X + 104.0f + dx, Y + 28.0f, PlateStyle(32, 32, 14),
                   false, FitLatin(320.0f));
        // An id of -1 compares above 199: an empty column hides, it never indexes.
        const bool listed = static_cast<std::uint32_t>(id) <= 199;
        const std::uint32_t frameDef = SelectUnitFrameSprite(sizeClasses[c], false);
        const std::int32_t icon = listed ? FindMonsterIconOfClass(id, sizeClasses[c]) : -1;
        // Frame and icon appear together or not at all. The name is laid out before this test, so
        // a listed monster without an icon still gets its name.
        if (!listed || icon < 0 || HudGaugeSheet == nullptr || MonsterIconSheet == nullptr) {
            frames[c].SetHidden(true);
            icons[c].SetHidden(true);
            continue;
        }
        const float cx = X + 56.0f + dx, cy = Y + 44.0f;
        const SpriteDef& frame = HudGaugeSpriteDef(frameDef);
        const SpriteDef& art = MonsterIconSpriteTable()[icon];
        frames[c].SetSpriteAt(&frame, HudGaugeSheet, {cx - frame.w / 2.0f, cy - frame.h / 2.0f});
        frames[c].SetHidden(false);
        icons[c].SetSpriteAt(&art, MonsterIconSheet, {cx - art.w / 2.0f, cy - art.h / 2.0f});
        icons[c].SetHidden(false);
    }
    QueueSprites(&monsterNameGlyphs[0][0], 80);
    QueueBlock(frames);
    QueueBlock(icons);
    QueueBlock(separator);
}

void CCommendationMonsterPlate::Init(const ItemPlateParams& params) {
    CWeaponPlateBase::Init(params);
    memoIndex = -1;
}

void CCommendationMonsterPlate::BindData(const void* data, bool) {
    memoIndex = data != nullptr ? static_cast<std::int32_t>(SecondWord(data)) : -1;
}

// Follows the memo index to its record, and the record to the monster id that picks name and icon.
// A break in that chain leaves -1, yet the separator, stars and bar are still laid out.
void CCommendationMonsterPlate::Layout() {
    if (Data() == nullptr) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    const std::int32_t i = memoIndex;
    const CAllMonsterMemoFixData* memo = CAllMonsterMemoFixData::GetInstance();
    const CMonsterMemoFixData* record = memo != nullptr && i >= 0 ? memo->GetByIndex(i) : nullptr;
    const std::int32_t monster = record != nullptr ? record->monsterId : -1;
    const float at[2] = {X, Y + 104.0f};
    separator.SetFrame(at, 1388.0f, 28, 9, 1.0f);
    std::uint32_t n = 0;
    CPrimSprt* name = LayoutPooledText(&n, MonsterNameOf(monster), X + 152.0f, Y + 12.0f, PlateStyle(32, 32, 14),
                                       false, FitLatin(328.0f));
    // A missing monster (-1) hides its icon rather than index the table with it.
    const SpriteDef* icon = GetMonsterIconSpriteC(monster);
    if (icon && CommendationIconSheet != nullptr) {
        monsterIcon.SetSpriteAt(icon, CommendationIconSheet, {X + 8.0f, Y - 4.0f});
        monsterIcon.SetHidden(false);
    } else {
        monsterIcon.SetHidden(true);
    }
    const std::int32_t filled = GetMemoRewardLevel(i);
    // The stars take the reward level, then the levels reached beyond it: reward level 2 with
    // defeat level 3 passes 2 and 1.
    LayoutCommendationStars(stars, {X + 158.0f, Y + 44.0f}, filled, GetMemoDefeatLevel(i) - filled);
    const CPlayRecord* play = GetPlayRecordBlock();
    const std::uint32_t defeats = play != nullptr && i >= 0 ? play->GetMonsterMemoDefeatCount(static_cast<std::uint32_t>(i)) : 0;
    // The count is unsigned and is clamped before it becomes a signed argument; a value above
    // 2147483647 could otherwise turn negative.
    LayoutCommendationBar(defeatBar, {X + 496.0f, Y + 24.0f}, ClampToInt32(defeats), 500);
    QueueSprites(name, n);
    QueueBlock(monsterIcon);
    QueueBlock(separator);
    QueueBlock(stars);
    QueueBlock(defeatBar);
}

void CDiaryActionTypePlate::Layout() {
    const std::int32_t t = DiaryChoice(Data());
    if (t < 0) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    const float at[2] = {X, Y}, size[2] = {784.0f, 180.0f};
    panelBox.SetFrame(at, size, 63, 11, 1.0f);
    const float dividerAt[2] = {X + 24.0f, Y + 64.0f};
    divider.SetFrame(dividerAt, 736.0f, 28, 9, 1.0f);
    // Titles come in pairs, plain and then under the cursor: choice 0 uses 237 and 238, choice 1
    // uses 239 and 240.
    const std::int32_t title = t == 1 ? (isCursor ? 240 : 239) : (isCursor ? 238 : 237);
    titleSprite.SetSpriteRect(&GetCommonSpriteDef(title), CommonSheet, {X + 56.0f, Y + 16.0f}, {200.0f, 50.0f});
    titleSprite.SetHidden(false);
    STextStyle style = PlateStyle(28, 28, 14);
    style.lineGap = 12.0f;
    style.wrapWidth = 644.0f;
    std::uint32_t n = 0;
    // The glyphs are the pool's and their number is kept only in the local n, so each layout has
    // to assign this pointer afresh.
    descriptionGlyphs =
        LayoutPooledText(&n, GetGameText(t == 1 ? 3100 : 3081), X + 68.0f, Y + 80.0f, style, true, 0.0f);
    if (isCursor) cursorFrame.SetFrame(at, size, 65, 9, 1.0f);
    QueueBlock(panelBox);
    QueueBlock(divider);
    QueueSprites(descriptionGlyphs, n);
    QueueBlock(titleSprite);
    if (isCursor) QueueBlock(cursorFrame);
}

void CDiaryContinueTypePlate::Layout() {
    const std::int32_t t = DiaryChoice(Data());
    if (t < 0) return;
    const PlateOrigin o = OriginOf(*this);
    const float X = o.x, Y = o.y;
    background.SetSpriteAt(&GetDiarySprite(11), DiarySheet, {X, Y});
    // A null sheet leaves the sprite with a null texture, and drawing that would reuse whichever
    // texture was bound last, so the sprite is hidden instead.
    background.SetHidden(DiarySheet == nullptr);
    if (isCursor) {
        highlight.SetSpriteAt(&GetDiarySprite(12), DiarySheet, {X, Y});
        highlight.SetBlendMode(1);
        highlight.SetHidden(DiarySheet == nullptr);
    }
    label.SetSpriteAt(&GetDiarySprite(t == 0 ? 13 : 14), DiarySheet, {X + 64.0f, Y + 20.0f});
    label.SetHidden(DiarySheet == nullptr);
    QueueBlock(background);
    if (isCursor) QueueBlock(highlight);
    QueueBlock(label);
}
