/*
 * Runs the church counter as a machine of numbered states, with a small top menu that picks one of
 * four services: saving, recover stones, resetting a character's skills, and advice. For a given
 * state, ShowStateMessage puts up the keeper's page, OnEnterState opens windows and does the
 * one-time work, and Step waits for text, music, animation or a window before it writes nextState.
 * Window callbacks also write nextState, or leave a result that Step reads. The choices made on
 * the way (chosenStone, chosenCharacter, skillPoints, slotToSave) live in the module, because
 * later messages and the final purchase, reset or save read them again.
 */
#include "game/ui/menu/ChurchShop.h"

#include "game/battle/BattleEnv.h"
#include "game/data/CharacterIndex.h"
#include "game/data/ConditionFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameOptions.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/flow/DiarySlotSummary.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/query/SkillQueries.h"
#include "game/ui/window/TextSteps.h"
#include "sound/MusicRequests.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

#include <algorithm>

namespace {
constexpr float kChurchTalkWidth = 31.0f;
constexpr std::uint32_t kChurchKeeperPortrait = 0, kChurchNoPortrait = 0xFFFFFFFFu;
constexpr float kChurchMusicVolume = 0.4975f;
constexpr std::uint32_t kChurchSaveMusic = 48, kChurchStoneMusic = 45, kChurchResetMusic = 60;
constexpr std::uint32_t kChurchStoneSetSound = 44, kChurchStoneRemoveSound = 3;
constexpr std::uint32_t kChurchTextBytes = 256;
// The keeper's prayer while the save runs, and his motion once it is over.
constexpr std::int32_t kChurchSaveMotion = 530, kChurchSavedMotion = 532;
constexpr std::int32_t kChurchHelpNotice = 1;
// The reset price per learned point: word 18 of common parameter block 3.
constexpr std::uint32_t kChurchPriceBlock = 3, kChurchPricePerPointWord = 18;
constexpr float kChurchOperateAnchor[2] = {1140.0f, 760.0f};

// A missing talk window counts as shown, and in ChurchConfirmed as confirmed. The steps that wait
// on these tests therefore pass through without a window instead of stalling for good.
bool ChurchShown(const CTalkWindow* w) { return w == nullptr || w->textBox.pageDone != 0; }
bool ChurchConfirmed(const CTalkWindow* w) { return w == nullptr || w->textBox.advanced != 0; }
// The rows that wait for a confirm only where the language shows the prompt.
bool ChurchLatinConfirmed(const CTalkWindow* w) { return IsLatinScriptLanguage() ? ChurchConfirmed(w) : ChurchShown(w); }

std::int32_t ChurchStonePrice(std::int32_t id) {
    const CRecoverStoneFixData* stone = FindRecoverStoneRecord(id);
    return stone != nullptr ? stone->GetPrice() : 0;
}

// The stone in slot 0..8 of the save, -1 when it holds none.
std::int32_t ChurchStoneInSlot(std::int32_t slot) {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr || slot < 0 || slot > 8) return -1;
    const std::int32_t id = data->slotList[slot];
    return id >= 0 && id <= 9 ? id : -1;
}

// Ends up as an empty string when the name cannot be formatted, so ShowLine can call it for every
// row, even while chosenStone is -1.
void ChurchStoneName(char* out, std::uint32_t size, std::int32_t id) {
    const ItemRef ref{kItemRefRecoverStone, id};
    if (FormatItemRefName(out, size, &ref) == 0) out[0] = '\0';
}

// Both tests are needed: with nothing playing this is false even if the save music is still the
// target, so a save does not wait on music that is not running.
bool ChurchIsSaveMusicHeld() { return IsBGMPlaying() && GetTargetBGMId() == kChurchSaveMusic; }

// Opens only a window that is not registered yet, but hands over the input focus every time, so
// entering a state twice gives the focus back without opening the window again.
void ChurchOpenMenu(CPartWindow& window) {
    if (!window.IsRegistered()) window.Open(true, false);
    window.SetInputFocus(true);
}
// The focus is dropped even when the window is already closed. OpenWindows relies on that by
// calling this for every menu the new state does not use.
void ChurchCloseMenu(CPartWindow& window) {
    if (window.IsRegistered()) window.Open(false, false);
    window.SetInputFocus(false);
}

// The talk motion the keeper speaks a row with.
std::uint32_t ChurchTalkMotion(std::uint32_t row) {
    switch (row) {
    case 3786: case 3787: case 3801: case 3803: return 11;
    case 3802: return 9;
    case 3819: case 3829: case 3838: case 3844: case 3904: return 7;
    default: return 4;
    }
}

// Rows in this set go out with speaker -1 and without the keeper's portrait.
bool ChurchIsNoSpeakerRow(std::uint32_t row) { return row == 4127 || row == 3819 || row == 4115 || row == 4116; }
bool ChurchStartsOwnPage(std::uint32_t row) { return row == 4115 || row == 4116 || row == 3788 || row == 3791; }

// A result alone does not mean a choice: the select can report with valueChanged unset, and Init's
// notify then passes -1 on to DecideCharacter.
bool ChurchSelectDecided(CMenuSkillCharaSelect& select) { return select.resultReady && select.valueChanged; }
} // namespace

// --- top menu ----------------------------------------------------------------------------

void CMenuChurchTop::Setup() {
    CMenuWindow::Setup();
    list.noWrap = false;
    SetCloseOnDecide();
}

// The size follows list.count, so the items must be in the list before this runs. With 4 rows the
// frame is 4 * 48 + 210 = 402 high, the rows end at 88 + 192 = 280 and the help text starts at 72
// + 192 + 26 = 290. With 3 rows these are 354, 232 and 242.
void CMenuChurchTop::OnOpen() {
    const bool latin = IsLatinScriptLanguage();
    const float rows = static_cast<float>(list.count);
    list.frameX = 120.0f;
    list.frameY = 72.0f;
    list.frameWidth = latin ? 480.0f : 384.0f;
    list.frameHeight = rows * 48.0f + 210.0f;
    list.rectLeft = 128;
    list.rectTop = 88;
    list.rectRight = 128 + (latin ? 464 : 368);
    list.rectBottom = 88 + static_cast<std::int32_t>(rows * 48.0f);
    SetLinePitch(48.0f);
    helpBoard.position[0] = list.frameX + 32.0f;
    helpBoard.position[1] = list.frameY + rows * 48.0f + 26.0f;
    // The help line wraps inside the window's room under the rows (a box of no width
    // set it one letter a line down the screen).
    const float helpOffset[2] = {0.0f, 0.0f};
    // In a Latin script language the box is 480 - 64 = 416 wide and the text wraps at 416 - 48 =
    // 368. With 4 rows it ends at 290 + 168 = 458, inside the frame's lower edge at 72 + 402 =
    // 474.
    const float helpSize[2] = {list.frameWidth - 64.0f, 168.0f};
    helpBoard.SetRect(helpOffset, helpSize, helpSize[0] - 48.0f, 3);
    list.layoutPending = true;
}

// Service 1 is left out while the church option is closed, so the list then holds 0, 2, 3. A row's
// position does not tell its service, and the text tables and DecideTopMenu go by the record's
// value instead.
void CMenuChurchTop::BuildItems() {
    for (std::int32_t service = 0; service < 4; ++service)
        if (service != 1 || IsChurchOptionOpen()) list.AddValueItem(service);
}

const char* CMenuChurchTop::GetItemText(const MenuValueRecord* record) {
    // Indexed by service value in the same order as DecideTopMenu's cases. A new service needs an
    // entry here, one in GetHelpText, and wider range checks in both.
    static constexpr std::uint32_t kRows[4] = {3821, 3834, 3825, 4004};
    if (record == nullptr || record->value < 0 || record->value > 3) return "";
    const char* text = GameTextSet().GetGameText(kRows[record->value]);
    return text != nullptr ? text : "";
}

const char* CMenuChurchTop::GetHelpText(const MenuValueRecord* record) {
    static constexpr std::uint32_t kRows[4] = {3822, 3860, 3830, 3795};
    if (record == nullptr) return "";
    if (record->value < 0 || record->value > 3) return "";
    const char* text = GameTextSet().GetGameText(kRows[record->value]);
    return text != nullptr ? text : "";
}

bool CMenuChurchTop::IsItemSelectable(const MenuValueRecord* record) {
    return record == nullptr || record->value != 1 || IsChurchOptionOpen();
}

// --- the module ----------------------------------------------------------------------------

void CUIShopModuleChurch::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    nextState = kNone;
    // -1 means no fade: Step does not advance the counter and Draw queues no black sprite until
    // state 53 sets it to 0.
    fadeCounter = -1;
    slotToSave = -1;
    slotResult = -1;
    saved = 0;
    m_slotReported = false;
    // Windows that are already set up are skipped, so a second Init does not initialize them
    // again. The callbacks below are set on every Init because Term clears them.
    for (CPartWindow* window : {static_cast<CPartWindow*>(&topMenu), static_cast<CPartWindow*>(&slotWindow),
                                static_cast<CPartWindow*>(&stoneAction), static_cast<CPartWindow*>(&stoneList),
                                static_cast<CPartWindow*>(&characterSelect), static_cast<CPartWindow*>(&advice)})
        if (window->state == CPartWindow::kNotSetUp) window->Initialize();
    // The menu is closed first and the service handed on second, so DecideTopMenu chooses the next
    // state with the menu already told to close.
    topMenu.SetDecideCallback(this, [](void* context, std::int32_t value) {
        CMenuWindow::CloseOnDecided(static_cast<CMenuWindow*>(&static_cast<CUIShopModuleChurch*>(context)->topMenu), value);
        OnWindowDecided(context, value);
    });
    topMenu.SetCancelCallback(this, OnWindowDecided);
    slotWindow.SetDecideCallback(this, OnSlotWindowDecided);
    slotWindow.SetCancelCallback(this, OnSlotWindowDecided);
    // The church steps and draws the slot window itself, above its message window.
    slotWindow.SetFrameSkip(true);
    stoneList.SetDecideCallback(this, [](void* context, std::int32_t value) {
        CMenuCureStone::OnDecided(&static_cast<CUIShopModuleChurch*>(context)->stoneList, value);
        OnWindowDecided(context, value);
    });
    stoneList.SetCancelCallback(this, OnWindowDecided);
    // The character select reports through a notify without a value, so the lambda turns its
    // result into the form the other windows use: a family id, or -1 when nothing was decided.
    characterSelect.SetNotify(this, [](void* context) {
        auto* self = static_cast<CUIShopModuleChurch*>(context);
        OnWindowDecided(context, ChurchSelectDecided(self->characterSelect) ? self->characterSelect.GetSelectedFamilyId() : -1);
    });
    stoneBoard.Reset();
    stoneBoard.position[0] = 636.0f;
    stoneBoard.position[1] = 212.0f;
    characterSelect.SetMode(CMenuSkillCharaSelect::kModeChurch);
    chosenStone = -1;
    chosenBoardSlot = -1;
    chosenCharacter = -1;
    skillPoints = 0;
    stoneJingle = 0;
    saveTimer = 0;
}

// Callbacks are cleared before each Terminate, so closing a window cannot call back into the
// module while it is being taken down. The action and advice windows have none to clear, since
// Step polls their resultReady. With owner null, OnWindowDecided ignores a late call.
void CUIShopModuleChurch::Term() {
    for (CMenuWindow* window : {static_cast<CMenuWindow*>(&characterSelect), static_cast<CMenuWindow*>(&stoneList),
                                static_cast<CMenuWindow*>(&topMenu), static_cast<CMenuWindow*>(&slotWindow)}) {
        window->SetDecideCallback(nullptr, nullptr);
        window->SetCancelCallback(nullptr, nullptr);
        window->Terminate();
    }
    advice.Terminate();
    stoneAction.Terminate();
    characterSelect.SetNotify(nullptr, nullptr);
    owner = nullptr;
}

// Kind 0 leads to the visit that ends at state 81. Kinds 1 and 2 share the outcome pages and
// differ in the outcome value, which picks row 3802 or 3801 at state 83 and decides at state 85
// whether a notice is queued. Other kinds leave nextState as it was.
void CUIShopModuleChurch::BeginRequestedVisit(std::int32_t kind) {
    switch (kind) {
    case 0:
        requestedVisit = 1;
        nextState = kRequestedVisitState;
        break;
    case 1:
        outcome = 0;
        nextState = kOutcomeState;
        break;
    case 2:
        outcome = 1;
        nextState = kOutcomeState;
        break;
    default: break;
    }
}

// Returns the state to enter, not a stone id, or -1 for nothing to announce. Of stones 1 to 3 that
// are available and not yet seen, the highest id wins: with 1 and 2 both new, best is 2 and the
// result is 99.
std::int32_t CUIShopModuleChurch::FindStoneToAnnounce() const {
    if (!IsChurchOptionOpen()) return -1;
    const CAllRecoverStoneFixData* table = CAllRecoverStoneFixData::GetInstance();
    std::int32_t best = -1;
    for (std::int32_t i = 0; table != nullptr && i < table->GetCount(); ++i) {
        const CRecoverStoneFixData* stone = table->GetByIndex(i);
        if (stone == nullptr || stone->id < 1 || stone->id > 3) continue;
        if (!stone->IsAvailable(GetStoryProgress(GetCurrentGameData())) || IsRecoverStoneSeen(stone->id)) continue;
        if (stone->id >= best) best = stone->id;
    }
    return best == 1 ? 97 : best == 2 ? 99 : best == 3 ? 101 : -1;
}

void CUIShopModuleChurch::MarkStoneAnnounced(std::int32_t stoneId) { SetRecoverStoneSeen(stoneId); }

// Marks every available stone as seen, not just the announced one. If stone 2 was announced while
// stone 1 was also new, stone 1 is marked here too and gets no announcement of its own on the next
// visit.
void CUIShopModuleChurch::MarkAvailableStonesKnown() {
    if (!IsChurchOptionOpen()) return;
    const CAllRecoverStoneFixData* table = CAllRecoverStoneFixData::GetInstance();
    const std::int32_t progress = GetStoryProgress(GetCurrentGameData());
    for (std::int32_t i = 0; table != nullptr && i < table->GetCount(); ++i) {
        const CRecoverStoneFixData* stone = table->GetByIndex(i);
        if (stone != nullptr && stone->IsAvailable(progress)) SetRecoverStoneSeen(stone->id);
    }
}

// The points are widened before the multiplication, so a large product does not overflow 32 bits.
// If the word held 20, 120 points would cost 2400. A missing parameter block gives a price of 0.
std::int64_t CUIShopModuleChurch::ResetPrice() const {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::int64_t perPoint = blocks != nullptr ? blocks->Get(kChurchPriceBlock, kChurchPricePerPointWord) : 0;
    return static_cast<std::int64_t>(skillPoints) * perPoint;
}

// --- messages --------------------------------------------------------------------------------

void CUIShopModuleChurch::ShowLine(std::uint32_t row, bool prompt) {
    CTalkWindow* w = MessageWindow();
    if (w == nullptr) return;
    const char* format = GameTextSet().GetGameText(row);
    if (format == nullptr) format = "";
    char stone[128] = "";
    // The names are looked up for every row, although few rows use them. An empty stone or
    // character name is harmless in the rows that do not insert it.
    ChurchStoneName(stone, sizeof stone, chosenStone);
    const char* character = chosenCharacter >= 0 ? GetFamilyName(chosenCharacter) : nullptr;
    if (character == nullptr) character = "";
    char text[kChurchTextBytes];
    switch (row) {
    case 3816: {
        DiarySlotSummary summary;
        GetDiarySlotSummary(&summary, static_cast<std::uint32_t>(slotToSave));
        // Slots count from 0 in the save and from 1 on screen, so slot 0 is shown as 1.
        FormatGameText(text, sizeof text, format,
                       {FormatArg::Int(slotToSave + 1), FormatArg::Text(summary.name), FormatArg::Int(summary.level)});
        break;
    }
    case 3853:
        FormatGameText(text, sizeof text, format, {FormatArg::Text(stone), FormatArg::Int(ChurchStonePrice(chosenStone))});
        break;
    case 3837:
    case 3844:
    case 3845: FormatGameText(text, sizeof text, format, {FormatArg::Text(stone)}); break;
    case 3826: {
        // The price is 64 bits wide but the text argument takes 32, so the figure shown is capped:
        // 3000000000 would read 2147483647 instead of turning negative.
        const std::int64_t price = ResetPrice();
        FormatGameText(text, sizeof text, format,
                       {FormatArg::Text(character), FormatArg::Int(static_cast<std::int32_t>(std::min<std::int64_t>(price, 0x7FFFFFFF)))});
        break;
    }
    case 3827:
    case 3828:
    case 3829: FormatGameText(text, sizeof text, format, {FormatArg::Text(character)}); break;
    case 3904:
    case 3800:
        // In a Latin script language the row goes out as plain text without the leader's name.
        // Otherwise the row itself is the format and takes the name, empty if there is none.
        if (!IsLatinScriptLanguage()) {
            const char* leader = GetFamilyName(GetPartyLeaderFamilyId());
            FormatGameText(text, sizeof text, format, {FormatArg::Text(leader != nullptr ? leader : "")});
        } else {
            FormatGameText(text, sizeof text, "%s", {FormatArg::Text(format)});
        }
        break;
    // The row is passed as an argument to "%s" and not as the format, so a percent sign in the
    // game text is printed and not read as a placeholder.
    default: FormatGameText(text, sizeof text, "%s", {FormatArg::Text(format)}); break;
    }
    const bool system = ChurchIsNoSpeakerRow(row);
    // Until the first stone's jingle has played these rows wait on the music, not the player.
    if ((row == 3828 || row == 3838) && stoneJingle == 0) prompt = false;
    // The advice page that names the decide and cancel buttons follows their swap.
    std::uint8_t swapPadIcons = 0;
    if (row == 3789) {
        const CGameOptions* options = GetOptionSettings();
        swapPadIcons = options != nullptr && options->GetFlagOption(CGameOptions::kButtonAssignmentByte) == 1 ? 1 : 0;
    }
    w->ShowMessage(system ? -1 : speaker, text, prompt ? 1 : 0, ChurchStartsOwnPage(row) ? 1 : 0, system ? 0 : 1,
                   system ? kChurchNoPortrait : kChurchKeeperPortrait, ChurchTalkMotion(row), 0, 1.0f, swapPadIcons,
                   kChurchTalkWidth, 0, 0);
    // The voice goes with the row and not the state, so any state that shows one of these rows
    // plays it.
    switch (row) {
    case 3833: BattleSoundPlayVoice(1229); break;
    case 3785:
    case 3800: BattleSoundPlayVoice(1230); break;
    case 3820:
    case 3832:
    case 3857: BattleSoundPlayVoice(1231); break;
    default: break;
    }
}

// States without a case put up no page of their own. That is how the question states work: 8, 12,
// 20, 23, 30, 43 and 59 ask with the Yes/No window about the page shown by the state before them.
void CUIShopModuleChurch::ShowStateMessage() {
    // States 6 and 15 ask for the prompt by language because Step waits on them with
    // ChurchLatinConfirmed. The two must change together, or a page would wait for a confirm
    // without showing the prompt.
    const bool latin = IsLatinScriptLanguage();
    switch (state) {
    case 0: ShowLine(3833, false); break;
    case 5: ShowLine(3807, false); break;
    case 1: ShowLine(3785, false); break;
    case 6: ShowLine(3820, latin); break;
    case 7: ShowLine(3818, false); break;
    case 9: ShowLine(3817, false); break;
    case 11: ShowLine(3816, false); break;
    case 13: ShowLine(4127, false); break;
    case 14: ShowLine(3819, true); break;
    case 15: ShowLine(3808, latin); break;
    case 17: ShowLine(4115, true); break;
    case 18: ShowLine(4116, true); break;
    case 19: ShowLine(3815, false); break;
    case 21: ShowLine(3813, true); break;
    case 22: ShowLine(3814, false); break;
    case 53: ShowLine(3812, true); break;
    case 24: ShowLine(3859, false); break;
    case 26: ShowLine(3857, false); break;
    case 29: ShowLine(3853, false); break;
    case 31: ShowLine(3838, true); break;
    case 35: ShowLine(3844, true); break;
    case 36: ShowLine(3835, false); break;
    case 37: ShowLine(3841, true); break;
    case 38: ShowLine(3786, true); break;
    case 39: ShowLine(3854, false); break;
    case 40: ShowLine(3858, false); break;
    case 42: ShowLine(3837, false); break;
    case 44: ShowLine(3838, true); break;
    case 46: ShowLine(3845, true); break;
    case 47: ShowLine(3836, false); break;
    case 48: ShowLine(3843, false); break;
    case 49: ShowLine(3842, true); break;
    case 50: ShowLine(3856, false); break;
    case 55: ShowLine(3832, true); break;
    case 56: ShowLine(3831, false); break;
    case 58: ShowLine(3826, false); break;
    case 60: ShowLine(3828, true); break;
    case 65: ShowLine(3829, true); break;
    case 66: ShowLine(3831, false); break;
    case 67: ShowLine(3827, true); break;
    case 68: ShowLine(3786, true); break;
    case 69: ShowLine(3787, true); break;
    case 71: ShowLine(3809, false); break;
    case 72: ShowLine(3796, false); break;
    case 74: ShowLine(3788, true); break;
    case 75: ShowLine(3789, true); break;
    case 76: ShowLine(3790, true); break;
    case 77: ShowLine(3791, true); break;
    case 78: ShowLine(3792, true); break;
    case 80: ShowLine(3904, true); break;
    case 81: ShowLine(3800, false); break;
    case 83: ShowLine(outcome != 0 ? 3801 : 3802, true); break;
    case 84: ShowLine(3803, true); break;
    case 85: ShowLine(3804, false); break;
    default:
        // These pages run in step with their states, so the row is the first row plus the
        // distance: state 93 shows 3846 + 1 = 3847 and state 102 shows 3861 + 5 = 3866. The rows
        // of a run must stay consecutive.
        if (state >= 89 && state <= 91) ShowLine(3797 + static_cast<std::uint32_t>(state - 89), true);
        else if (state >= 92 && state <= 96) ShowLine(3846 + static_cast<std::uint32_t>(state - 92), true);
        else if (state >= 97 && state <= 102) ShowLine(3861 + static_cast<std::uint32_t>(state - 97), true);
        break;
    }
}

// --- windows ------------------------------------------------------------------------------

void CUIShopModuleChurch::OpenWindows() {
    ShopShared* shared = Shared();
    CUITalkYesNoWnd* yesNo = shared != nullptr ? shared->yesNo : nullptr;
    // States 8 and 30 open with Yes selected. The ones that overwrite a diary, leave the game,
    // remove a stone or spend gold on a reset start on No, so a hasty press does not carry them
    // out.
    const bool yesDefault = state == 8 || state == 30;
    const bool noDefault = state == 12 || state == 20 || state == 23 || state == 43 || state == 59;
    if (yesNo != nullptr) {
        if (yesDefault || noDefault) {
            if (!yesNo->CUIWindow::IsRegistered()) yesNo->CUIOperateWnd::Open(true, false);
            yesNo->SelectValue(noDefault ? 1 : 0);
            yesNo->CUIWindow::SetInputFocus(true);
        } else {
            if (yesNo->CUIWindow::IsRegistered()) yesNo->CUIOperateWnd::Open(false, false);
            yesNo->CUIWindow::SetInputFocus(false);
        }
    }
    if (state == 4) ChurchOpenMenu(topMenu);
    else ChurchCloseMenu(topMenu);
    // Showing the window also clears the last report, so Step cannot act on an old slot. In states
    // 11 to 14 neither branch runs, and the window stays in view through the overwrite question
    // and the save.
    if (state == 10) {
        slotWindow.Show(CUIDiarySlotWnd::kChurchSave);
        m_slotReported = false;
        slotResult = -1;
        ChurchOpenMenu(slotWindow);
    } else if (state < 10 || state > 14) {
        slotWindow.Hide();
        ChurchCloseMenu(slotWindow);
    }
    if (state == 25) {
        stoneAction.Setup(3, kChurchOperateAnchor[0], kChurchOperateAnchor[1]);
        stoneAction.resultReady = false;
        stoneAction.result = -1;
        ChurchOpenMenu(stoneAction);
    } else {
        ChurchCloseMenu(stoneAction);
    }
    if (state == 27 || state == 41) {
        // State 41 opens the list in its hidden mode. The stone is picked on the board, and the
        // list's callback is what takes the player back to state 5.
        stoneList.mode = state == 27 ? CMenuCureStone::kModeList : CMenuCureStone::kModeHidden;
        ChurchOpenMenu(stoneList);
    } else {
        ChurchCloseMenu(stoneList);
    }
    if (state == 57) {
        // States 58 to 66 and 68 to 71 touch nothing here, so the select and its skill board
        // survive the question and the reset. Where they must go sooner, Step or OnYesNoDecided
        // calls Close itself.
        ChurchOpenMenu(characterSelect);
    } else if (state < 57 || state > 71 || state == 67) {
        if (characterSelect.IsRegistered() || characterSelect.skillBoard.IsRegistered()) characterSelect.Close();
    }
    if (state == 73) {
        advice.Setup(10, kChurchOperateAnchor[0], kChurchOperateAnchor[1]);
        advice.resultReady = false;
        advice.result = -1;
        ChurchOpenMenu(advice);
    } else {
        ChurchCloseMenu(advice);
    }
}

void CUIShopModuleChurch::OnEnterState() {
    // The church's steps in the log: what a scripted player waits on before each answer.
    LogPrintf(GetLog(), "Church : state %d\n", static_cast<int>(state));
    OpenWindows();
    switch (state) {
    case 0:
        saved = 0;
        RemoveKeeperShopNotice();
        break;
    case 1:
    case 4: saved = 0; break;
    case 13: {
        RequestBGM(kChurchSaveMusic, kChurchMusicVolume, true, false, true, nullptr);
        // Sets the least time the save page stays up. StepSaving does not look at the result
        // before this has run out, however quickly the save finishes.
        saveTimer = kSaveFrames;
        PlayKeeperMotion(kChurchSaveMotion);
        ShowLoadingDisplay(1, false);
        // The diary continues the slot with the scenario the player saved in.
        if (const CBattleEnv* env = CBattleEnv::GetInstance()) {
            const std::int32_t scenario = env->GetScenarioId();
            CGameSaveData* data = GetCurrentGameData();
            // Written before SaveSlot below, so that the slot gets this scenario. Ids outside
            // 0..499 leave the old value in place.
            if (data != nullptr && scenario >= 0 && scenario < 500) data->currentScenario = static_cast<std::uint32_t>(scenario);
        }
        CSaveDataManager* manager = CSaveDataManager::GetInstance();
        // Only slots 0..9 take a save; without one the request reports the failure.
        m_copyFailed = manager == nullptr || !manager->SaveSlot(static_cast<std::uint32_t>(slotToSave));
        // The request starts only when the slot took the data. StepSaving tests the same flag
        // before it polls, so it does not ask about a request that was not started.
        if (!m_copyFailed) CSaveRequest::Instance()->Start();
        break;
    }
    case 14: saved = 1; break;
    case 24:
        // The sort comes before the reload, so the board reads the slots in their new order.
        if (CGameSaveData* data = GetCurrentGameData()) data->SortSlotList();
        stoneBoard.ReloadFromSave();
        break;
    case 41:
        // Clearing the pick on entry makes Step wait for a new one. With the old slot left in
        // place, coming back from state 47 or 48 would choose it again at once.
        stoneBoard.chosenSlot = -1;
        chosenBoardSlot = -1;
        stoneBoard.ReloadFromSave();
        break;
    case 53: fadeCounter = 0; break;
    case 97: MarkStoneAnnounced(1); break;
    case 99: MarkStoneAnnounced(2); break;
    case 101: MarkStoneAnnounced(3); break;
    default: break;
    }
}

void CUIShopModuleChurch::OnLeaveState() {
    // Both ways out of the save pass here, so the keeper ends his prayer after a failure as well
    // as after a success.
    if (state == 13) PlayKeeperMotion(kChurchSavedMotion);
}

void CUIShopModuleChurch::OnWindowDecided(void* context, std::int32_t value) {
    auto* self = static_cast<CUIShopModuleChurch*>(context);
    // The state at the time of the call decides what the value means, since four windows share
    // this callback. A call in any other state is dropped.
    if (self == nullptr || self->owner == nullptr) return;
    switch (self->state) {
    case 4: self->DecideTopMenu(value); break;
    case 27: self->DecideStone(value); break;
    case 41:
        // Whatever the value, a report from the hidden list in state 41 ends the removal. The
        // picked stone arrives through stoneBoard.chosenSlot in Step.
        self->chosenStone = -1;
        self->nextState = 5;
        break;
    case 57: self->DecideCharacter(value); break;
    default: break;
    }
}

void CUIShopModuleChurch::OnSlotWindowDecided(void* context, std::int32_t /*value*/) {
    auto* self = static_cast<CUIShopModuleChurch*>(context);
    if (self == nullptr) return;
    const CUIDiarySlotWnd& w = self->slotWindow;
    // Only the result is stored here. The callback does not change the state itself; Step reads
    // the flag after the slot window's Update has returned.
    self->slotResult = w.resultReady && w.valueChanged ? w.GetDecidedSlot() : -1;
    self->m_slotReported = true;
}

void CUIShopModuleChurch::DecideTopMenu(std::int32_t service) {
    switch (service) {
    case 0:
        // With saving disabled the file flag picks between two explanations, state 18 when it is
        // set and 17 when not. Both go on to state 19, the question about leaving the game.
        if (CSaveDataJob::IsSavingEnabled()) nextState = 6;
        else nextState = CSaveDataJob::GetFileFlag() ? 18 : 17;
        break;
    case 1:
        stoneBoard.ReloadFromSave();
        nextState = 24;
        break;
    case 2: nextState = 55; break;
    case 3: nextState = 72; break;
    // Any value outside 0..3 goes to the farewell at state 1; the cancel callback comes by this
    // route too.
    default: nextState = 1; break;
    }
}

void CUIShopModuleChurch::DecideStone(std::int32_t value) {
    if (value < 0 || value > 9) {
        chosenStone = -1;
        nextState = 5;
        return;
    }
    // Gold is checked before the shelf, so a player short of both hears about the gold. Having
    // exactly the price is enough. chosenStone is kept only on the path that goes on to the
    // purchase question.
    if (GetGold() < ChurchStonePrice(value)) {
        chosenStone = -1;
        nextState = 38;
    } else if (IsStoneShelfFull()) {
        nextState = 37;
    } else {
        chosenStone = value;
        nextState = 29;
    }
}

void CUIShopModuleChurch::DecideCharacter(std::int32_t value) {
    if (value < 0) {
        nextState = 5;
        return;
    }
    chosenCharacter = value;
    // The sum is taken once, here, and ResetPrice uses it for the quote, the gold check and the
    // payment. With nothing learned there is nothing to sell, and state 67 says so.
    skillPoints = SumLearnedSkillCosts(value);
    if (skillPoints > 0) {
        MoveGoldPanel(1352.0f, 498.0f);
        nextState = 58;
    } else {
        nextState = 67;
    }
}

void CUIShopModuleChurch::OnYesNoDecided(bool yes) {
    switch (state) {
    case 8:
        if (yes) saved = 0;
        nextState = yes ? 9 : 15;
        break;
    case 12: nextState = yes ? 13 : 15; break;
    // Leaving the game without having saved goes through the warning at states 21 to 23 and a
    // second question. After a save in this visit the answer goes straight to the fade at 53.
    case 20: nextState = yes ? (saved != 0 ? 53 : 21) : 1; break;
    case 23: nextState = yes ? 53 : 5; break;
    case 30: nextState = yes ? 31 : 36; break;
    case 43: nextState = yes ? 44 : 47; break;
    case 59:
        if (!yes) {
            // Refusing returns through state 66 to a fresh choice at 57. State 66 is one where
            // OpenWindows leaves the select alone, so it has to be closed here.
            characterSelect.Close();
            nextState = 66;
        } else {
            nextState = GetGold() < ResetPrice() ? 68 : 60;
        }
        break;
    default: break;
    }
}

// --- steps ---------------------------------------------------------------------------------

void CUIShopModuleChurch::ReadSlotResult() {
    m_slotReported = false;
    // The cast turns the -1 of a cancelled window into 4294967295, so one comparison catches both
    // a cancel and a slot that is too high.
    if (static_cast<std::uint32_t>(slotResult) > 10u) {
        nextState = 15;
        return;
    }
    slotWindow.SetInputFocus(false);
    slotToSave = slotResult;
    DiarySlotSummary summary;
    GetDiarySlotSummary(&summary, static_cast<std::uint32_t>(slotToSave));
    // A hero id of 0..99 marks the slot as holding a diary, so the overwrite question comes first.
    // Any other id, including a negative one through the cast, goes straight to the save.
    nextState = static_cast<std::uint32_t>(summary.heroId) <= 99u ? 11 : 13;
}

// Four things must be over before the result counts: the minimum time, the request, the save music
// and the text. A failure clears saved, so the question about leaving the game warns the player
// again.
void CUIShopModuleChurch::StepSaving() {
    if (saveTimer > 0) saveTimer -= static_cast<std::int32_t>(GetFrameStep());
    if (saveTimer > 0) return;
    if (!m_copyFailed && CSaveRequest::Instance()->Poll()) return;
    if (ChurchIsSaveMusicHeld() || !ChurchShown(MessageWindow())) return;
    HideLoadingDisplayNow();
    if (!m_copyFailed && CSaveRequest::Instance()->GetResult() == CSaveRequest::kSucceeded) {
        nextState = 14;
        return;
    }
    LogPrintf(GetLog(), "Church : the save into slot %d failed, nothing was saved\n", slotToSave);
    saved = 0;
    nextState = 15;
}

void CUIShopModuleChurch::StepEndingGame() {
    StopBGM(500);
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr) return;
    // The pending mask is included because a flag requested in an earlier frame may not be raised
    // yet. State 54 runs this every frame, and without that test it would repeat the request and
    // set the result again.
    const std::uint64_t raised = env->GetFlags() | env->GetPendingSetMask();
    if ((raised & kSceneExitFlag) != 0) return;
    env->RequestSetFlags(kSceneExitFlag);
    env->SetBattleResult(kEndGameResult);
    if (CUIPlayLog* log = CUIPlayLog::Get()) log->backToTitle = 1;
}

void CUIShopModuleChurch::MoveGoldPanel(float x, float y) {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->goldPanelPoint == nullptr) return;
    shared->goldPanelPoint[0] = x;
    shared->goldPanelPoint[1] = y;
}

void CUIShopModuleChurch::ShowGold() {
    ShopShared* shared = Shared();
    if (shared != nullptr && shared->goldValue != nullptr) *shared->goldValue = static_cast<std::uint32_t>(GetGold());
}

// The window is told to close first, and state 3 then waits for it to become idle before the visit
// ends.
void CUIShopModuleChurch::FinishRequestedVisit() {
    if (CTalkWindow* w = MessageWindow()) w->ClearAndClose();
    nextState = 3;
}

void CUIShopModuleChurch::Step() {
    CTalkWindow* w = MessageWindow();
    ShowGold();
    if (fadeCounter >= 0 && fadeCounter < kFadeFrames)
        fadeCounter = std::min<std::int32_t>(fadeCounter + static_cast<std::int32_t>(GetFrameStep()), kFadeFrames);
    if (state >= 24 && state <= 50) stoneBoard.Update();
    // The skill board runs outside the registered test, so it keeps going when the select itself
    // is not registered. Input goes to the select only while it has the focus and is not busy.
    if (state >= 57 && state <= 71) {
        if (characterSelect.IsRegistered()) {
            if (characterSelect.HasInputFocus() && !characterSelect.IsBusy()) characterSelect.UpdateInput();
            characterSelect.Update();
        }
        characterSelect.RunSkillBoard();
    }
    switch (state) {
    case kEntryState: {
        // Cleared on each entry to the counter, so the stone music plays for the first stone
        // bought in a visit and later ones get the short sound.
        stoneJingle = 0;
        stoneList.rememberedCursor = -1;
        RemoveKeeperShopNotice();
        std::uint32_t* flags = CounterIntroFlags();
        if (IsChurchOptionOpen()) {
            // An open option also marks the church introduction as given, so states 89 to 91 do
            // not come up later. Without the flag word no introduction runs, and the step looks
            // for a new stone to announce instead.
            if (flags != nullptr) *flags |= kChurchIntroBit;
            if (flags != nullptr && (*flags & kStoneIntroBit) == 0) {
                *flags |= kStoneIntroBit;
                nextState = 92;
            } else {
                const std::int32_t announce = FindStoneToAnnounce();
                nextState = announce >= 0 ? announce : 0;
            }
        } else if (flags != nullptr && (*flags & kChurchIntroBit) == 0) {
            *flags |= kChurchIntroBit;
            nextState = 89;
        } else {
            nextState = 0;
        }
        break;
    }
    case 0:
        if (ChurchShown(w)) nextState = 4;
        break;
    case 5:
        if (!ChurchShown(w)) break;
        MoveGoldPanel(1456.0f, 32.0f);
        nextState = 4;
        break;
    case 1:
        if (!ChurchConfirmed(w)) break;
        if (w != nullptr) w->ClearAndClose();
        nextState = 3;
        break;
    case 3:
        // Waits for the closing window to reach idle; kNone then marks the end of the visit.
        if (w != nullptr && w->state != CTalkWindow::kIdle) break;
        requestedVisit = 0;
        nextState = kNone;
        break;
    case 6:
    case 15:
        if (ChurchLatinConfirmed(w)) nextState = state == 6 ? 7 : 19;
        break;
    case 7:
        if (ChurchShown(w)) nextState = 8;
        break;
    case 9:
        if (ChurchShown(w)) nextState = 10;
        break;
    case 10:
        if (slotWindow.HasInputFocus() && !slotWindow.IsBusy()) slotWindow.UpdateInput();
        slotWindow.Update();
        if (m_slotReported) ReadSlotResult();
        break;
    case 11:
        if (ChurchShown(w)) nextState = 12;
        break;
    case 13: StepSaving(); break;
    case 14:
    case 17:
    case 18:
        if (ChurchConfirmed(w)) nextState = 19;
        break;
    case 19:
        if (ChurchShown(w)) nextState = 20;
        break;
    case 21:
        if (ChurchConfirmed(w)) nextState = 22;
        break;
    case 22:
        if (ChurchShown(w)) nextState = 23;
        break;
    case 53:
        // Waits for both the confirm and full black, so the scene exit is not requested while the
        // picture is still visible.
        if (ChurchConfirmed(w) && fadeCounter >= kFadeFrames) nextState = 54;
        break;
    case 54: StepEndingGame(); break;
    case 24:
        if (ChurchShown(w)) nextState = 25;
        break;
    case 25:
        if (!stoneAction.resultReady) break;
        // Cleared as it is read, so that one answer is acted on once. Result 0 leads to buying, 1
        // to removing, or to a message if the shelf is empty, and anything else back to the top
        // menu.
        stoneAction.resultReady = false;
        nextState = stoneAction.result == 0 ? 26 : stoneAction.result == 1 ? (IsStoneShelfEmpty() ? 49 : 40) : 5;
        break;
    case 26:
        if (!ChurchShown(w)) break;
        stoneBoard.ReloadFromSave();
        nextState = 27;
        break;
    case 29:
        if (ChurchShown(w)) nextState = 30;
        break;
    case 31:
        // A purchase passes this state once, by one of two ways. Without the jingle played yet,
        // state 33 waits for the music and buys the stone; afterwards the confirm buys it right
        // here. BuyRecoverStone must stay on both ways and not in a state they share.
        if (stoneJingle != 0) {
            if (!ChurchConfirmed(w)) break;
            BuyRecoverStone(chosenStone);
            PlaySE(kChurchStoneSetSound, 0, nullptr, 1.0f, 0.0f, 0, 1.0f);
            nextState = 34;
        } else if (ChurchShown(w)) {
            RequestBGM(kChurchStoneMusic, kChurchMusicVolume, true, false, true, nullptr);
            stoneBoard.ShowPurchaseBackdrop();
            stoneJingle = 1;
            nextState = 33;
        }
        break;
    case 33:
        if (IsBGMPlaying() && GetTargetBGMId() == kChurchStoneMusic) break;
        BuyRecoverStone(chosenStone);
        stoneBoard.StartSetAnimation(chosenStone);
        nextState = 34;
        break;
    case 34:
        // The board is reloaded only after its animation, so the stone is seen settling before the
        // save's contents are drawn.
        if (stoneBoard.IsAnimating()) break;
        stoneBoard.ReloadFromSave();
        if (w != nullptr) w->interactive = 0;
        nextState = 35;
        break;
    case 35:
        // With room left the keeper offers another stone through state 39 and the list at 27. A
        // full shelf goes back to the choice between buying and removing.
        if (ChurchConfirmed(w)) nextState = IsStoneShelfFull() ? 24 : 39;
        break;
    case 36:
    case 39:
        if (ChurchShown(w)) nextState = 27;
        break;
    case 37:
    case 49:
        if (ChurchConfirmed(w)) nextState = 24;
        break;
    case 38:
        if (ChurchConfirmed(w)) nextState = 39;
        break;
    case 40:
    case 50:
        if (!ChurchShown(w)) break;
        if (state == 40) stoneBoard.ReloadFromSave();
        stoneBoard.input = 1;
        nextState = 41;
        break;
    case 41:
        if (stoneBoard.chosenSlot < 0) break;
        chosenBoardSlot = stoneBoard.chosenSlot;
        chosenStone = ChurchStoneInSlot(chosenBoardSlot);
        // An empty slot gets a message at state 48, which returns to the picking at 41.
        nextState = chosenStone >= 0 ? 42 : 48;
        break;
    case 42:
        if (ChurchShown(w)) nextState = 43;
        break;
    case 44:
        if (!ChurchShown(w)) break;
        // The animation starts while the save still holds the stone. After the removal and the
        // reload that slot can no longer tell which stone it was.
        stoneBoard.StartRemoveAnimation(chosenBoardSlot);
        stoneBoard.input = 0;
        RemoveRecoverStone(chosenBoardSlot);
        stoneBoard.ReloadFromSave();
        PlaySE(kChurchStoneRemoveSound, 0, nullptr, 1.0f, 0.0f, 0, 1.0f);
        nextState = 45;
        break;
    case 45:
        if (!stoneBoard.IsAnimating()) nextState = 46;
        break;
    case 46:
        if (ChurchConfirmed(w)) nextState = 50;
        break;
    case 47:
    case 48:
        if (ChurchShown(w)) nextState = 41;
        break;
    case 55:
        if (ChurchConfirmed(w)) nextState = 56;
        break;
    case 56:
    case 66:
        if (ChurchShown(w)) nextState = 57;
        break;
    case 58:
        if (ChurchShown(w)) nextState = 59;
        break;
    case 60:
        if (!ChurchShown(w)) break;
        RequestBGM(kChurchResetMusic, kChurchMusicVolume, true, false, true, nullptr);
        nextState = 61;
        break;
    case 61:
        // Without music playing (no sound device) the jingle counts as begun, so the
        // reset cannot wait on it for ever.
        if (GetCurrentBGMId() == kChurchResetMusic || !IsBGMPlaying()) nextState = 62;
        break;
    case 62:
        if (GetCurrentBGMId() == kChurchResetMusic && IsBGMPlaying()) break;
        characterSelect.skillBoard.ForgetAllSkills();
        nextState = 63;
        break;
    case 63: {
        // The payment waits for the skill board's reset to run out, so the gold changes when the
        // reset is done and not when it begins.
        if (characterSelect.skillBoard.resetTimer > 0) break;
        // skillPoints still holds the sum from before the reset, so this is the price quoted at
        // state 58. Summing the learned skills again at this point would no longer give it.
        const std::int64_t price = ResetPrice();
        const std::int64_t gold = GetGold();
        // OnYesNoDecided has already turned away a player who cannot pay. The smaller of the two
        // values is a further bound that keeps the payment from exceeding the gold in hand.
        AddGold(-static_cast<std::int32_t>(std::min(price, gold)));
        ShowGold();
        // State 64 waits for a confirm on this same window, so it is made interactive before that
        // step begins.
        if (w != nullptr) w->interactive = 1;
        nextState = 64;
        break;
    }
    case 64:
        if (!ChurchConfirmed(w)) break;
        characterSelect.Close();
        nextState = 65;
        break;
    case 65:
        if (ChurchConfirmed(w)) nextState = 66;
        break;
    case 67:
        if (ChurchConfirmed(w)) nextState = 71;
        break;
    case 68:
        if (ChurchConfirmed(w)) nextState = 69;
        break;
    case 69:
        if (!ChurchConfirmed(w)) break;
        // State 71 is among those where OpenWindows leaves the select open, so it is closed here
        // before the return to the top menu.
        characterSelect.Close();
        nextState = 71;
        break;
    case 71:
        if (ChurchShown(w)) nextState = 4;
        break;
    case 72:
        if (ChurchShown(w)) nextState = 73;
        break;
    case 73:
        if (!advice.resultReady) break;
        advice.resultReady = false;
        nextState = advice.result == 0 ? 74 : advice.result == 1 ? 77 : 5;
        break;
    case 74:
    case 75:
    case 77:
        // Advice pages are chained by number: 74, 75, 76 form one topic and 77, 78 the other. The
        // last page of each goes back to the choice of topics at 72.
        if (ChurchConfirmed(w)) nextState = state + 1;
        break;
    case 76:
    case 78:
        if (ChurchConfirmed(w)) nextState = 72;
        break;
    case kRequestedVisitState:
    case kOutcomeState: {
        const CTitleCard* card = CBattle2D::GetTitleCard();
        // The first page waits until the title card is gone, so the two do not overlap. Without a
        // card it follows at once.
        if (card == nullptr || card->shown == 0) nextState = state + 1;
        break;
    }
    case 80:
    case 83:
    case 84:
        if (ChurchConfirmed(w)) nextState = state + 1;
        break;
    case 81:
        if (ChurchConfirmed(w)) FinishRequestedVisit();
        break;
    case 85: {
        if (!ChurchConfirmed(w)) break;
        const CGameSaveData* data = GetCurrentGameData();
        // Only outcome 1 queues the notice, and only while its content flag is unset. Missing save
        // data counts as unset.
        if (outcome != 0 && !(data != nullptr && data->GetContentFlag(kChurchHelpNotice))) {
            if (CBattleNoticePanel* panel = CBattle2D::GetNoticePanel()) panel->Enqueue(1, kChurchHelpNotice);
        }
        FinishRequestedVisit();
        break;
    }
    default:
        if (state >= 89 && state <= 102) {
            if (!ChurchConfirmed(w)) break;
            // The last pages of the runs 89..91, 92..96, 97..98, 99..100 and 101..102. A run that
            // gets longer must move its entry here, or it would stop early or run on into the next
            // one.
            const bool last = state == 91 || state == 96 || state == 98 || state == 100 || state == 102;
            if (!last) {
                nextState = state + 1;
                break;
            }
            // After the stone introduction or an announcement all available stones count as known.
            // The church introduction at 91 tells nothing about stones and leaves them unmarked.
            if (state != 91) MarkAvailableStonesKnown();
            nextState = 0;
        }
        break;
    }
}

void CUIShopModuleChurch::Draw(std::int32_t /*argument*/) {
    if (state >= 24 && state <= 50) stoneBoard.Draw();
    if (state >= 55 && state <= 71) {
        characterSelect.DrawSkillBoard();
        if (characterSelect.IsRegistered()) characterSelect.Draw();
    }
    if (fadeCounter >= 0) {
        fadeSprite.rect[0] = 0.0f;
        fadeSprite.rect[1] = 0.0f;
        fadeSprite.rect[2] = 1920.0f;
        fadeSprite.rect[3] = 1080.0f;
        // Multiplying before the division matters in whole numbers: if kFadeFrames were 60, a
        // counter of 30 would give 30 * 255 / 60 = 127, while dividing first would stay at 0 until
        // the last frame. The clamp keeps the result within 0..255.
        const std::int32_t alpha = std::clamp(fadeCounter, 0, kFadeFrames) * 255 / kFadeFrames;
        fadeSprite.color = Rgba8{0, 0, 0, static_cast<std::uint8_t>(alpha)};
        QueueSprites(&fadeSprite, 1);
    }
}

void CUIShopModuleChurch::DrawFront() {
    // These are the states in which OpenWindows keeps the slot window up, so a change to one range
    // needs the other changed as well.
    if (state >= 10 && state <= 14 && slotWindow.m_visible != 0) slotWindow.Draw();
}
