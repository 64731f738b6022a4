/*
 * Builds and draws a list of the actions one character can use, with the selected action's
 * description below it. OnOpen picks the character, SetCharacter rebuilds the rows, and BuildItems
 * passes each action record through IsActionListed. UpdateMain handles the buttons, but a change
 * of mode only sets the mode field; ApplyModeChange acts on it at the next update. While the
 * action type menu is open this window gives up its open state, and OnTypeMenuDone hands state and
 * focus back. The type the rows were built for is kept in listType, so returning from that menu
 * rebuilds them only if the type changed.
 */
#include "game/ui/menu/BattleActionMenu.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameOptions.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataManager.h"
#include "game/data/SkillFixData.h"
#include "game/data/TextLanguage.h"
#include "game/data/NameText.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/hud/MenuCards.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/query/ProgressQueries.h"
#include "game/ui/query/SkillQueries.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"

namespace {

constexpr std::uint32_t kActionTitleText = 2950;
constexpr std::uint32_t kTypeHintText = 4303;
constexpr std::uint32_t kSwitchHintText = 4304;
constexpr std::uint32_t kActionIds = 250;
constexpr std::uint32_t kLastFamily = 99;
constexpr std::uint32_t kNoUnitSlot = 536;
// Condition kinds of an action record; 4 and above: always listed.
enum Condition : std::uint8_t { kGaugeUnlocked = 0, kTwoCharacters = 1, kFeatureBit9 = 2, kFeatureBit0 = 3 };

// Called at every OnOpen while set; null, the initial value, skips the call.
void (*g_actionListViewedMark)() = nullptr;

// Without option settings the type falls back to 0.
std::int32_t ActionType() {
    const CGameOptions* options = GetOptionSettings();
    return options != nullptr ? options->GetFlagOption(CMenuDiaryActionType::kOptionByte) : 0;
}

// False without a battle environment too, so callers then leave the reserve out.
bool IsCampScene() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && !env->IsCombatScene();
}

// Empty positions are skipped and the ids packed together: positions holding 3, -1, 7 and -1 give
// out = {3, 7} and the answer 2. Ids above 99 are dropped as well, so callers may rely on the
// range 0 to 99.
std::uint32_t PartyCharacters(std::uint32_t* out, std::uint32_t capacity) {
    std::uint32_t n = 0;
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return 0;
    for (std::int32_t pos = 0; pos < 4 && n < capacity; ++pos) {
        const std::int32_t id = data->party.GetMemberFamilyId(pos);
        if (id >= 0 && id <= static_cast<std::int32_t>(kLastFamily)) out[n++] = static_cast<std::uint32_t>(id);
    }
    return n;
}

// The ids go through a local buffer of full size first, because the filter may drop some; only
// then does the caller's capacity limit what is written.
std::uint32_t ReserveCharacters(std::uint32_t* out, std::uint32_t capacity) {
    std::int32_t ids[CMenuBtlAction::kMaxCharacters];
    const std::int32_t n = ListPartyCharacters(ids, static_cast<std::int32_t>(CMenuBtlAction::kMaxCharacters));
    std::uint32_t taken = 0;
    for (std::int32_t i = 0; i < n && taken < capacity; ++i)
        if (ids[i] >= 0 && ids[i] <= static_cast<std::int32_t>(kLastFamily)) out[taken++] = static_cast<std::uint32_t>(ids[i]);
    return taken;
}

// Party characters counted up to 2, completed with the reserve up to 2.
std::int32_t CountUpToTwo(bool withReserve) {
    std::uint32_t ids[CMenuBtlAction::kMaxCharacters];
    std::uint32_t n = PartyCharacters(ids, 2);
    // The reserve is written behind the party ids and gets only the room that is left, so the sum
    // cannot pass 2.
    if (withReserve && n < 2) n += ReserveCharacters(ids + n, 2 - n);
    return static_cast<std::int32_t>(n);
}

// The unit player 0 controls, when the battle holds one.
const CArmy* ControlledUnit() {
    CBattle* battle = CBattle::GetInstance();
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (battle == nullptr || players == nullptr) return nullptr;
    const std::uint32_t slot = players->GetPlayerUnitId(0);
    // The slot is compared with the limit before it is used as an index; a slot of 536 or more
    // means there is no unit to return.
    return slot < kNoUnitSlot ? &battle->GetArmy(slot) : nullptr;
}

} // namespace

void SetActionListViewedMark(void (*mark)()) { g_actionListViewedMark = mark; }

void CMenuBtlAction::Setup() {
    CMenuWindow::Setup();
    SetSounds(false, true);
    character = kNoCharacter;
    listType = 0;
    // No real mode equals kNoMode, so the first ApplyModeChange after Setup runs its list branch
    // and compares the option with listType.
    previousMode = kNoMode;
    mode = kModeList;
    canSwitch = false;
    const float x = position[0], y = position[1];
    frame.SetFrame(position, size, 41, 1, 1.0f);
    const float listAt[2] = {x + 36.0f, y + 200.0f}, listSize[2] = {992.0f, 408.0f};
    // The last four values bound the visible area: from y + 212 to y + 596 is 384, or eight lines
    // of 48. The ninth plate covers the line that is partly in view while the list scrolls.
    SetListLayout(3, listAt, listSize, static_cast<std::int32_t>(x + 44.0f), static_cast<std::int32_t>(y + 212.0f),
                  static_cast<std::int32_t>(x + 1004.0f), static_cast<std::int32_t>(y + 596.0f));
    SetLinePitch(48.0f);
    SetLineHeight(48.0f);
    for (CBtlActionPlate& plate : plates) plate.Init({0.0f, 0.0f, 0});
    title.Layout(kActionTitleText, x, y, size[0], 424.0f);
    // Setup may run again on a type menu that is already set up; only Clear puts it back to
    // kNotSetUp, so it is set up once between two Clears.
    if (typeMenu.state == CPartWindow::kNotSetUp) {
        typeMenu.Setup();
        typeMenu.state = CPartWindow::kClosed;
    }
    typeMenu.SetNotify(this, OnTypeMenuDone);
}

void CMenuBtlAction::Clear() {
    typeMenu.Clear();
    typeMenu.state = CPartWindow::kNotSetUp;
    CMenuWindow::Clear();
}

// The party comes first, in position order, and takes at most 4 entries. The reserve gets the
// remaining 16 - n and is added only outside combat, so in battle the buttons walk the party
// alone.
std::uint32_t CMenuBtlAction::ListCharacters(std::uint32_t out[kMaxCharacters]) {
    std::uint32_t n = PartyCharacters(out, 4);
    if (IsCampScene()) n += ReserveCharacters(out + n, kMaxCharacters - n);
    return n;
}

void CMenuBtlAction::OnOpen() {
    if (g_actionListViewedMark != nullptr) g_actionListViewedMark();
    // Start from the party's first position, then let the controlled unit override it. If neither
    // gives a family id, the choice falls to the first entry of ListCharacters.
    std::uint32_t initial = kNoCharacter;
    if (const CGameSaveData* data = GetCurrentGameData()) {
        const std::int32_t id = data->party.GetMemberFamilyId(0);
        if (id >= 0) initial = static_cast<std::uint32_t>(id);
    }
    bool controlsOther = false;
    // An inactive unit, or one that is not on the side, leaves the party's choice standing.
    if (const CArmy* unit = ControlledUnit(); unit != nullptr && unit->IsActive() && unit->IsOnSide()) {
        if (unit->IsFamily()) initial = unit->GetKey().id;
        else controlsOther = true;
    }
    // kNoCharacter is above kLastFamily, so an empty first position also comes here. Clearing the
    // character first guarantees that SwitchCharacter finds no match and takes entry 0.
    if (controlsOther || initial > kLastFamily) {
        character = kNoCharacter;
        SwitchCharacter(true);
    } else {
        SetCharacter(initial);
    }
    // Counted with the same camp rule as ListCharacters. It only decides whether the switch hint
    // is drawn; the buttons themselves do not look at it.
    canSwitch = CountUpToTwo(IsCampScene()) >= 2;
    mode = kModeList;
}

// The character must be set before Rebuild, since BuildItems filters by it. Cursor and scroll then
// return to the top, as the old row may not exist in the new list.
void CMenuBtlAction::SetCharacter(std::uint32_t familyId) {
    character = familyId;
    Rebuild();
    list.cursor = 0;
    list.top = 0;
}

void CMenuBtlAction::SwitchCharacter(bool next) {
    std::uint32_t ids[kMaxCharacters];
    const std::uint32_t n = ListCharacters(ids);
    // An empty list leaves kNoCharacter, for which DrawMain shows neither portrait nor name.
    std::uint32_t chosen = n > 0 ? ids[0] : kNoCharacter;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (ids[i] != character) continue;
        // With ids {3, 7, 12} and character 3, previous gives (0 + 3 - 1) % 3 = 2, so 12. Adding n
        // first keeps the unsigned index from dropping below zero.
        chosen = ids[next ? (i + 1) % n : (i + n - 1) % n];
        // With a single entry the wrap lands on the same character; returning here keeps the
        // cursor where it was, and UpdateMain plays no sound.
        if (chosen == character) return;
        break;
    }
    SetCharacter(chosen);
}

// Each test can only reject, and the record must pass them all: owner, action type, learned skill,
// then the availability condition. A familyId outside 0 to 99 belongs to no one in particular and
// passes for every character.
bool CMenuBtlAction::IsActionListed(const CActionOperateFixData& action, std::uint32_t who, std::int32_t actionType,
                                    std::int32_t characterCount) {
    if (action.familyId >= 0 && action.familyId <= static_cast<std::int16_t>(kLastFamily) &&
        static_cast<std::uint32_t>(action.familyId) != who)
        return false;
    if (action.IsHiddenByOption(actionType)) return false;
    if (action.skillId >= 0 && action.skillId < static_cast<std::int16_t>(kActionIds)) {
        const std::int32_t index = who <= kLastFamily ? FamilyIdToCharacterIndex(who) : -1;
        // Without a character index the action is listed whatever skill it asks for.
        const bool indexed = index >= 0 && index <= 15;
        if (indexed && !IsSkillLearnedByFamily(action.skillId, static_cast<std::int32_t>(who))) return false;
    }
    switch (action.availability) {
    case kGaugeUnlocked: {
        // Without a battle environment the gauge level is unknown and the action is left out.
        const CBattleEnv* env = CBattleEnv::GetInstance();
        return env != nullptr && env->GetMaxGaugeLevel() >= 1;
    }
    case kTwoCharacters: return characterCount >= 2;
    case kFeatureBit9: return (GetFeatureBits() & 0x200u) != 0;
    case kFeatureBit0: return (GetFeatureBits() & 1u) != 0;
    default: return true;
    }
}

void CMenuBtlAction::BuildItems() {
    const std::int32_t type = ActionType();
    // The reserve counts here in every scene, unlike in OnOpen: a lone fighter with someone in
    // reserve still sees the actions that need two characters.
    const std::int32_t count = CountUpToTwo(true);
    if (const CAllActionOperateFixData* table = CAllActionOperateFixData::GetInstance()) {
        for (std::uint32_t id = 0; id < kActionIds; ++id) {
            const CActionOperateFixData* action = table->GetById(static_cast<std::int32_t>(id));
            if (action != nullptr && IsActionListed(*action, character, type, count))
                list.AddValueItem(static_cast<std::int32_t>(id));
        }
    }
    // Remembered for ApplyModeChange; any type other than 1 is stored as 0.
    listType = type == 1 ? 1 : 0;
}

void CMenuBtlAction::BindLines() {
    for (std::uint32_t i = 0; i < kRows && i < LineObjects(); ++i) lines[i].SetPlate(&plates[i]);
}

void CMenuBtlAction::UpdateMain() {
    CMenuWindow::UpdateMain();
    // Runs before the input check, so a mode set further down takes effect at the next update.
    ApplyModeChange();
    if (mode != kModeList || !HasInputFocus()) return;
    const std::uint32_t before = character;
    const bool previous = IsPadPressed(kButtonPrevious), next = IsPadPressed(kButtonNext);
    // Previous wins when both are pressed, and the type button is ignored in an update where
    // either switch button was pressed.
    if (previous) SwitchCharacter(false);
    else if (next) SwitchCharacter(true);
    // Compared by value, so a switch that ends on the same character stays silent.
    if (character != before) PlaySystemSE0();
    if (!previous && !next && IsPadPressed(kButtonType)) {
        PlayDecideSE();
        mode = kModeTypeMenu;
    }
}

void CMenuBtlAction::ApplyModeChange() {
    if (mode == previousMode) return;
    previousMode = mode;
    if (mode == kModeList) {
        const std::int32_t type = ActionType();
        // Only types 0 and 1 are compared with listType; when they agree, the rows, cursor and
        // scroll position stay as the player left them.
        if ((type == 0 && listType == 1) || (type == 1 && listType == 0)) {
            Rebuild();
            list.cursor = 0;
            list.top = 0;
        }
        return;
    }
    // Already registered means already open, so it is not opened a second time.
    if (!typeMenu.IsRegistered()) {
        typeMenu.followOption = 1;
        typeMenu.Open(true, false);
        typeMenu.SetInputFocus(true);
        state = kClosed;
    }
}

void CMenuBtlAction::OnTypeMenuDone(void* context) {
    auto* self = static_cast<CMenuBtlAction*>(context);
    // Calls that arrive before the type menu is done change nothing.
    if (!self->typeMenu.IsDone()) return;
    if (self->typeMenu.HasInputFocus()) self->typeMenu.SetInputFocus(false);
    self->typeMenu.Open(false, false);
    self->state = kOpen;
    self->SetInputFocus(true);
    // previousMode still holds kModeTypeMenu, so the next ApplyModeChange sees a change and checks
    // whether the type differs.
    self->mode = kModeList;
}

void CMenuBtlAction::DrawMain() {
    const float x = position[0], y = position[1];
    const std::int32_t type = ActionType();
    const bool latin = IsLatinScriptLanguage();
    QueueBlock(frame);
    if (character <= kLastFamily) {
        const std::int32_t id = static_cast<std::int32_t>(character);
        const SpriteDef* face = GetActorFaceSprite(FamilyRecordIndex(id));
        // Both the face sprite and its sheet are needed; without either the portrait is hidden,
        // while the name is still laid out.
        if (face != nullptr && PortraitSheet != nullptr) {
            portrait.SetSpriteRect(face, PortraitSheet, {x + 32.0f, y + 40.0f}, {160.0f, 160.0f});
            portrait.SetHidden(false);
        } else {
            portrait.SetHidden(true);
        }
        QueueBlock(portrait);
        LayoutPaddedText(nameGlyphs, kNameGlyphs, GetFamilyName(id), x + 192.0f, y + 164.0f, PlateStyle(32, 32, 1));
        QueueSprites(nameGlyphs, kNameGlyphs);
    }
    const float boxAt[2] = {x + 260.0f, y + 52.0f}, boxSize[2] = {544.0f, 96.0f};
    typeBox.SetFrame(boxAt, boxSize, 42, 2, 1.0f);
    QueueBlock(typeBox);
    // The selected type's icon is the highlighted one.
    SetCommonSpriteAt(typeIcons[0], type == 1 ? 238 : 237, x + 284.0f, y + 70.0f);
    SetCommonSpriteAt(typeIcons[1], type == 1 ? 239 : 240, x + 540.0f, y + 70.0f);
    QueueSprites(typeIcons, 2);
    if (canSwitch) {
        STextStyle style = PlateStyle(32, 32, 25, latin ? 2u : 0u);
        LayoutPaddedText(switchHint, kHintGlyphs, GetGameText(kSwitchHintText), latin ? x + size[0] - 48.0f : x + 656.0f,
                         y + 164.0f, style, latin ? 364.0f : 0.0f);
        QueueSprites(switchHint, kHintGlyphs);
    }
    LayoutPaddedText(typeHint, kHintGlyphs, GetGameText(kTypeHintText), x + 848.0f, y + 84.0f, PlateStyle(32, 32, 25));
    QueueSprites(typeHint, kHintGlyphs);
    title.Queue();
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The bars stand 48 apart, the same as one description line: 32 for the glyph plus the
        // lineGap of 16 set below. Changing one pitch means changing the other.
        const float at[2] = {x + 160.0f, y + 656.0f + 48.0f * static_cast<float>(i)};
        descriptionBars[i].SetFrame(at, 744.0f, 28, 9, 1.0f);
        QueueBlock(descriptionBars[i]);
    }
    // The cursor record is asked for only when the list has rows; an empty list gives an empty
    // description.
    const MenuValueRecord* cursor = list.count > 0 ? GetCursorData() : nullptr;
    const char* description = cursor != nullptr ? GameTextSet().GetText6Column2(static_cast<std::uint32_t>(cursor->value)) : "";
    STextStyle style = PlateStyle(32, 32, 36);
    style.lineGap = 16.0f;
    // Only Latin text wraps by width; 0 is passed for the other languages.
    style.wrapWidth = latin ? 640.0f : 0.0f;
    const CGameOptions* options = GetOptionSettings();
    style.swapPadIcons = options != nullptr && options->GetFlagOption(CGameOptions::kButtonAssignmentByte) != 0;
    LayoutPaddedText(descriptionGlyphs, kDescriptionGlyphs, description, x + 212.0f, y + 624.0f, style);
    QueueSprites(descriptionGlyphs, kDescriptionGlyphs);
    list.Draw();
    const float up[2] = {x + 512.0f, y + 196.0f}, down[2] = {x + 512.0f, y + 588.0f};
    // Eight is the number of lines that fit the visible area set in Setup, one less than the
    // plates.
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), 8, static_cast<std::int32_t>(list.count));
}
