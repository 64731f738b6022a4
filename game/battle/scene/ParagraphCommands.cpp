/*
 * Runs the paragraphs' event commands one at a time. ExecuteEventCommand looks up a command's
 * size, hands its words to RunOpcode and returns the address of the next command. RunOpcode
 * switches on the first word, checks the operands, and acts on the presenter, the paragraph state,
 * the battle environment or the units; opcodes without a case go to the order, unit and party
 * runners in turn. Banners and camera paths share a pattern: each joins a queue in the paragraph
 * state, and only one that finds the queue empty starts here. EndBattlePlay raises battle flag 8,
 * which then shuts out further banner commands and a second ending.
 */
#include "game/battle/scene/ParagraphCommands.h"

#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActionScriptRequests.h"
#include "game/action/effect/ActionEffects.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleDropRecord.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/GimmickPack.h"
#include "game/battle/scene/ParagraphConditions.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/ParagraphOrders.h"
#include "game/battle/scene/ParagraphPresenter.h"
#include "game/battle/scene/ParagraphPartyCommands.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/battle/scene/ParagraphUnitCommands.h"
#include "game/battle/BattleServices.h"
#include "game/data/GameSaveData.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/main/TrophyManager.h"
#include "game/render/CameraManager.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageAccessors.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cstring>

namespace {

// The size includes the terminating zero, so at most 127 bytes of a message reach the panel.
constexpr std::size_t kMessageBytes = 128;
constexpr float kCellSize = 500.0f;

// The lower bound is written as a subtraction because 2147483648 does not fit an int literal that
// could then be negated.
std::int32_t ClampI32(std::int64_t v) {
    if (v > 2147483647) return 2147483647;
    if (v < -2147483647 - 1) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

// Null is accepted, so a looked-up unit can be tested straight away without a check of its own.
bool IsAliveUnit(const CArmy* army) { return army != nullptr && army->IsActive() && army->IsOnSide(); }
// Stricter than IsAliveUnit: any one flag of the block mask rules the unit out.
bool IsFreeUnit(const CArmy* army) { return IsAliveUnit(army) && (army->GetFlags() & CArmy::kAliveBlockMask) == 0; }

// The party members whose level change is pending (bit 39) take it; bit 40 tells the
// rest of the battle that it was applied.
void ApplyPartyLevelChanges() {
    constexpr std::uint64_t kPendingLevel = 1ull << 39, kLevelApplied = 1ull << 40;
    CBattle* world = CBattle::GetInstance();
    // The world is tested in the loop condition, so without a battle no member is visited.
    for (std::uint32_t party = 0; world != nullptr && party < 4; ++party) {
        CArmy* unit = world->GetPartyArmy(party);
        // A member that is not alive is passed over with its pending bit still set, so a later
        // call can still apply the change.
        if (!IsAliveUnit(unit) || (unit->GetFlags() & kPendingLevel) == 0) continue;
        unit->ApplyLevelChange();
        // Clearing the bit after the change keeps a second call from applying the same change
        // again.
        unit->ClearFlags(kPendingLevel);
        unit->SetFlags(kLevelApplied);
    }
}
// Positions given in hundreds, in 64 bits so no operand wraps.
float Hundreds(std::int32_t v) { return static_cast<float>(static_cast<std::int64_t>(v) * 100); }
// The added 250 is half a cell: cell 0 gives 250, cell 3 gives 1750, and cell 127, the last one
// the commands accept, gives 63750.
float CellCentre(std::int32_t cell) { return static_cast<float>(cell) * kCellSize + 250.0f; }

// The battle message of id with a subject's name: Latin-script texts carry their name
// tags, which the panel's tag pass resolves; the other languages format the name in.
void ShowSubjectMessage(CParagraphManager& manager, std::int32_t messageId, const char* name) {
    const char* text = GetBattleMessageText(messageId);
    char buffer[kMessageBytes];
    // A null name takes the plain copy in every language, which is how opcode 0 shows a message
    // without a subject.
    if (IsLatinScriptLanguage() || name == nullptr) {
        std::strncpy(buffer, text, kMessageBytes - 1);
        // strncpy writes no terminator when the text fills the whole count, so the last byte is
        // set by hand.
        buffer[kMessageBytes - 1] = '\0';
    } else {
        FormatSubjectMessage(buffer, kMessageBytes, text, name);
    }
    manager.GetPresenter().ShowMessage(messageId, buffer);
}

// The counter opcodes 220, 230 and 240 all store through here, so the counter's own limits hold
// whatever the operand was.
void SetCounter(SParagraphBoundedValue& counter, std::uint32_t value) { counter.value = counter.Clamp(value); }

// Null stands for no battle, no record or an invalid record alike, so callers need a single test.
// The index is passed on as given; callers limit it to 0 to 31 first.
const S_EVENT_GIMMICK_RECORD* ValidEventGimmickRecord(std::uint32_t i) {
    CBattle* world = CBattle::GetInstance();
    const S_EVENT_GIMMICK_RECORD* record = world != nullptr ? world->GetEventGimmickRecord(i) : nullptr;
    return record != nullptr && record->IsValid() ? record : nullptr;
}

// The treasure gimmick opens on the part with the rolled contents of the reward table
// (none for a table past 499) and plays its effect where the battle keeps it.
void OpenTreasure(std::uint32_t gimmick, std::int32_t part, std::int32_t table) {
    const S_EVENT_GIMMICK_RECORD* record = ValidEventGimmickRecord(gimmick);
    // The gimmick and part are checked before the roll, so a rejected command draws no reward and
    // changes nothing.
    if (record == nullptr || part < 0 || part > 2) return;
    CRewardItem items[kMaxRewardResults];
    // Every item is initialised first because the first one is packed below even when the roll was
    // skipped.
    for (CRewardItem& item : items) item.Init();
    if (table >= 0 && table < 500) (void)RollBattleRewardTable(table, items, nullptr);
    // The gimmick keeps the first item as its drop record (an empty one for none).
    std::uint8_t contents[CGimmickBasic::kDropRecordBytes];
    PackDropRecord(items[0], contents);
    SetGimmickPartState(gimmick, part, contents);
    // The part is already open at this point; without an effects service only the effect is left
    // out.
    if (IActionEffects* effects = GetActionEffects()) {
        Effect::SActionEffectParam request;
        request.placement.m[3][0] = record->position.x;
        request.placement.m[3][1] = record->position.y;
        request.placement.m[3][2] = record->position.z;
        (void)effects->Play(275, request, -1);
    }
}

// A banner joins the queue; the first one shows at once. For the second protagonist
// three banners name the first's counterparts, written back into the command so a
// later run reads the rewritten id.
void QueueBanner(CParagraphManager& manager, std::int32_t* w) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || env->IsBattleFlagSet(8)) return;
    const CGameSaveData* game = GetCurrentGameData();
    if (game != nullptr && game->protagonistChoice != 0) {
        // The mappings are 4 to 1, 5 to 2 and 10 to 0. No result is itself a mapped id, so running
        // the rewritten command again leaves it alone.
        if (w[1] == 4) w[1] = 1;
        else if (w[1] == 5) w[1] = 2;
        else if (w[1] == 10) w[1] = 0;
    }
    if (w[1] < 0) return;
    CParagraphState& state = manager.GetState();
    // Taken before the banner is queued, since queueing it changes the count.
    const bool first = state.bannerCount == 0;
    if (!state.QueueBanner(SParagraphBanner{w[1], w[2], w[3] & 0xFF})) return;
    if (!first) return;
    manager.GetPresenter().ShowBanner(w[1], w[3] & 0xFF);
    // The operand is multiplied by 60, so 3 gives a timer of 180. The product is formed in 64 bits
    // and clamped: a negative operand gives 0, and 40000000 gives 2147483647 instead of wrapping.
    state.bannerTimer = static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(w[2]) * 60, 0, 2147483647));
}

// w points at the command in place, with the opcode in w[0] and the operands after it. It is not
// const because the banner command writes its id back. An operand outside its range generally
// makes the command do nothing rather than fail.
void RunOpcode(CParagraphManager& manager, std::int32_t* w) {
    CParagraphState& state = manager.GetState();
    IParagraphPresenter& presenter = manager.GetPresenter();
    CBattleEnv* env = CBattleEnv::GetInstance();
    // Reading an operand as unsigned lets one comparison check both ends: -1 becomes 4294967295
    // and fails a test such as u(1) <= 199. Once that test has passed, the signed w[1] can be used
    // as an index.
    const auto u = [w](std::uint32_t i) { return static_cast<std::uint32_t>(w[i]); };
    switch (w[0]) {
    case 0:
        if (u(1) <= 199) ShowSubjectMessage(manager, w[1], nullptr);
        break;
    case 10:
        if (u(1) <= 199 && u(2) <= 199) ShowSubjectMessage(manager, w[1], GetMonsterName(w[2]));
        break;
    case 20:
        if (u(1) <= 199 && u(2) <= 99) ShowSubjectMessage(manager, w[1], GetFamilyName(w[2]));
        break;
    case 30: {
        // The lookup may find no unit; IsAliveUnit below turns that away before the name is read.
        const CArmy* army = GetUnitOperandArmy(u(2));
        if (u(1) > 199 || !IsAliveUnit(army)) break;
        char name[64];
        army->GetDisplayName(name, sizeof(name));
        ShowSubjectMessage(manager, w[1], name);
        break;
    }
    case 40:
        if (u(1) <= 99) state.infoTextId = w[1];
        break;
    case 50: {
        // One operand packs both numbers: 20045 gives kind 2 and id 45.
        const std::int32_t kind = w[1] / 10000;
        const std::int32_t id = w[1] % 10000;
        if (kind < 0 || kind > 3) break;
        // Id 61 of kind 0 is never queued by this command, while ids 33 and 27 are held back in
        // scenario 5 only.
        if (kind == 0 && id == 61) break;
        if (kind == 0 && (id == 33 || id == 27) && env != nullptr && env->GetScenarioId() == 5) break;
        (void)QueueTalkChain(manager.GetTalks(), kind, id);
        break;
    }
    case 60: {
        // The two pictures are checked separately and -1 marks a missing one. Operands 3 and -1
        // give 53 and -1, and the card still opens; it stays shut when both are missing.
        const std::int32_t a = u(1) <= 99 ? w[1] + 50 : -1;
        const std::int32_t b = u(2) <= 99 ? w[2] + 150 : -1;
        if (a >= 0 || b >= 0) presenter.OpenPopup(a, b);
        break;
    }
    case 70:
        if (env != nullptr) presenter.ShowEndPanel(env->GetFrameCount(), static_cast<std::uint8_t>(w[1]));
        break;
    case 100: {
        const CArmy* army = GetUnitOperandArmy(u(1));
        // The ping is given the unit's position at this moment together with its slot; pings at a
        // cell or gimmick pass kNoUnit instead.
        if (IsAliveUnit(army)) presenter.AddPing(army->GetPosition().x, army->GetPosition().z, army->GetSlot());
        break;
    }
    case 110:
        if (u(1) < 128 && u(2) < 128) presenter.AddPing(CellCentre(w[1]), CellCentre(w[2]), CParagraphManager::kNoUnit);
        break;
    case 130:
        if (const CGimmickPack* packs = CGimmickPack::GetInstance(); packs != nullptr && u(1) <= 199) {
            const Vector4 at = packs->GetGimmickPosition(u(1));
            presenter.AddPing(at.x, at.z, CParagraphManager::kNoUnit);
        }
        break;
    case 600:
        // A gimmick that is already active is left as it is.
        if (u(1) <= 31 && !IsThreePartGimmickActive(u(1))) (void)ActivateEventGimmick(u(1));
        break;
    case 610:
        if (const S_EVENT_GIMMICK_RECORD* record = u(1) <= 31 ? ValidEventGimmickRecord(u(1)) : nullptr;
            record != nullptr && IsThreePartGimmickActive(u(1))) {
            (void)DeactivateEventGimmick(u(1));
            // The part state and the contents are set together, so the record's own part state is
            // passed back with an empty drop record to replace what the gimmick held.
            CRewardItem none;
            none.Init();
            std::uint8_t empty[CGimmickBasic::kDropRecordBytes];
            PackDropRecord(none, empty);
            SetGimmickPartState(u(1), record->partState, empty);
        }
        break;
    case 710:
        if (CBattle* world = CBattle::GetInstance(); world != nullptr && u(1) <= 31 && u(2) <= 2)
            (void)world->GetBattleObject(u(1))->SetState(w[2]);
        break;
    case 780:
        // Towers already at level 10 are left; otherwise each takes the time and the
        // request.
        if (!AreAllTowersAtLevel(10)) {
            SetAllTowerMoveDuration(static_cast<float>(w[1]));
            RequestAllTowerLevels(10);
        }
        break;
    case 785:
        // The second operand is inverted: 0 gives state 1 and anything else gives state 0.
        if (u(1) <= 2) SetAppearGimmicksState(w[1], w[2] == 0 ? 1 : 0);
        break;
    case 790:
        // Only the gimmick index is checked here; OpenTreasure checks the part and the table
        // itself.
        if (u(1) <= 31) OpenTreasure(u(1), w[2], w[3]);
        break;
    case 890: SetStageTimeOfDay(w[1] != 0 ? 1 : 0); break;
    case 750:
        if (CGimmickPack* packs = CGimmickPack::GetInstance(); packs != nullptr && u(1) <= 199) (void)packs->ApplyPack(u(1));
        break;
    case 760:
        if (CGimmickPack* packs = CGimmickPack::GetInstance(); packs != nullptr && u(1) <= 199) {
            const auto v = static_cast<float>(w[2]);
            packs->SetGimmickVector(u(1), Vector4{v, v, v, 0.0f});
        }
        break;
    case 1030:
        if (const CGimmickPack* packs = CGimmickPack::GetInstance(); packs != nullptr && u(1) <= 199 && u(2) <= 15) {
            const Vector4 at = packs->GetGimmickPosition(u(1));
            presenter.SetFixedMarker(u(2), at.x, at.z, CParagraphManager::kNoUnit);
        }
        break;
    // This opcode takes hundreds and 145 takes plain units: an operand of 12 means 1200 here and
    // 12 there.
    case 140: presenter.SetDestination(Hundreds(w[1]), Hundreds(w[2])); break;
    case 145: presenter.SetDestination(static_cast<float>(w[1]), static_cast<float>(w[2])); break;
    case 150: presenter.ClearDestination(); break;
    case 160:
        if (u(1) > 239) break;
        // While list 1 or list 2 runs, the music is not started but written into the scenario
        // setup. The setup is copied, changed and set back whole, so its other fields keep their
        // values.
        if (manager.TestFlag(CParagraphManager::kList1Running | CParagraphManager::kList2Running)) {
            if (env != nullptr) {
                S_BATTLE_SCENARIO_SETUP setup = env->GetSetup();
                setup.musicId = w[1];
                env->SetScenarioSetupUnchecked(setup);
            }
        } else {
            presenter.RequestBgm(w[1]);
        }
        break;
    // A negative operand selects a fade of 500.
    case 170: presenter.StopBgm(w[1] < 0 ? 500 : w[1]); break;
    case 180: presenter.ExpandTemporarily(); break;
    case 190:
        if (u(1) <= 15) state.timerRunning[w[1]] = 1;
        break;
    case 200:
        if (u(1) <= 15) state.timerRunning[w[1]] = 0;
        break;
    case 210:
        // Only the value is reset; whether the timer runs is kept apart and changed by opcodes 190
        // and 200.
        if (u(1) <= 15) state.timers[w[1]].ResetValue();
        break;
    case 220:
        if (u(1) <= 15) SetCounter(state.counters[w[1]], u(2));
        break;
    case 230:
        if (u(1) <= 15) SetCounter(state.counters[w[1]], state.counters[w[1]].value + 1);
        break;
    case 240:
        // The upper bound must be above the lower one, so the span is never zero or negative;
        // otherwise the counter keeps its old value. Bounds 10 and 15 give a span of 5, drawn from
        // zero and added to 10.
        if (u(1) <= 15 && w[3] > w[2]) {
            // The span of two signed operands needs 33 bits; it is drawn from zero.
            const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(w[3]) - w[2]);
            const std::int64_t value = static_cast<std::int64_t>(w[2]) + RandomRange(0, span);
            SetCounter(state.counters[w[1]], static_cast<std::uint32_t>(ClampI32(value)));
        }
        break;
    case 260:
        if (u(1) <= 31) {
            // The shift is on an unsigned 1 because bit 31 is allowed.
            const std::uint32_t bit = 1u << w[1];
            state.switchBits = (w[2] & 0xFF) != 0 ? (state.switchBits | bit) : (state.switchBits & ~bit);
        }
        break;
    case 263:
        if (u(1) <= 6) state.modeBits |= 1u << w[1];
        break;
    case 264:
        if (u(1) <= 12) state.doneBits &= ~(1u << w[1]);
        break;
    case 267:
        if (u(1) <= 6) state.modeBits &= ~(1u << w[1]);
        break;
    case 270:
        // Only an id that has already run can be queued again; for any other the command does
        // nothing.
        if (w[1] >= 0 && w[1] <= 255 && state.IsRan(w[1])) (void)state.QueueRerun(w[1]);
        break;
    case 300: EndBattlePlay((w[1] & 0xFF) != 0); break;
    case 310:
        if (u(1) <= 5 && env != nullptr) env->SetBattleResult(w[1]);
        break;
    case 360:
        // The operands are minutes and seconds, turned into sixtieths of a second: 2 and 30 give
        // (120 + 30) * 60 = 9000. The sum is formed in 64 bits and then clamped.
        if (env != nullptr) env->SetCountdown(ClampI32((static_cast<std::int64_t>(w[1]) * 60 + w[2]) * 60));
        break;
    case 370:
        if (env != nullptr) env->SetCountdown(-1);
        break;
    case 770: {
        CBattle* battle = CBattle::GetInstance();
        CArmy* army = GetUnitOperandArmy(u(1));
        // This needs a free unit, not merely a living one as the other unit commands in this
        // switch do.
        if (battle != nullptr && IsFreeUnit(army)) (void)battle->AddToSharedHp(army->GetSlot());
        break;
    }
    case 800:
        if (u(1) <= 69 && env != nullptr) {
            SBattleMovieRequest request;
            request.movie = w[1];
            request.options[0] = request.options[1] = request.options[2] = 1;
            (void)env->PushRequest(request);
            if (w[2] != 0) env->MergeFlags(1ull << 13);
        }
        break;
    case 810:
        if (u(1) <= 511 && u(2) <= 2) {
            // The second operand is an index into this table, so the test for at most 2 above must
            // match its length.
            constexpr std::uint32_t kFadePresets[3] = {0xFFFFFFFFu, 10, 11};
            manager.RequestScript(w[1], kFadePresets[w[2]]);
        }
        break;
    case 830:
        if (u(1) <= 99) {
            // Vector A (w5..w7) is the base of the eye points, B (w2..w4) that of the
            // targets, as the request lists them.
            SParagraphCameraPath request;
            request.path = w[1];
            request.eyeBase = Vector4{static_cast<float>(w[5]), static_cast<float>(w[6]), static_cast<float>(w[7]), 1.0f};
            request.targetBase = Vector4{static_cast<float>(w[2]), static_cast<float>(w[3]), static_cast<float>(w[4]), 1.0f};
            request.fadeIn = u(8);
            request.fadeOut = u(9);
            // Taken before queueing, as with the banners: a path that finds others waiting is only
            // queued. A first path the camera cannot start is dropped again, so the queue does not
            // begin with one that is not running.
            const bool first = state.cameraPathCount == 0;
            if (state.QueueCameraPath(request) && first && !StartParagraphCameraPath(request)) state.DropFirstCameraPath();
        }
        break;
    case 850:
        if (u(1) <= 31) {
            float eye[4] = {};
            CCameraManager* camera = CCameraManager::Get();
            const IActionRenderManager* render = GetActionRenderManager();
            // The shake is centred on the view camera's position, so it is left out when that
            // position cannot be had.
            if (camera != nullptr && render != nullptr && render->GetViewCameraPosition(0, eye))
                camera->Shake(0, w[1], Vector4{eye[0], eye[1], eye[2], 1.0f}, 0.0f, 1);
        }
        break;
    case 860:
        if (u(1) <= 78591) GetBattleServices().PlaySE(w[1]);
        break;
    case 870:
        if (u(1) <= 78591) {
            const Vector4 at{Hundreds(w[2]), Hundreds(w[3]), Hundreds(w[4]), 1.0f};
            GetBattleServices().PlaySEAt(w[1], at);
        }
        break;
    case 900:
        if (CArmy* army = GetUnitOperandArmy(u(1)); IsAliveUnit(army)) army->SetMp(army->GetMaxMp());
        break;
    case 910: {
        CArmy* army = GetUnitOperandArmy(u(1));
        if (!IsAliveUnit(army) || u(2) > 100) break;
        // A percentage of the maximum, rounded down: 30 of 5000 gives 1500. The 64-bit product
        // keeps a large maximum from overflowing.
        const auto target = static_cast<std::int32_t>(static_cast<std::int64_t>(army->GetMaxHp()) * w[2] / 100);
        // Healing applies only when asked for and when the unit is below the target. Otherwise the
        // hit points are set outright, which can also lower them.
        if (w[3] != 0 && army->GetHp() < target) {
            (void)army->Heal(target - army->GetHp());
        } else {
            (void)army->SetHp(target);
        }
        break;
    }
    case 915:
        if (CArmy* army = GetUnitOperandArmy(u(1)); IsAliveUnit(army)) {
            // The maximum is capped by the unit's kind; the hit points follow it.
            army->SetMaxHp(std::clamp(w[2], 0, 999999));
            (void)army->SetHp(army->GetMaxHp());
        }
        break;
    case 930: {
        CArmy* army = GetUnitOperandArmy(u(1));
        CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
        if (!IsAliveUnit(army) || u(2) > 199 || conditions == nullptr) break;
        // A zero third operand removes the condition; any other value adds it.
        if (w[3] == 0) {
            (void)conditions->RemoveConditionsById(army, w[2]);
        } else {
            ConditionRequest request;
            request.conditionId = w[2];
            (void)conditions->AddCondition(army, request, nullptr, nullptr);
        }
        break;
    }
    case 1000:
        // The marker index is the second operand here but the third in opcode 1010, which needs
        // two for its cell.
        if (CArmy* army = GetUnitOperandArmy(u(1)); IsAliveUnit(army) && u(2) <= 15)
            presenter.SetFixedMarker(u(2), army->GetPosition().x, army->GetPosition().z, army->GetSlot());
        break;
    case 1010:
        if (u(3) <= 15 && u(1) < 128 && u(2) < 128)
            presenter.SetFixedMarker(u(3), CellCentre(w[1]), CellCentre(w[2]), CParagraphManager::kNoUnit);
        break;
    case 1040:
        if (u(1) <= 15) presenter.ClearFixedMarker(u(1));
        break;
    case 1050:
        if (u(3) <= 15) presenter.SetAreaMarker(u(3), 1, Hundreds(w[1]), Hundreds(w[2]), 0);
        break;
    case 1060:
        if (u(1) <= 15) presenter.ClearAreaMarker(u(1));
        break;
    case 1070:
        if (u(4) <= 15) presenter.SetAreaMarker(u(4), 0, Hundreds(w[1]), Hundreds(w[2]), w[3]);
        break;
    case 1090: presenter.SetMapDisplayMode(w[1] < 3 ? w[1] : 0); break;
    case 1150:
    case 1170:
    case 1190:
        if (env != nullptr) {
            // The bits do not follow the opcode order: 1150 is bit 25, 1170 is bit 27 and 1190 is
            // bit 26.
            const std::uint64_t bit = 1ull << (w[0] == 1150 ? 25 : w[0] == 1170 ? 27 : 26);
            if (w[1] != 0) {
                env->RequestSetFlags(bit);
            } else {
                env->RequestClearFlags(bit);
            }
        }
        break;
    // The flag is inverted: a zero second operand passes true. An operand of -1 selects bit 31.
    case 1270:
        // The bit of a negative operand too is its low five bits.
        presenter.SetMapDisplayBit(u(1) & 31u, w[2] == 0);
        break;
    case 1300: state.scriptValue = static_cast<float>(w[1]); break;
    case 1850:
        if (u(1) <= 2) {
            const float x = Hundreds(w[2]);
            const float z = Hundreds(w[3]);
            // The command gives only x and z; the height is taken from the terrain when the
            // command runs.
            state.storedPositions[w[1]] = Vector4{x, GetBattleServices().GetTerrainHeight(x, z), z, 1.0f};
        }
        break;
    case 2020: QueueBanner(manager, w); break;
    case 2030:
        // The same flag test as in QueueBanner. The shown banner and the waiting ones go together,
        // so none of the queue is left to follow.
        if (env != nullptr && !env->IsBattleFlagSet(8)) {
            presenter.HideBanner();
            state.ClearBanners();
        }
        break;
    case 2040:
        if (env != nullptr) env->CountScript();
        break;
    case 2060: state.infoViewedFlag = 0; break;
    case 2080:
        if (CVeskScriptRequestList* requests = GetActionScriptRequests(); requests != nullptr && u(1) <= 59) (void)requests->Append(w[1]);
        break;
    case 2090:
        if (CVeskScriptRequestList* requests = GetActionScriptRequests()) requests->Clear();
        break;
    case 2100:
        // Any other value leaves the mode as it was.
        if (w[1] == 0 || w[1] == 1) state.op2100Mode = w[1];
        break;
    case 10000:
        // The level changes are applied only when the callout can start. If one is still up, they
        // stay pending, while the steps below run all the same.
        if (presenter.IsPartyCalloutIdle()) {
            presenter.StartPartyCallout();
            ApplyPartyLevelChanges();
        }
        // The battle-end paragraph may be queued again.
        state.endQueuedFlag = 0;
        // A missing environment counts as combat, so the unlock is requested then too.
        if (const CBattleEnv* env = CBattleEnv::GetInstance(); env == nullptr || !env->IsNonCombatScene()) {
            CTrophyManager::RequestUnlock(1);
        }
        break;
    // Each runner returns whether it took the command, and the next is tried only if it did not.
    // The last result is dropped, so an opcode unknown to all three passes quietly.
    default:
        // The AI orders run through the battle world's orders, the unit, group and AI
        // record commands on those records; the rest reach services this battle does
        // not install yet: nothing happens.
        if (!RunParagraphOrder(w) && !RunParagraphUnitCommand(manager, w)) (void)RunParagraphPartyCommand(manager, w);
        break;
    }
}

} // namespace

// Replaces only the first %s; later ones and other percent signs are copied as they stand, so a
// text cannot ask for arguments that were not given. The tests on n + 1 keep a byte for the
// terminator: with capacity 8, "%s won" and "Ann" give "Ann won", which fits exactly. Longer
// results are cut, and a null text or name counts as empty.
void FormatSubjectMessage(char* out, std::size_t capacity, const char* text, const char* name) {
    // With no capacity there is no room even for the terminator, so nothing is written.
    if (capacity == 0) return;
    std::size_t n = 0;
    bool named = false;
    for (const char* p = text != nullptr ? text : ""; *p != '\0' && n + 1 < capacity; ++p) {
        if (!named && p[0] == '%' && p[1] == 's') {
            for (const char* q = name != nullptr ? name : ""; *q != '\0' && n + 1 < capacity; ++q) out[n++] = *q;
            named = true;
            // Steps onto the s; the loop's own increment then moves past it.
            ++p;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
}

// False means no path was started, either for want of a camera manager or because it refused the
// data. Opcode 830 relies on this to take the path out of the queue.
bool StartParagraphCameraPath(const SParagraphCameraPath& request) {
    CCameraManager* camera = CCameraManager::Get();
    return camera != nullptr && camera->SetupFlyThroughFromData(0, request.path, request.eyeBase, request.targetBase,
                                                                static_cast<std::int32_t>(request.fadeIn),
                                                                static_cast<std::int32_t>(request.fadeOut), 10, 0);
}

void EndBattlePlay(bool keepInputOff) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    CParagraphManager* manager = CParagraphManager::GetInstance();
    // Flag 8 marks play as ended, so once it is set a repeated end command changes nothing, not
    // even the input setting.
    if (env == nullptr || env->IsBattleFlagSet(8)) return;
    env->RequestSetFlags(1ull << 8);
    if (env->IsBattleFlagSet(16)) env->SetFlags(env->GetFlags() & ~(1ull << 16));
    // No group spawns into a battle that is over.
    if (CBattle* world = CBattle::GetInstance()) world->StopAllWaves();
    if (CPlayerManager* players = CPlayerManager::GetInstance()) {
        for (std::uint32_t p = 0; p < players->GetPlayerCount() && p < 2; ++p) {
            if (CBattlePlayer* player = players->GetPlayer(p)) player->UnlockTarget();
        }
    }
    env->RequestClearFlags(1ull << 28);
    // Without a paragraph manager this whole block is skipped, the clearing of the conditions
    // included.
    if (manager != nullptr) {
        manager->GetTalks().Clear();
        if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->ClearAll();
        manager->GetPresenter().HideBanner();
        manager->GetState().ClearBanners();
        // The value is passed either way, so false also switches the input back on if it was off.
        manager->GetPresenter().SetPlayInputDisabled(keepInputOff);
    }
    // Only scenario 53 ended with the input left on merges these flags; 0x2000 is bit 13, the one
    // opcode 800 can also merge.
    if (!keepInputOff && env->GetScenarioId() == 53) env->MergeFlags(0x2000ull | 0x8000ull);
}

// Returns where the next command starts. The caller must compare the result with cmd, because an
// unknown opcode returns cmd itself and a loop that ignored this would not advance.
std::int32_t* ExecuteEventCommand(std::uint32_t* scratch, std::int32_t* cmd, std::uint32_t playerIndex) {
    // The player index is stored before the opcode is looked up, so it is written for an unknown
    // command too.
    if (scratch != nullptr) *scratch = playerIndex;
    const std::uint32_t bytes = GetEventCommandBytes(cmd[0]);
    if (bytes == 0) return cmd;
    // Without a manager the command has no effect but is still stepped over.
    if (CParagraphManager* manager = CParagraphManager::GetInstance()) RunOpcode(*manager, cmd);
    // The size is in bytes and the pointer moves in 4-byte words, so a 16-byte command advances it
    // by 4.
    return cmd + bytes / 4;
}
