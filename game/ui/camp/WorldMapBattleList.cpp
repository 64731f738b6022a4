/*
 * Builds and draws the world map's battle list and the monster list that opens over it for certain
 * battle types. The battle list holds the monster list, checks on each update whether the battle
 * under the cursor has one, and hands over the input focus when the select button is pressed. A
 * result in the monster list comes back through a callback, which closes it and returns the focus.
 * Monster rows carry only row numbers; the monsters themselves lie in a table whose address the
 * plates receive.
 */
#include "game/ui/camp/WorldMapBattleList.h"

#include "game/data/BattleFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/NameText.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

namespace {

constexpr std::int32_t kAnyLocation = 12;

// A list's frame, the rectangle its rows fill (left, top, right, bottom) and its row
// height and pitch. The rows take the rectangle's width, so it is set before the pitch;
// left at the window's default the rows would stand centred on the screen, outside
// the frame.
void PlaceWorldMapList(CMenuWindow& menu, const float frameAt[2], const float frameSize[2], const std::int32_t rows[4],
                       float row) {
    // The present frame style is passed back in, so only the geometry changes.
    menu.SetListLayout(menu.list.frameStyle, frameAt, frameSize, rows[0], rows[1], rows[2], rows[3]);
    menu.SetLineHeight(row);
    menu.SetLinePitch(row);
}

// The list's title, the hint under its top edge and the five bars its description
// stands on: common-sheet sprites with their slice styles.
constexpr std::int32_t kTitleBarSprite = 57, kHintPlateSprite = 144, kDescriptionBarSprite = 28;
constexpr std::uint32_t kTitleBarStyle = 5, kHintPlateStyle = 6, kDescriptionBarStyle = 9;
constexpr std::uint32_t kTitleRow = 3107, kMonsterHintRow = 4340;
constexpr float kListFrameWidth = 880.0f;

// Only the width is the caller's; the height comes from the sprite. Without the common sheet the
// bar is hidden and false tells the caller not to queue it.
bool PlaceSliced(CPrimStretch3& bar, std::int32_t sprite, std::uint32_t style, float x, float y, float w) {
    if (CommonSheet == nullptr) {
        bar.SetHidden(true);
        return false;
    }
    const SpriteDef& def = GetCommonSpriteDef(sprite);
    bar.SetSpriteRect(&def, CommonSheet, {x, y}, {w, static_cast<float>(def.h)});
    ApplyThreeSliceStyle(bar, style, def);
    bar.SetHidden(false);
    return true;
}

// Blanks the entries beyond the count as well, so with three monsters the second half of the last
// row holds -1 and nothing from the previous battle.
void ClearWorldMapMonsterTable(WorldMapMonsterList& table) {
    table.battleId = -1;
    table.count = 0;
    for (WorldMapMonsterList::Entry& e : table.entries) e = {-1, 0};
}

} // namespace

bool HasWorldMapMonsterList(std::int32_t battle) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    // The cast makes a negative number fail the same range test.
    if (table == nullptr || static_cast<std::uint32_t>(battle) >= 500u) return false;
    const CBtlSnFixData* r = table->GetById(battle);
    return r != nullptr && (r->type == 4 || r->type == 5 || r->type == 7);
}

void CMenuWMapMonster::Setup() {
    CMenuWindow::Setup();
    const float at[2] = {492.0f, 228.0f}, size[2] = {936.0f, 624.0f};
    const std::int32_t rows[4] = {508, 252, 1392, 820};
    PlaceWorldMapList(*this, at, size, rows, 96.0f);
    // The plates get the table's address, not its contents; BuildItems fills it later.
    for (CWMapMonsterPlate& plate : plates) plate.Init({0.0f, 0.0f, 0}, &table);
}

void CMenuWMapMonster::BindLines() {
    for (std::uint32_t i = 0; i < 7 && i < LineObjects(); ++i) lines[i].SetPlate(&plates[i]);
}

void CMenuWMapBattle::BindLines() {
    // The row rectangle set in Setup is 288 high and holds six rows of 48, so seven plates are one
    // more than fit at once.
    for (std::uint32_t i = 0; i < 7 && i < LineObjects(); ++i) lines[i].SetPlate(&plates[i]);
}

void CMenuWMapMonster::BuildItems() {
    // Cleared before the checks, so a bad battle number leaves an empty table and no rows.
    ClearWorldMapMonsterTable(table);
    CAllBattleEntryFixData* entries = CAllBattleEntryFixData::GetInstance();
    const CAllMonsterData* monsters = CAllMonsterData::GetInstance();
    if (static_cast<std::uint32_t>(battle) >= 500u || entries == nullptr || monsters == nullptr) return;
    table.battleId = battle;
    const CAllMonsterMemoFixData* memos = CAllMonsterMemoFixData::GetInstance();
    std::int32_t groups[kMonsters];
    // Collects into the shared entry table, which is set back to scenario 0 after the loop. An
    // early return in between would leave this battle's entries collected.
    entries->CollectScenarioEntries(battle);
    for (std::int32_t i = 0; i < entries->GetScenarioEntryCount() && table.count < kMonsters; ++i) {
        const CBattleEntryFixData* entry = entries->GetScenarioEntry(i);
        if (entry == nullptr || entry->kind == 5 || entry->kind == 6 || entry->kind == 7) continue;
        const CUnitKey key = entry->GetUnitKey();
        if (key.kind != CUnitKey::kAllyMonster && key.kind != CUnitKey::kEnemyMonster) continue;
        if (key.id > 199) continue;
        const CMonsterData* monster = monsters->GetById(key.id);
        // The base id is the monster's group: one row entry per group.
        if (monster == nullptr || static_cast<std::uint16_t>(monster->baseMonsterId) > 199) continue;
        // The check above casts to 16 unsigned bits, so a negative base id has been turned away
        // too.
        const std::int32_t group = monster->baseMonsterId;
        bool listed = false;
        for (std::uint32_t k = 0; k < table.count && !listed; ++k) listed = groups[k] == group;
        // The first entry of a group stands for it; later ones are dropped even if their own id
        // differs.
        if (listed) continue;
        // The entry's own id and rank 0 hold unless a memo entry is found, which replaces both.
        std::int32_t id = key.id;
        std::uint8_t rank = 0;
        const std::int32_t memo = memos != nullptr ? memos->FindMonsterEntry(key.id) : -1;
        if (memo >= 0 && memo < 128) {
            if (const CMonsterMemoFixData* m = memos->GetByIndex(memo)) {
                id = m->monsterId;
                // The memo entry's last byte is the monster's rank (0 small .. 2 large).
                rank = m->byte17 <= 2 ? m->byte17 : 2;
            }
        }
        // groups runs parallel to table.entries, so it must be written before the count goes up.
        groups[table.count] = group;
        table.entries[table.count++] = {id, rank};
    }
    entries->CollectScenarioEntries(0);
    // Two monsters share a row, rounded up: five monsters give (5 + 1) / 2 = 3 rows with the
    // values 0, 1 and 2.
    for (std::uint32_t r = 0; r < (table.count + 1) / 2 && r < kRows; ++r) list.AddValueItem(static_cast<std::int32_t>(r));
}

void CMenuWMapBattle::Setup() {
    CMenuWindow::Setup();
    const float at[2] = {76.0f, 228.0f}, size[2] = {880.0f, 728.0f};
    const std::int32_t rows[4] = {120, 352, 896, 640};
    PlaceWorldMapList(*this, at, size, rows, 48.0f);
    for (CWMapBattlePlate& plate : plates) plate.Init({0.0f, 0.0f, 0});
    monsterListAvailable = false;
    // A closed monster list was cleared with the battle list: it is set up again.
    if (monsters.state == kClosed || monsters.state == kNotSetUp) {
        monsters.state = kNotSetUp;
        monsters.Initialize();
    }
    // Set outside the condition, so the link is made even when the monster list was left as it
    // was.
    monsters.SetNotify(this, OnMonsterListClosed);
}

void CMenuWMapBattle::Clear() {
    monsters.list.Clear();
    monsters.Clear();
    // Setup looks for this state to know that the monster list has to be initialized again.
    monsters.state = kClosed;
    CMenuWindow::Clear();
}

void CMenuWMapBattle::BuildItems() {
    std::int32_t ids[kBattles];
    const std::int32_t n = ListWorldMapScenarios(ids, static_cast<std::int32_t>(kBattles), location, false);
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    for (std::int32_t i = 0; i < n; ++i) {
        // For this location a battle also needs a record with a nonzero groupFlag. If the table
        // itself is missing, the filter is skipped.
        if (location == kAnyLocation && table != nullptr) {
            const CBtlSnFixData* r = table->GetById(ids[i]);
            if (r == nullptr || r->groupFlag == 0) continue;
        }
        list.AddValueItem(ids[i]);
    }
}

void CMenuWMapBattle::UpdateMain() {
    CMenuWindow::UpdateMain();
    // An empty list has no cursor row to read, so the decided value stands in.
    const std::int32_t battle = list.count > 0 ? GetCursorValue() : GetDecidedValue();
    monsterListAvailable = HasWorldMapMonsterList(battle);
    // Resting on a battle is what counts as having seen it.
    if (static_cast<std::uint32_t>(battle) < 500u && list.count > 0) SetScenarioMarkB(battle, true);
}

void CMenuWMapBattle::UpdateInput() {
    CMenuWindow::UpdateInput();
    // Tested after the base class has handled input, so a result it sets in this same update keeps
    // the monster list shut.
    if (!monsterListAvailable || !HasInputFocus() || IsBusy() || resultReady) return;
    const std::int32_t battle = GetCursorValue();
    if (static_cast<std::uint32_t>(battle) >= 500u || (pressedButtons & kSelectButton) == 0) return;
    SetInputFocus(false);
    // Must be set before Open, because the monster list builds its rows from it. Only one of the
    // two lists holds the focus, so a button press does not act on both.
    monsters.battle = battle;
    monsters.Open(true, false);
    monsters.SetInputFocus(true);
}

// The list draws its frame with its rows; the hint plate and the description bars lie
// clear of the rows, so they follow it, and the title bar comes last.
void CMenuWMapBattle::DrawMain() {
    const float fx = list.frameX, fy = list.frameY;
    const bool latin = IsLatinScriptLanguage();
    CMenuWindow::DrawMain();
    if (monsterListAvailable && CommonSheet != nullptr) {
        const SpriteDef& def = GetCommonSpriteDef(kHintPlateSprite);
        hintPlate.SetSpriteRect(&def, CommonSheet, {fx + 16.0f, fy + 48.0f}, {848.0f, 60.0f});
        ApplyNineSliceStyle(hintPlate, kHintPlateStyle, def);
        hintPlate.SetHidden(false);
        QueueBlock(hintPlate);
        STextStyle hint = PlateStyle(32.0f, 32.0f, 25);
        hint.wrapWidth = 800.0f;
        LayoutPaddedText(hintText, kHintGlyphs, GetGameText(kMonsterHintRow), fx + 52.0f, fy + 62.0f, hint);
        QueueSprites(hintText, kHintGlyphs);
    }
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float y = fy + 480.0f + 48.0f * static_cast<float>(i);
        if (PlaceSliced(descriptionBars[i], kDescriptionBarSprite, kDescriptionBarStyle, fx + 32.0f, y, 816.0f))
            QueueBlock(descriptionBars[i]);
    }
    // An empty list gives -1, which fails the range test below, and no description is drawn.
    const std::int32_t battle = list.count > 0 ? GetCursorValue() : -1;
    if (static_cast<std::uint32_t>(battle) < 500u) {
        STextStyle description = PlateStyle(32.0f, 32.0f, 36);
        // Glyphs of 32 plus this gap make 48, the distance between the description bars; change
        // them together.
        description.lineGap = 16.0f;
        description.wrapWidth = 736.0f;
        LayoutPaddedText(descriptionText, kDescriptionGlyphs, GetBattleScenarioDescription(battle), fx + 72.0f,
                         fy + 448.0f, description);
        QueueSprites(descriptionText, kDescriptionGlyphs);
    }
    // The Latin-script title bar fits its title with 120 px each side, never wider than
    // the frame; the other languages' bar is fixed.
    const char* title = GetGameText(kTitleRow);
    const float glyph = latin ? 32.0f : 20.0f;
    float extent[2] = {0.0f, 0.0f};
    // A failed measurement counts as width 0, so the bar still gets a valid size.
    if (!MeasureText(title, glyph, extent)) extent[0] = 0.0f;
    // The fixed bar is centred too: (880 - 496) / 2 = 192.
    float width = 496.0f, x = fx + 192.0f;
    if (latin) {
        // A title 400 wide gives a bar of 640 at fx + 120; from 640 upwards the bar stays at 880
        // and starts at fx.
        width = std::min(extent[0] + 240.0f, kListFrameWidth);
        x = fx + (kListFrameWidth - width) / 2.0f;
    }
    const float y = fy - 20.0f;
    if (PlaceSliced(titleBar, kTitleBarSprite, kTitleBarStyle, x, y, width)) QueueBlock(titleBar);
    STextStyle titleStyle = PlateStyle(glyph, glyph, 25);
    titleStyle.lineGap = latin ? 12.0f : 10.0f;
    LayoutPaddedText(titleText, kTitleGlyphs, title, x + (width - extent[0]) / 2.0f, y + 16.0f, titleStyle);
    QueueSprites(titleText, kTitleGlyphs);
}

void CMenuWMapBattle::OnMonsterListClosed(void* context) {
    auto* self = static_cast<CMenuWMapBattle*>(context);
    // Notifications that arrive without a result are ignored, and the monster list stays open.
    if (!self->monsters.resultReady) return;
    self->monsters.SetInputFocus(false);
    self->monsters.Open(false, true);
    // While this is set, UpdateInput would refuse to open the monster list again.
    self->resultReady = false;
    self->SetInputFocus(true);
}
