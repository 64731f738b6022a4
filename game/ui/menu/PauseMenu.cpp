/*
 * Builds the pause screen's command list for a camp or a battle and draws the notes beside it. One
 * mode value picks the entries, the cancel buttons and the panels. Items carry entry codes instead
 * of row numbers, so labels, colours, selectability and the remembered cursor do not depend on the
 * order of the list. While the action prompt is shown, the cursor starts on the action entry and
 * the other entries cannot be selected.
 */
#include "game/ui/menu/PauseMenu.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/menu/PauseNotePanels.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/SkillEditWnd.h"
#include "game/ui/window/TextSteps.h"

#include <atomic>

namespace {

std::atomic<PauseActionPromptQuery> g_promptQuery{nullptr};

// Both lists run top to bottom as shown. The longer one fills kMaxEntries exactly, so a further
// entry needs that constant raised, since callers size their arrays by it.
constexpr std::int32_t kCampEntries[] = {CMenuBtlPause::kSystem,  CMenuBtlPause::kBag,     CMenuBtlPause::kEquipment,
                                         CMenuBtlPause::kStatus,  CMenuBtlPause::kActions, CMenuBtlPause::kCollection,
                                         CMenuBtlPause::kQuit};
constexpr std::int32_t kBattleEntries[] = {CMenuBtlPause::kSystem,     CMenuBtlPause::kSpoils,     CMenuBtlPause::kStatus,
                                           CMenuBtlPause::kActions,    CMenuBtlPause::kCollection, CMenuBtlPause::kBattleInfo,
                                           CMenuBtlPause::kRetreat,    CMenuBtlPause::kQuit};
// Labels by entry code; 9 is in neither list.
constexpr std::uint32_t kEntryLabels[11] = {2965, 3044, 3000, 2998, 3039, 2988, 2974, 2950, 2966, 0, 3213};

constexpr float kRowPitch = 48.0f;

// A bag holds more occupied entries than its usable count (the materials and the
// stored equipment, the first and third bags of the game data).
bool OverLimit(const CBagSaveData& bag) { return bag.CountItems() > bag.GetUsableCapacity(); }

} // namespace

void SPauseGoldPanel::Draw() {
    // The limit is applied before the cast: an unsigned amount above 2147483647 would otherwise
    // turn negative.
    SetupGoldBox(box, position, static_cast<std::int32_t>(gold > 999999u ? 999999u : gold));
    QueueBlock(box);
}

void SetPauseActionPromptQuery(PauseActionPromptQuery query) { g_promptQuery.store(query); }

bool IsPauseActionPromptShown() {
    // Loaded once into a local, so that the pointer tested is the one called even if the query is
    // replaced in between.
    const PauseActionPromptQuery query = g_promptQuery.load();
    return query != nullptr && query();
}

const char* CMenuBtlPause::GetEntryText(std::int32_t code) {
    // The table has slots 0..10, and the 0 in slot 9 marks a code without a label.
    if (code < 0 || code > 10 || kEntryLabels[code] == 0) return "";
    return GetGameText(kEntryLabels[code]);
}

std::uint32_t CMenuBtlPause::ListEntries(std::uint8_t mode, std::int32_t out[kMaxEntries]) {
    const std::int32_t* entries = mode != 0 ? kCampEntries : kBattleEntries;
    const std::uint32_t n = mode != 0 ? sizeof kCampEntries / sizeof *kCampEntries
                                      : sizeof kBattleEntries / sizeof *kBattleEntries;
    for (std::uint32_t i = 0; i < n; ++i) out[i] = entries[i];
    return n;
}

void CMenuBtlPause::Setup() {
    CMenuWindow::Setup();
    // The camp accepts the battle's mask 0x8 and the bit 0x100000 besides.
    extraCancelMask = sceneMode != 0 ? 0x100008u : 0x8u;
    std::int32_t codes[kMaxEntries];
    const float rows = static_cast<float>(ListEntries(sceneMode, codes));
    list.frameX = 120.0f;
    list.frameY = 72.0f;
    list.frameWidth = 288.0f;
    // Seven rows give a height of 370 and a list bottom of 426, eight rows 418 and 474. The frame
    // ends 16 below the list in both cases.
    list.frameHeight = rows * kRowPitch + 34.0f;
    list.rectLeft = 128;
    list.rectTop = 90;
    list.rectRight = 416;
    list.rectBottom = 90 + static_cast<std::int32_t>(rows * kRowPitch);
    list.layoutPending = true;
    SetLinePitch(kRowPitch);
    SetLineHeight(kRowPitch);
    SetLineTextOffset(24.0f, 8.0f);
}

void CMenuBtlPause::BuildItems() {
    std::int32_t codes[kMaxEntries];
    const std::uint32_t n = ListEntries(sceneMode, codes);
    for (std::uint32_t i = 0; i < n; ++i) list.AddValueItem(codes[i]);
}

void CMenuBtlPause::BindLines() {
    // The prompt goes before the remembered entry, because IsItemSelectable then refuses
    // everything but kActions.
    if (IsPauseActionPromptShown()) {
        list.SelectValue(kActions);
        return;
    }
    const CUIPlayLog* log = CUIPlayLog::Get();
    // A negative stored value means that no entry has been remembered.
    if (log != nullptr && log->menuCursor[kPlayLogField] >= 0) list.SelectValue(log->menuCursor[kPlayLogField]);
}

void CMenuBtlPause::UpdateMain() {
    CMenuWindow::UpdateMain();
    CUIPlayLog* log = CUIPlayLog::Get();
    // Stored on each update as an entry code, which BindLines looks up again. An empty list has no
    // cursor value worth keeping, so the old one stays.
    if (log != nullptr && list.count > 0) log->menuCursor[kPlayLogField] = GetCursorValue();
}

const char* CMenuBtlPause::GetItemText(const MenuValueRecord* record) {
    return record != nullptr ? GetEntryText(record->value) : "";
}

std::int32_t CMenuBtlPause::GetItemColor(const MenuValueRecord* record) {
    if (record == nullptr) return kPlainColour;
    if (record->value == kSystem && sceneMode != 0 && AnyPartyMemberCanLearnSkill()) return kLearnableColour;
    if (record->value == kBag) {
        // Either bag over its limit is enough to colour the entry; without a save it stays plain.
        const CGameSaveData* save = GetCurrentGameData();
        if (save != nullptr && (OverLimit(save->materialBag) || OverLimit(save->equipmentBag))) return kOverLimitColour;
    }
    return kPlainColour;
}

bool CMenuBtlPause::IsItemSelectable(const MenuValueRecord* record) {
    if (record == nullptr) return true;
    // Tested before the retreat rule, so during the prompt even an allowed retreat is refused.
    if (IsPauseActionPromptShown()) return record->value == kActions;
    if (record->value == kRetreat) {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        // Only a set flag blocks the retreat; without a battle environment it stays selectable.
        if (env != nullptr && (env->GetFlagByte() & kNoRetreatBit) != 0) return false;
    }
    return true;
}

void CMenuBtlPause::DrawMain() {
    list.Draw();
    if (sceneMode != 0) {
        // An unset step is 0xFFFFFFFF, which as an unsigned number fails this test like any step
        // past 99.
        if (progressNote != nullptr && progressNote->GetStep() <= 99) progressNote->Draw();
        if (goldPanel != nullptr) goldPanel->Draw();
    } else if (battleNote != nullptr) {
        battleNote->Draw();
    }
}
