/*
 * Runs the talk at the quest counter as a numbered state machine: accepting, reporting and
 * abandoning quests. Step waits on the message window and the music, the window callbacks turn the
 * player's choices into states, and both ask for a change through nextState; entering a state then
 * opens or closes the windows and shows its message. A report goes through 11, 12, 13 and 15 to
 * 20, then 22 and 21 if the quest has a reward table. The slot, quest and reward list fixed at the
 * yes answer in 13 are used up to the completion, so that order must hold.
 */
#include "game/ui/menu/QuestCounter.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/IconNames.h"
#include "game/data/IdExclusion.h"
#include "game/data/NameText.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "game/main/TrophyManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/query/PartyQueries.h"
#include "platform/Assert.h"
#include "source/system/CheckedFormat.h"
#include "source/system/LogFile.h"

namespace {

constexpr float kTalkWidth = 31.0f;
constexpr float kMusicFade = 0.4975f;
constexpr std::uint32_t kMessageBytes = 256;
constexpr std::uint32_t kQuestClerkPortrait = 0, kQuestSystemPortrait = 0xFFFFFFFFu;
constexpr std::uint32_t kQuestLabelBase = 1575;
constexpr std::uint32_t kTagQuestKind = 12, kTagSlot = 1;
constexpr std::uint32_t kTagNameKind = 4, kTagWearerSlot = 2;
constexpr std::int32_t kTagFamilyNameSource = 0;
constexpr std::uint32_t kCapacityBlock = 65;
constexpr std::int32_t kQuestMailIds = 200;
// Table ids from 0 to 499 name a reward table; a negative id or one from 500 up means the quest
// has none.
constexpr std::int32_t kNoRewardTable = 500;

// The capacity ladders: the block words of each step.
constexpr std::int32_t kMaterialWords[4] = {10, 11, 12, 13};
constexpr std::int32_t kEquipmentWords[4] = {14, 15, 16, 17};
constexpr std::int32_t kCapacityAWords[4] = {6, 7, 8, 9};
constexpr std::int32_t kCapacityBWords[6] = {0, 1, 2, 3, 4, 5};

// The state's own message: its row, marker and whether it is the system's.
struct StateMessage {
    std::int32_t state;
    std::uint32_t row;
    bool marker;
};
// Searched from the front by state, so the order is free. A state with no entry here and no case
// in ShowStateMessage, such as 16 or 38, leaves the previous message standing.
constexpr StateMessage kMessages[] = {
    {0, 4073, false},  {1, 4015, false},  {4, 4020, true},   {5, 4021, true},   {6, 4022, true},
    {8, 4072, false},  {59, 4019, false}, {64, 4016, true},  {65, 4017, true},  {66, 4076, true},
    {67, 4077, true},  {32, 4045, false}, {34, 4036, false}, {35, 4038, false}, {39, 4039, true},
    {46, 4040, true},  {47, 4044, false}, {48, 4035, false}, {49, 4043, false}, {10, 4071, false},
    {12, 4049, false}, {23, 4048, false}, {24, 4078, true},  {25, 4051, true},  {26, 4052, false},
    {27, 4074, false}, {30, 4075, true},  {51, 4034, false}, {52, 4032, true},  {53, 4041, false},
    {56, 4033, false}, {58, 4111, true},
};

std::uint32_t TalkMotion(std::uint32_t row) {
    switch (row) {
    case 4020:
    case 4021:
    case 4022:
    case 4043:
    case 4053:
    case 4073: return 7;
    case 4040: return 11;
    default: return 4;
    }
}

// 0 means the row is shown without a voice.
std::uint32_t VoiceOf(std::uint32_t row) {
    switch (row) {
    case 4073: return 1246;
    case 4015: return 1247;
    case 4043: return 1248;
    case 4053: return 1249;
    default: return 0;
    }
}

// A missing play record or a negative id counts as not completed.
bool QuestCompleted(std::int32_t id) {
    const CPlayRecord* record = GetPlayRecordBlock();
    return record != nullptr && id >= 0 && record->IsQuestCompleted(static_cast<std::uint32_t>(id));
}

// Every usable quest completed, counting `also` as completed.
bool AllCompletedWith(std::int32_t also) {
    // Ids run from 0 to 149, and unusable ones are passed over. An also of -1 matches no id, which
    // gives the plain question.
    for (std::int32_t id = 0; id < 150; ++id)
        if (GetUsableQuest(id) != nullptr && id != also && !QuestCompleted(id)) return false;
    return true;
}

bool SlotComplete(std::int32_t index) {
    CQuestProgress* slot = GetQuestProgressSlot(index);
    if (slot == nullptr || !slot->IsValid()) return false;
    // Each requirement is measured again first, so IsComplete judges the present amounts and not
    // those of an earlier check.
    for (CQuestProgress::Requirement& r : slot->requirements) MeasureRequirement(r);
    return slot->IsComplete();
}

std::int32_t CapacityWord(std::int32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(kCapacityBlock, static_cast<std::uint32_t>(word)) : 0;
}

// The number of steps comes from the array itself, so a ladder can grow without a second number to
// change.
template <std::size_t N>
std::int32_t CapacityLevel(std::int32_t value, const std::int32_t (&words)[N]) {
    return FindUpgradeStep(value, words, static_cast<std::int32_t>(N));
}


void ModuleWindowNotified(void* context) {
    if (context != nullptr) static_cast<CUIShopModuleQuest*>(context)->OnWindowNotify();
}

} // namespace

bool CUIShopModuleQuest::IsOpen() {
    const CGameSaveData* game = GetCurrentGameData();
    // The flags are packed 32 to a word: a flag 37 would be bit 5 of word 1.
    return game != nullptr && ((game->flagWords3388[kCounterOpenFlag / 32] >> (kCounterOpenFlag % 32)) & 1u) != 0;
}

bool CUIShopModuleQuest::AreAllQuestsCompleted() { return AllCompletedWith(-1); }

bool CUIShopModuleQuest::IsAnotherQuestAvailable() {
    const CGameSaveData* game = GetCurrentGameData();
    // Without game data the loop never starts and the answer is no.
    for (std::int32_t id = 0; id < 150 && game != nullptr; ++id)
        if (GetUsableQuest(id) != nullptr && game->GetQuestState(static_cast<std::uint32_t>(id)) == 1) return true;
    return false;
}

bool CUIShopModuleQuest::IsActiveQuestComplete() {
    const std::int32_t slots = CountQuestProgressSlots();
    for (std::int32_t i = 0; i < slots; ++i)
        if (SlotComplete(i)) return true;
    return false;
}

// Marks each ladder that stands on its last step: step 3 of a four-word ladder, step 5 of the
// six-word one. A negative step counts as the top as well. Without game data all four flags stay
// 0.
void CUIShopModuleQuest::ComputeTopLevels(std::uint8_t flags[4]) {
    const CGameSaveData* game = GetCurrentGameData();
    for (std::uint32_t i = 0; i < 4; ++i) flags[i] = 0;
    if (game == nullptr) return;
    const std::int32_t material = CapacityLevel(game->materialBag.GetUsableCapacity(), kMaterialWords);
    const std::int32_t equipment = CapacityLevel(game->equipmentBag.GetUsableCapacity(), kEquipmentWords);
    const std::int32_t b = CapacityLevel(game->upgradeValue, kCapacityBWords);
    const std::int32_t a = CapacityLevel(game->slotCount, kCapacityAWords);
    flags[kMaterialBag] = material >= 3 || material < 0 ? 1 : 0;
    flags[kEquipmentBag] = equipment >= 3 || equipment < 0 ? 1 : 0;
    flags[kCapacityB] = b >= 5 || b < 0 ? 1 : 0;
    flags[kCapacityA] = a >= 3 || a < 0 ? 1 : 0;
}

void CUIShopModuleQuest::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    nextState = kNone;
    // -1 means nothing chosen in each of these slots and quest ids.
    questToAccept = reportSlot = chosenSlot = reportedQuest = chosenQuest = -1;
    reportedTable = -1;
    rolledCount = 0;
    lastReward.Init();
    for (std::uint8_t& f : topLevels) f = 0;
    operateWindow.Initialize();
    operateWindow.SetNotify(this, ModuleWindowNotified);
    questList.Initialize();
    questList.SetNotify(this, ModuleWindowNotified);
}

void CUIShopModuleQuest::Term() {
    operateWindow.Terminate();
    questList.Terminate();
    // Taking the callbacks back leaves neither window with a pointer to this module.
    operateWindow.SetNotify(nullptr, nullptr);
    questList.SetNotify(nullptr, nullptr);
    owner = nullptr;
}

// A missing message window counts as shown, and likewise as confirmed below, so the states that
// wait for it move on instead of hanging.
bool CUIShopModuleQuest::Shown() const {
    const CTalkWindow* w = MessageWindow();
    return w == nullptr || w->textBox.pageDone != 0;
}

bool CUIShopModuleQuest::Confirmed() const {
    const CTalkWindow* w = MessageWindow();
    return w == nullptr || w->textBox.advanced != 0;
}

// Used to hold the player's confirmation back while a jingle or the clear stamp is running.
void CUIShopModuleQuest::AllowConfirm(bool allow) {
    if (CTalkWindow* w = MessageWindow()) w->textBox.inputEnabled = allow ? 1 : 0;
}

// --- messages -----------------------------------------------------------------------

void CUIShopModuleQuest::ShowRow(std::uint32_t row, bool marker, bool system, std::int32_t questArgument) {
    // The row is noted even when there is no window to show it in.
    shownRow = row;
    CTalkWindow* w = MessageWindow();
    if (w == nullptr) return;
    char text[kMessageBytes];
    const char* format = GetGameText(row);
    if (questArgument < 0) {
        FormatGameText(text, sizeof text, "%s", {FormatArg::Text(format)});
    } else if (!IsLatinScriptLanguage()) {
        // Here the row is itself the format and takes the quest's label: quest 12 reads row 1575 +
        // 12 = 1587.
        FormatGameText(text, sizeof text, format, {FormatArg::Text(GetGameText(kQuestLabelBase + static_cast<std::uint32_t>(questArgument)))});
    } else {
        // In these languages the row carries tags: it is copied unformatted, then expanded in
        // place with the quest id in slot 1.
        FormatGameText(text, sizeof text, "%s", {FormatArg::Text(format)});
        TagParams params;
        params.Clear();
        params.ids[kTagQuestKind][kTagSlot] = static_cast<std::int16_t>(questArgument);
        ExpandQuestTags(text, sizeof text, params);
    }
    // A system message has no speaker, no clerk portrait and motion 0; the clerk's own get the
    // motion of their row.
    w->ShowMessage(system ? -1 : speaker, text, marker ? 1 : 0, 1, 0, system ? kQuestSystemPortrait : kQuestClerkPortrait,
                   system ? 0 : TalkMotion(row), 0, 1.0f, 0, kTalkWidth, 0, 0);
    if (const std::uint32_t voice = VoiceOf(row); voice != 0) BattleSoundPlayVoice(voice);
}

void CUIShopModuleQuest::ShowStateMessage() {
    CTalkWindow* w = MessageWindow();
    if (!IsOpen()) {
        // With the counter closed, state 0 says one fixed line and any other state closes a window
        // that is still up.
        if (state == 0) {
            shownRow = 0;
            const char* text = GameTextSet().GetExtraText(3, 78);
            if (w != nullptr)
                w->ShowMessage(speaker, text != nullptr ? text : "", 0, 1, 0, kQuestClerkPortrait, 4, 0, 1.0f, 0, kTalkWidth, 0, 0);
        } else if (w != nullptr && w->state != CTalkWindow::kIdle) {
            w->ClearAndClose();
        }
        return;
    }
    switch (state) {
    case 37:
        ShowRow(4037, true, true, questToAccept);
        // The confirmation stays blocked until state 38 sees the jingle gone.
        AllowConfirm(false);
        return;
    case 15:
        ShowRow(4050, true, true, reportedQuest);
        // Blocked through the jingle and the stamp; state 18 gives the confirmation back.
        AllowConfirm(false);
        return;
    case 55: ShowRow(4027, true, true, chosenQuest); return;
    case 21: ShowRewardMessage(); return;
    case 22: {
        // For the tables listed below nothing new is shown, so the confirmation given in state 19
        // still stands and state 22 goes on to Report without another press.
        const std::int32_t r = reportedTable;
        // The capacity and special tables say their own words after the report.
        if ((r >= 11 && r <= 14) || r == 96 || r == 256 || r == 287 || r == 288) return;
        shownRow = 4053;
        if (w == nullptr) return;
        char text[kMessageBytes];
        if (IsLatinScriptLanguage())
            FormatGameText(text, sizeof text, "%s", {FormatArg::Text(GetGameText(4053))});
        else
            FormatGameText(text, sizeof text, GetGameText(4053), {FormatArg::Text(GetNameText(NameKind::kQuest, reportedQuest, kNameColumn))});
        w->ShowMessage(speaker, text, 1, 1, 0, kQuestClerkPortrait, TalkMotion(4053), 0, 1.0f, 0, kTalkWidth, 0, 0);
        BattleSoundPlayVoice(VoiceOf(4053));
        return;
    }
    default: break;
    }
    // No match changes nothing on the screen.
    for (const StateMessage& m : kMessages)
        if (m.state == state) {
            ShowRow(m.row, m.marker, false, -1);
            return;
        }
}

// Picks the row that announces the reward and the number it prints. The table id decides first: 11
// to 14 are the capacity ladders and 96, 256, 287 and 288 have their own rows; for other tables
// the kind of the last reward decides. A result of 0 means there is no text.
std::uint32_t CUIShopModuleQuest::RewardMessageRow(std::int32_t* argument) const {
    *argument = 0;
    const CGameSaveData* game = GetCurrentGameData();
    // Works out the gain after the reward was given. With between set it is the difference of two
    // neighbouring steps, otherwise the present value less the step below: a value of 8 over a
    // step of 6 gives 2.
    const auto ladder = [argument](std::int32_t value, const std::int32_t* words, std::int32_t steps, std::int32_t hi,
                                   bool between) {
        std::int32_t level = FindUpgradeStep(value, words, steps);
        // Held between 1 and hi so that both words[level - 1] and words[level] exist, also when
        // the step found is 0 or negative.
        level = level < 1 ? 1 : level > hi ? hi : level;
        const std::int32_t below = CapacityWord(words[level - 1]);
        *argument = between ? CapacityWord(words[level]) - below : value - below;
    };
    switch (reportedTable) {
    case 96: return 4124;
    case 256: return 4070;
    case 287: return 4123;
    case 288: return 4069;
    case 11:
        if (game != nullptr) ladder(game->slotCount, kCapacityAWords, 4, 3, false);
        // topLevels was filled before the completion, so the second row is for a ladder that had
        // already been at its top.
        return topLevels[kCapacityA] != 0 ? 4063 : 4062;
    case 12:
        if (game != nullptr) ladder(game->upgradeValue, kCapacityBWords, 6, 5, false);
        return topLevels[kCapacityB] != 0 ? 4057 : 4056;
    case 13:
        if (game != nullptr) ladder(game->materialBag.GetUsableCapacity(), kMaterialWords, 4, 3, true);
        return topLevels[kMaterialBag] != 0 ? 4059 : 4058;
    case 14:
        if (game != nullptr) ladder(game->equipmentBag.GetUsableCapacity(), kEquipmentWords, 4, 3, true);
        return topLevels[kEquipmentBag] != 0 ? 4061 : 4060;
    default: break;
    }
    switch (lastReward.kind) {
    case 0: *argument = lastReward.amount; return 4066;
    case 5: *argument = lastReward.amount; return 4068;
    case 16: return 4064;
    // Other kinds up to 17 share the row with the name; a kind above that has no row.
    default: return lastReward.kind <= 17 ? 4054 : 0;
    }
}

// These are the table ids that RewardMessageRow answers before it looks at the kind, and that
// state 22 passes over in silence. The three lists must stay in step.
bool CUIShopModuleQuest::IsRewardMessageByKind() const {
    return !((reportedTable >= 11 && reportedTable <= 14) || reportedTable == 96 || reportedTable == 256 ||
             reportedTable == 287 || reportedTable == 288);
}

std::uint32_t CUIShopModuleQuest::FormatRewardMessage(char* text, std::uint32_t size) const {
    // The buffer must hold at least one byte, since it is emptied before anything is formatted.
    OVT_ASSERT(text != nullptr && size > 0);
    std::int32_t argument = 0;
    const std::uint32_t row = RewardMessageRow(&argument);
    const bool byKind = IsRewardMessageByKind();
    text[0] = '\0';
    char name[128] = "";
    char owner[128] = "";
    std::int32_t ownerFamily = -1;
    const CRewardItem& r = lastReward;
    if (byKind) {
        switch (r.kind) {
        case 1: FormatItemName(name, sizeof name, r.id); break;
        case 3: FormatWeaponName(name, sizeof name, r.id, GetWeaponMarkKind(r.id)); break;
        case 4: FormatGuardName(name, sizeof name, r.id, GetGuardMarkKind(r.id) < 0); break;
        case 8: FormatAccessoryName(name, sizeof name, r.id); break;
        case 16: {
            FormatCostumeName(name, sizeof name, r.id);
            const CAllCostumeFixData* costumes = CAllCostumeFixData::GetInstance();
            // A costume that cannot be found leaves the owner's name empty and the family id at
            // -1.
            const CCostumeFixData* c = costumes != nullptr ? costumes->GetById(r.id) : nullptr;
            ownerFamily = c != nullptr ? c->familyId : -1;
            FormatGameText(owner, sizeof owner, "%s", {FormatArg::Text(c != nullptr ? GetFamilyName(ownerFamily) : "")});
            break;
        }
        default: break;
        }
    }
    const char* format = row != 0 ? GetGameText(row) : "";
    // These are the rows for which RewardMessageRow sets a number: the eight capacity rows and the
    // amounts of kinds 0 and 5.
    const bool number = row == 4066 || row == 4068 || (row >= 4056 && row <= 4063);
    if (!IsLatinScriptLanguage()) {
        if (number) FormatGameText(text, size, format, {FormatArg::Int(argument)});
        else if (row == 4064) FormatGameText(text, size, format, {FormatArg::Text(owner), FormatArg::Text(name)});
        // A kind without a name still fills the row's name with nothing: printed plain,
        // the row would show its conversion.
        else if (row == 4054) FormatGameText(text, size, format, {FormatArg::Text(name)});
        else FormatGameText(text, size, "%s", {FormatArg::Text(format)});
    } else {
        FormatGameText(text, size, "%s", {FormatArg::Text(format)});
        TagParams params;
        params.Clear();
        // Set for every row; the number is 0 where RewardMessageRow gave none.
        params.counts[kTagSlot] = argument;
        if (row == 4054) {
            // The last branch is meant for kind 8, and the test below keeps any kind without an
            // item reference from passing as an accessory.
            const ItemRef ref{r.kind == 1 ? kItemRefItem : r.kind == 3 ? kItemRefWeapon : r.kind == 4 ? kItemRefGuard : kItemRefAccessory,
                              r.id};
            if (r.kind == 1 || r.kind == 3 || r.kind == 4 || r.kind == 8) SetTagParamItem(params, &ref, kTagSlot);
        } else if (row == 4064) {
            const ItemRef ref{kItemRefCostume, r.id};
            SetTagParamItem(params, &ref, kTagSlot);
            // The wearer goes as a family name, in the slot the camp's costume notice
            // fills too: both read this row.
            params.ids[kTagNameKind][kTagWearerSlot] = static_cast<std::int16_t>(ownerFamily);
            params.nameSources[kTagWearerSlot] = kTagFamilyNameSource;
        }
        ExpandQuestTags(text, size, params);
    }
    return row;
}

void CUIShopModuleQuest::ShowRewardMessage() {
    char text[kMessageBytes];
    // Formatted before lastReward is cleared at the end, since the text is built from it.
    shownRow = FormatRewardMessage(text, sizeof text);
    if (CTalkWindow* w = MessageWindow())
        w->ShowMessage(-1, text, 1, 1, 0, kQuestSystemPortrait, 0, 0, 1.0f, 0, kTalkWidth, 0, 0);
    // This is a reference to lastReward, so the kind must be tested for the sound before Init
    // wipes it. Kinds 0 and 16 make no sound here.
    const CRewardItem& r = lastReward;
    if (IsRewardMessageByKind() && r.kind <= 17) {
        if (r.kind >= 1 && r.kind != 16) PlaySystemSE2();
        lastReward.Init();
    }
}

// --- windows ------------------------------------------------------------------------

void CUIShopModuleQuest::OpenList(bool focus) {
    // A list already on the screen is left as it is, with its mode and rows. State 55 relies on
    // this when it goes back to 51 with the list still open.
    if (!questList.IsRegistered()) {
        // The mode also settles what a chosen row's value means: a quest id in the offered list, a
        // progress slot in the other two.
        const std::uint32_t mode = state == 33 ? CMenuShopQuestAccept::kOffered
                                   : state == 11 ? CMenuShopQuestAccept::kReportable
                                                 : CMenuShopQuestAccept::kAccepted;
        questList.SetMode(mode, mode == CMenuShopQuestAccept::kAccepted);
        questList.Open(true, false);
        // Opened without focus the list is visible but idle until FocusList wakes it, which state
        // 51 does once its message is shown.
        questList.list.inactive = !focus;
        if (focus) questList.SetInputFocus(true);
    }
}

void CUIShopModuleQuest::FocusList() {
    questList.list.inactive = false;
    // Must be cleared: in states 51 and 57 a set inputDone means the player left the list, and an
    // old one would send the talk back to state 8.
    questList.inputDone = false;
    questList.SetInputFocus(true);
}

void CUIShopModuleQuest::CloseList() {
    // Registration and input focus are tested apart, since the list can be open without having the
    // focus.
    if (questList.IsRegistered()) questList.Open(false, false);
    if (questList.HasInputFocus()) questList.SetInputFocus(false);
}

void CUIShopModuleQuest::OpenOperate(std::int32_t kind) {
    operateWindow.Setup(kind, kOperateAnchor[0], kOperateAnchor[1]);
    // The last answer is wiped before the window opens, so a notification cannot be read as the
    // earlier choice.
    operateWindow.resultReady = false;
    operateWindow.result = -1;
    if (!operateWindow.IsRegistered()) operateWindow.Open(true, false);
    operateWindow.SetInputFocus(true);
}

void CUIShopModuleQuest::CloseOperate() {
    if (operateWindow.IsRegistered()) operateWindow.Open(false, false);
    if (operateWindow.HasInputFocus()) operateWindow.SetInputFocus(false);
}

void CUIShopModuleQuest::OpenYesNo() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->yesNo == nullptr) return;
    CUITalkYesNoWnd& yesNo = *shared->yesNo;
    // An open question keeps its cursor and its callback.
    if (yesNo.CUIWindow::IsRegistered()) return;
    // The window's answer (0 yes, 1 no, -1 cancelled) comes back through its notify.
    yesNo.SetNotify(this, [](void* context) {
        CUIShopModuleQuest* module = static_cast<CUIShopModuleQuest*>(context);
        ShopShared* s = module->Shared();
        // Only result 0 counts as yes; the no row and a cancel both arrive as false.
        if (s != nullptr && s->yesNo != nullptr) module->OnYesNoDecided(s->yesNo->result == 0);
    });
    yesNo.resultReady = false;
    yesNo.result = -1;
    yesNo.CUIOperateWnd::Open(true, false);
    yesNo.SelectValue(0);
    yesNo.CUIWindow::SetInputFocus(true);
}

void CUIShopModuleQuest::CloseYesNo() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->yesNo == nullptr) return;
    CUITalkYesNoWnd& yesNo = *shared->yesNo;
    // The window is shared through the shop, so the callback is removed only if it is still this
    // module's own.
    if (yesNo.notifyContext == this) yesNo.SetNotify(nullptr, nullptr);
    if (yesNo.CUIWindow::IsRegistered()) yesNo.CUIOperateWnd::Open(false, false);
    if (yesNo.CUIWindow::HasInputFocus()) yesNo.CUIWindow::SetInputFocus(false);
}

void CUIShopModuleQuest::PlayClerkMotion() {
    // The motion is optional: without an installed function, or with a speaker outside 0 to 99,
    // nothing is played.
    if (clerkMotion != nullptr && speaker >= 0 && speaker < 100) clerkMotion(speaker, kClerkMotion);
}

void CUIShopModuleQuest::OnEnterState() {
    // The operate window belongs to states 7 and 60 alone, each with its own kind; entering any
    // other state closes it.
    if (state == 7) OpenOperate(6);
    else if (state == 60) OpenOperate(9);
    else CloseOperate();

    switch (state) {
    case 11:
    case 33: OpenList(true); break;
    case 51: OpenList(false); break;
    case 57: FocusList(); break;
    // These states leave the list as they find it. The report needs it on screen, because state 17
    // starts the clear stamp on it, and an abandoned quest may lead back to it. States not named
    // in this switch close it.
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 53:
    case 54:
    case 55:
    case 56:
    case 58: break;
    default: CloseList(); break;
    }

    // The three states that ask a question. The answer leads to another state, and entering that
    // one closes the window.
    if (state == 13 || state == 36 || state == 54) OpenYesNo();
    else CloseYesNo();

    if (state == 0) RemoveKeeperShopNotice();
    // The celebration plays the motion instead after the last quest.
    if (state == 20 && !AllCompletedWith(reportedQuest)) PlayClerkMotion();
}

// --- steps --------------------------------------------------------------------------

void CUIShopModuleQuest::Step() {
    if (!IsOpen()) {
        CUIShopModuleBase::Step();
        return;
    }
    CTalkWindow* window = MessageWindow();
    switch (state) {
    // A player with every quest done goes to 66 without the introduction being asked for;
    // otherwise the first visit starts at 4 and later ones at 0.
    case kEntryState: nextState = AreAllQuestsCompleted() ? 66 : TakeIntroduction(kIntroductionBit) ? 4 : 0; break;
    case 0:
    case 8:
        // The menu opens as soon as the greeting is fully shown, without a press.
        if (Shown()) nextState = 7;
        break;
    case 1:
    case 3: CUIShopModuleBase::Step(); break;
    case 67:
        if (!Confirmed()) break;
        if (window != nullptr) window->ClearAndClose();
        nextState = 3;
        break;
    case 4:
    case 5:
    case 64:
    case 66:
        // Steps through the chains 4, 5, 6 and 64, 65 and 66, 67, which is why these numbers must
        // stay next to each other.
        if (Confirmed()) nextState = state + 1;
        break;
    case 6:
        if (Confirmed()) nextState = 0;
        break;
    case 65:
        if (Confirmed()) nextState = 59;
        break;
    case 59:
        if (Shown()) nextState = 60;
        break;
    case 32:
    case 48:
    case 49:
        // All three lead back to the list of offered quests.
        if (Shown()) nextState = 33;
        break;
    case 34:
    case 35:
        if (Shown()) nextState = 36;
        break;
    case 37:
        if (Shown()) {
            RequestBGM(kAcceptMusic, kMusicFade, false, false, true, nullptr);
            nextState = 38;
        }
        break;
    case 38:
        // Waits while the jingle is still the target music. After that the player may confirm, and
        // with no further quest on offer the talk returns to the menu instead of the list.
        if (GetTargetBGMId() == kAcceptMusic) break;
        AllowConfirm(true);
        if (Confirmed()) nextState = IsAnotherQuestAvailable() ? 49 : 47;
        break;
    case 39:
    case 46:
    case 24:
    case 25:
    case 52:
    case 58:
        // Notices and refusals: once confirmed they lead back to the menu through state 8.
        if (Confirmed()) nextState = 8;
        break;
    case 47:
        if (Shown()) nextState = 7;
        break;
    case 10:
    case 23:
    case 26:
        if (Shown()) nextState = 11;
        break;
    case 12:
        if (Shown()) nextState = 13;
        break;
    case 15:
        if (!Shown()) break;
        // With no sound manager state 16 is skipped, as there is no jingle whose start could be
        // awaited.
        if (GetBattleSoundManager() == nullptr) {
            nextState = 17;
        } else {
            RequestBGM(kReportMusic, kMusicFade, false, false, true, nullptr);
            nextState = 16;
        }
        break;
    case 16:
        // Waits for the request to take hold, or for silence. Without this step the test in 17
        // could find the old music still set and take the jingle as over.
        if (GetTargetBGMId() == kReportMusic || !IsBGMPlaying()) nextState = 17;
        break;
    case 17:
        if (GetTargetBGMId() == kReportMusic) break;
        questList.StartClearStamp();
        nextState = 18;
        break;
    case 18:
        // The stamp must run out before the player can confirm and move on.
        if (questList.clearStampTimer > 0) break;
        AllowConfirm(true);
        nextState = 19;
        break;
    case 19:
        if (Confirmed()) nextState = 20;
        break;
    case 20:
        // Entered on state 19's confirmation, which still stands.
        AfterReport();
        break;
    case 21:
        // Another finished quest comes first and leads back to the report list; only when none is
        // left and all quests are done does the celebration start.
        if (Confirmed()) nextState = IsActiveQuestComplete() ? 26 : AreAllQuestsCompleted() ? 27 : 8;
        break;
    case 22:
        if (Confirmed()) Report();
        break;
    case 27:
        if (Shown()) {
            RequestBGM(kCelebrationMusic, kMusicFade, false, false, true, nullptr);
            PlayClerkMotion();
            nextState = 28;
        }
        break;
    case 28:
        // The same two-part wait as for the report: the music must first take hold here and then
        // end in state 29.
        if (GetTargetBGMId() == kCelebrationMusic || !IsBGMPlaying()) nextState = 29;
        break;
    case 29:
        if (GetTargetBGMId() != kCelebrationMusic) nextState = 30;
        break;
    case 30:
        if (Confirmed()) nextState = 1;
        break;
    case 51:
        // The focus test makes this happen once; repeated every step it would wipe inputDone
        // before the player's exit could be read.
        if (Shown() && !questList.HasInputFocus()) FocusList();
        break;
    case 53:
        if (Shown()) nextState = 54;
        break;
    case 55:
        if (!Confirmed()) break;
        AbandonQuest(static_cast<std::uint32_t>(chosenSlot));
        chosenSlot = -1;
        // The rows refer to progress slots, so they are built again once a slot has been given up.
        // If slots remain the same list is used further, otherwise the menu comes back.
        questList.RebuildQuests();
        if (CountQuestProgressSlots() > 0) {
            FocusList();
            nextState = 51;
        } else {
            nextState = 8;
        }
        break;
    case 56:
        if (Shown()) nextState = 57;
        break;
    default: break;
    }
}

// State 20: a quest without a reward table is completed here; one with a table goes on
// to the clerk's words first.
void CUIShopModuleQuest::AfterReport() {
    const CQuestFixData* quest = GetUsableQuest(reportedQuest);
    if (quest == nullptr) {
        nextState = 26;
        return;
    }
    if (quest->rewardTableId >= 0 && quest->rewardTableId < kNoRewardTable) {
        nextState = 22;
        return;
    }
    // The completion comes before the play record and the trophy, so a refusal leaves both
    // untouched. No reward was rolled for such a quest, so the count is 0.
    if (!CompleteQuest(reportSlot, rolled, rolledCount)) {
        LogPrintf(GetLog(), "Quest Counter : quest %d refused its completion, nothing changed\n", reportedQuest);
        nextState = 24;
        return;
    }
    if (CPlayRecord* record = GetPlayRecordBlock()) record->SetQuestCompleted(static_cast<std::uint32_t>(reportedQuest));
    // A quest on the exclusion list is recorded as completed but does not ask for the trophy.
    if (!IsQuestExcluded(reportedQuest)) CTrophyManager::RequestUnlock(kQuestAchievement);
    lastReward.Init();
    reportSlot = -1;
    questList.RebuildQuests();
    // The play record was written above, so this quest already counts as completed in the second
    // question.
    nextState = IsActiveQuestComplete() ? 26 : AreAllQuestsCompleted() ? 27 : 8;
}

// State 22 confirmed: the capacities read before the rewards change them, then the
// quest completed with the list rolled when the player said yes.
void CUIShopModuleQuest::Report() {
    ComputeTopLevels(topLevels);
    if (!CompleteQuest(reportSlot, rolled, rolledCount)) {
        LogPrintf(GetLog(), "Quest Counter : quest %d refused its completion, nothing changed\n", reportedQuest);
        nextState = 24;
        return;
    }
    // One reward is announced, the last of the list: with three rolled it is the entry at index 2.
    if (rolledCount > 0) lastReward = rolled[rolledCount - 1];
    else lastReward.Init();
    if (CPlayRecord* record = GetPlayRecordBlock()) record->SetQuestCompleted(static_cast<std::uint32_t>(reportedQuest));
    if (!IsQuestExcluded(reportedQuest)) CTrophyManager::RequestUnlock(kQuestAchievement);
    reportSlot = -1;
    // Entering 21 closes the list, and it is set up afresh when a later state opens it.
    nextState = 21;
}

// Rolls the rewards once and tells whether they can all be received. The result stays in rolled,
// so what was tested here is what CompleteQuest gives out later. Everything is reset first, so a
// failure leaves no rewards from an earlier report.
bool CUIShopModuleQuest::RollAndTestRewards() {
    rolledCount = 0;
    reportedTable = -1;
    for (CRewardItem& r : rolled) r.Init();
    const CQuestProgress* slot = GetQuestProgressSlot(reportSlot);
    const CQuestFixData* quest = slot != nullptr && slot->IsValid() ? GetUsableQuest(slot->questId) : nullptr;
    const CGameSaveData* game = GetCurrentGameData();
    if (quest == nullptr || game == nullptr) return false;
    // Kept even when it names no table, since the choice of messages goes by this id.
    reportedTable = quest->rewardTableId;
    // A quest that also sends a letter needs a free place in the mailbox, whether or not it has a
    // reward table.
    if (quest->rewardMailId >= 0 && quest->rewardMailId < kQuestMailIds && game->mailBox.IsFull()) return false;
    if (quest->rewardTableId < 0 || quest->rewardTableId >= kNoRewardTable) return true;
    rolledCount = RollRewardTable(quest->rewardTableId, rolled, nullptr);
    // Capped before the count is used as a bound or as the index of the last reward.
    if (rolledCount > kMaxRewardResults) rolledCount = kMaxRewardResults;
    return CanReceiveRewardList(rolled, rolledCount);
}

// --- answers ------------------------------------------------------------------------

void CUIShopModuleQuest::OnWindowNotify() {
    // A notification that comes while the module is not active is dropped.
    if (!IsActive()) return;
    if (state == 7 || state == 60) {
        // A window closed without an answer gives -1, which ends the visit through state 1 from
        // the main menu and goes back to 8 from the second one.
        const std::int32_t value = operateWindow.resultReady ? operateWindow.result : -1;
        operateWindow.resultReady = false;
        if (state == 60) {
            nextState = value == 1 ? 64 : 8;
            return;
        }
        switch (value) {
        // Each choice is tested before its list opens, so an empty list becomes a message instead:
        // 46, 25 or 52.
        case 0: nextState = IsAnotherQuestAvailable() ? 32 : 46; break;
        case 1: nextState = IsActiveQuestComplete() ? 10 : 25; break;
        case 2: nextState = CountQuestProgressSlots() >= 1 ? 51 : 52; break;
        case 3: nextState = 59; break;
        default: nextState = 1; break;
        }
        return;
    }
    OnListNotify();
}

void CUIShopModuleQuest::OnListNotify() {
    const MenuValueRecord* decided = questList.GetDecidedData();
    if (state == 33) {
        if (!questList.inputDone) return;
        questToAccept = decided != nullptr ? decided->value : -1;
        const CQuestFixData* quest = GetUsableQuest(questToAccept);
        if (quest == nullptr) {
            questToAccept = -1;
            nextState = 8;
            return;
        }
        const std::int32_t leader = GetPartyLeaderFamilyId();
        // A leader id outside 0 to 99 counts as level 0, which makes the warning more likely, not
        // less.
        const std::int32_t level = leader >= 0 && leader < 100 ? GetCharacterLevel(leader) : 0;
        std::int16_t recommended = 1;
        quest->GetRecommendedLevel(&recommended);
        // The warning starts at six levels above the leader: at level 10 a recommended 15 goes to
        // 34 and 16 goes to 35.
        nextState = recommended > level + 5 ? 35 : 34;
        return;
    }
    if (state == 11) {
        if (!questList.inputDone) return;
        // The value is a progress slot here, not a quest id; nothing chosen leads back to the
        // menu.
        reportSlot = decided != nullptr && decided->value >= 0 ? decided->value : -1;
        nextState = reportSlot >= 0 ? 12 : 8;
        return;
    }
    if (state != 51 && state != 57) return;
    // In the list of accepted quests inputDone means leaving. A chosen row arrives without it, and
    // the list stays open behind the question.
    if (questList.inputDone) {
        nextState = 8;
        return;
    }
    if (decided == nullptr || decided->value < 0) return;
    chosenSlot = decided->value;
    const CQuestProgress* slot = GetQuestProgressSlot(chosenSlot);
    chosenQuest = slot != nullptr && slot->IsValid() ? slot->questId : -1;
    // An empty slot or an id outside 0 to 149 goes straight to 53, since there is no quest whose
    // completion could be looked up.
    if (chosenQuest < 0 || chosenQuest > 149) {
        nextState = 53;
        return;
    }
    // A quest that is ready to be reported gets the notice of state 58 instead of the question
    // about giving it up.
    nextState = !QuestCompleted(chosenQuest) && SlotComplete(chosenSlot) ? 58 : 53;
}

// Turns the answer into the next state. An answer that arrives in any state but 13, 36 or 54 is
// ignored.
void CUIShopModuleQuest::OnYesNoDecided(bool yes) {
    switch (state) {
    case 36:
        if (!yes) nextState = 48;
        else if (AreSlotsFull()) nextState = 39;
        // A refused acceptance says so instead of the fanfare.
        else nextState = AcceptQuest(questToAccept) ? 37 : 39;
        return;
    case 13:
        if (!yes) {
            reportedQuest = -1;
            nextState = 23;
            return;
        }
        // The roll happens at this yes and not again later, so the fit is judged on the rewards
        // that will be handed over.
        if (!RollAndTestRewards()) {
            nextState = 24;
            return;
        }
        // The slot can be read without a test because RollAndTestRewards returns true only after
        // finding it valid.
        reportedQuest = GetQuestProgressSlot(reportSlot)->questId;
        nextState = 15;
        return;
    case 54:
        if (!yes) {
            nextState = 56;
            return;
        }
        // The completion is tested again at the yes, just before the quest is given up in state
        // 55.
        nextState = chosenQuest >= 0 && chosenQuest <= 149 && !QuestCompleted(chosenQuest) && SlotComplete(chosenSlot) ? 58 : 55;
        return;
    default: return;
    }
}
