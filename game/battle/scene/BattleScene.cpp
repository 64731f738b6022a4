/*
 * Answers the battle code's questions and requests while a scene stands, by passing each one to
 * the manager, HUD panel or gimmick that owns the matter. BeginBattleSceneManagers creates the
 * managers and then installs one shared services object; EndBattleSceneManagers removes that
 * object before it destroys them. The services object keeps no state of its own: it looks its
 * target up on each call, and where a lookup can come back null it does nothing or gives a neutral
 * answer. In between, RunStartupParagraphs prepares gimmick links and starts the rules, and
 * UpdateParagraphs advances switches and rules.
 */
#include "game/battle/scene/BattleScene.h"
#include "game/battle/scene/CampOnline.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleDropRecord.h"
#include "game/battle/scene/ArmySwitchMgr.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/GimmickPack.h"
#include "game/battle/scene/StageGimmickPacks.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/SwitchRules.h"
#include "game/battle/scene/TssStorage.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickLinkedHits.h"
#include "game/stage/GimmickManager.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/CardLists.h"
#include "game/ui/hud/RewardLog.h"
#include "game/ui/menu/BattleActionMenu.h"
#include "game/ui/query/ScreenCommands.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/query/SkillQueries.h"
#include "source/system/FrameStep.h"

namespace {

// SetBattleServices receives this object's address, so it has static storage and outlives every
// scene that installs it.
CBattleSceneServices g_battleSceneServices;

} // namespace

// The leading :: matters: inside the class the bare name finds this method first, and the call
// would recurse.
bool CBattleSceneServices::GetCampSelectedUnit(std::uint32_t* unitSlot) const { return ::GetCampSelectedUnit(unitSlot); }

std::int32_t CBattleSceneServices::GetSkillPanelValue(std::uint32_t unitSlot, std::int32_t row, std::int32_t column) const {
    return ::GetSkillPanelValue(unitSlot, row, column);
}

bool CBattleSceneServices::CanAffordSkill(std::int32_t skillId, std::int32_t mp, std::int32_t reduction,
                                          std::uint32_t unitSlot) const {
    return CanPayPanelSkill(skillId, mp, reduction, unitSlot);
}

void CBattleSceneServices::PostRewardLine(std::uint32_t kind, std::int32_t count, std::int32_t id) {
    // Without a reward log the line is dropped, not kept for later.
    if (CRewardLog* log = CBattle2D::GetRewardLog()) (void)log->PostRewardLine(kind, count, id);
}

void CBattleSceneServices::AddDefeatedUnit(std::uint32_t unitSlot) {
    if (CMonsterCardList* cards = CBattle2D::GetMonsterCardList()) cards->AddDefeatedUnit(unitSlot);
}

bool CBattleSceneServices::HitLinkedGimmick(std::int32_t gimmickId, const SLinkedGimmickHit& hit) {
    // The unit's attacker is no player's: an abstract attack comes from a unit without
    // an actor. It pushes along the blow, level.
    SGimmickAttack attack{};
    attack.position = hit.at;
    // The difference is not scaled to unit length: a blow from (10, 5, 20) landing at (13, 9, 24)
    // gives (3, 0, 4), of length 5. It is zero when both points share x and z.
    attack.direction = Vector4{hit.at.x - hit.from.x, 0.0f, hit.at.z - hit.from.z, 0.0f};
    attack.team = hit.attackerSlot;
    attack.player = -1;
    attack.power = hit.power;
    return QueueLinkedGimmickHit(gimmickId, attack);
}

void CBattleSceneServices::BindLinkedGimmick(std::int32_t gimmickId, std::uint32_t unitSlot) {
    CGimmickManager* gimmicks = CGimmickManager::Instance();
    if (gimmicks == nullptr) return;
    // A restart places the same starting units again: a slot already attached stays once,
    // so the gate's blows reach it once.
    for (std::uint32_t k = 0; k < CGimmickManager::kUnitSlots; ++k)
        if (gimmicks->GetAttachedUnit(gimmickId, k) == unitSlot) return;
    gimmicks->AttachUnitById(gimmickId, unitSlot);
}

void CBattleSceneServices::SetTreasureContainer(std::uint32_t family, std::uint32_t container, std::int32_t state,
                                                const CRewardItem* items, std::uint32_t count) {
    // The item is initialised first because a record is packed even when no items come in, as with
    // a null pointer or a count of 0. Items after the first are ignored.
    CRewardItem first;
    first.Init();
    if (items != nullptr && count > 0) first = items[0];
    std::uint8_t record[kBattleDropRecordBytes];
    PackDropRecord(first, record);
    // Families other than 0 and 1 change nothing.
    if (family == 0) SetGimmickPartState(container, state, record);
    else if (family == 1) SetGimmickTwoPartState(container, state, record);
}

std::int32_t CBattleSceneServices::GetHpWarningLevel(std::uint32_t unitSlot) const {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* unit = battle != nullptr ? battle->GetArmyOrNull(unitSlot) : nullptr;
    // A missing battle or unit reads the same as a healthy one: level 0.
    if (unit == nullptr) return 0;
    // The gauge's own colour classes: 15 low, 16 critical.
    const std::int32_t colour = GetGaugeColor(unit->GetHpRatio(), unit->GetHp());
    return colour == 16 ? 2 : (colour == 15 ? 1 : 0);
}

bool CBattleSceneServices::IsParagraphManagerBusy() const {
    const CParagraphManager* manager = CParagraphManager::GetInstance();
    return manager != nullptr && manager->IsBusy();
}

bool CBattleSceneServices::IsParagraphTalkVoiced() const {
    const CParagraphManager* manager = CParagraphManager::GetInstance();
    // The count is tested before entry 0 is read, since an empty queue has no head.
    return manager != nullptr && manager->GetTalks().GetCount() != 0 && manager->GetTalks().GetEntry(0).voiceStarted != 0;
}

void CBattleSceneServices::RaiseParagraphTriggers(std::uint32_t mask) {
    if (CParagraphManager* manager = CParagraphManager::GetInstance()) manager->SetFlag(mask, true);
}

bool CBattleSceneServices::HasParagraphManager() const { return CParagraphManager::GetInstance() != nullptr; }

bool CBattleSceneServices::PostParagraphEvent(const SParagraphEventRecord& record) {
    CParagraphManager* manager = CParagraphManager::GetInstance();
    // Only records carrying the runtime number are filed; any other code returns false, as does a
    // missing manager.
    if (manager == nullptr || record.code != CParagraph::kRuntimeNumber) return false;
    // The battle's own rule: a runtime paragraph of the record's id whose two commands
    // are the record's (opcode, operand) pairs.
    const std::int32_t words[] = {record.parameters[0][0], record.parameters[0][1], record.parameters[1][0], record.parameters[1][1]};
    return manager->FileRuntimeParagraph(record.value, words, 4, 2, record.size);
}

bool CBattleSceneServices::RequestParagraphBattleEnd(std::int32_t result) {
    CParagraphManager* manager = CParagraphManager::GetInstance();
    return manager != nullptr && manager->RequestBattleEnd(result);
}

std::uint32_t CBattleSceneServices::FindObjectiveTargetUnit() {
    CParagraphManager* manager = CParagraphManager::GetInstance();
    // 536 stands for no unit, the same value the camp's unit queries give when nothing is chosen.
    return manager != nullptr ? manager->FindObjectiveTargetUnit() : 536;
}

// The buffer is read in place as 32-bit words, so it must be aligned for them; the size is passed
// on unchanged.
void CBattleSceneServices::LoadParagraphs(std::uint8_t* bytes, std::uint64_t size) {
    if (CParagraphManager* manager = CParagraphManager::GetInstance())
        (void)manager->LoadParagraphs(reinterpret_cast<std::int32_t*>(bytes), size);
}

void CBattleSceneServices::RunStartupParagraphs() {
    // The field stands: the area's gimmick packs set their links before the rules run.
    if (CGimmickPack* packs = CGimmickPack::GetInstance()) {
        // Clearing comes before loading, so a failed load leaves no links to apply, and the
        // startup paragraphs still run.
        packs->Clear();
        if (packs->Load()) packs->ApplyAllLinks();
    }
    if (CParagraphManager* manager = CParagraphManager::GetInstance()) manager->RunStartupParagraphs();
}

void CBattleSceneServices::ReloadParagraphs() {
    if (CParagraphManager* manager = CParagraphManager::GetInstance()) manager->Reload();
}

void CBattleSceneServices::UpdateParagraphs() {
    // The AI worker is idle between steps: what its defeats left to stop is stopped.
    if (CArmySwitchMgr* switches = CArmySwitchMgr::GetInstance()) {
        // Deferred stops go first, so the clock below does not advance switches that are already
        // due to stop.
        switches->FlushDeferredStops();
        // Frame steps count sixtieths: a step of 1 advances the clock by about 0.0167 and a step
        // of 2 by about 0.033. The cast keeps the division from truncating to 0.
        switches->AdvanceClock(static_cast<float>(GetFrameStep()) / 60.0f);
    }
    // The rules run last and so see the switches as this step left them.
    if (CParagraphManager* manager = CParagraphManager::GetInstance()) manager->Update();
}

namespace {

// A non-null result also proves that the switch manager exists, which is why the callers below use
// its instance without testing it.
CArmy* SwitchUnit(std::uint32_t unitSlot) {
    CBattle* battle = CBattle::GetInstance();
    return battle != nullptr && CArmySwitchMgr::GetInstance() != nullptr ? battle->GetArmyOrNull(unitSlot) : nullptr;
}

} // namespace

std::int32_t CBattleSceneServices::EvaluateSwitchRule(std::uint32_t unitSlot, const CSwitchData& rule) const {
    const CBattle* battle = CBattle::GetInstance();
    // Unlike the switch changes below, this needs no switch manager, and a missing unit is handed
    // to the rule as null.
    return ::EvaluateSwitchRule(rule, battle != nullptr ? battle->GetArmyOrNull(unitSlot) : nullptr);
}

void CBattleSceneServices::SetUnitSwitch(std::uint32_t unitSlot, std::int32_t entry, bool on) {
    CArmy* unit = SwitchUnit(unitSlot);
    if (unit == nullptr) return;
    if (on) {
        (void)CArmySwitchMgr::GetInstance()->AddSwitch(unit, entry);
    } else {
        (void)CArmySwitchMgr::GetInstance()->RemoveSwitches(unit, entry);
    }
}

void CBattleSceneServices::RefreshUnitSwitches(std::uint32_t unitSlot) {
    if (CArmy* unit = SwitchUnit(unitSlot)) CArmySwitchMgr::GetInstance()->UpdateUnit(unit);
}

void CBattleSceneServices::DropUnitSwitches(std::uint32_t unitSlot) {
    if (CArmy* unit = SwitchUnit(unitSlot)) (void)CArmySwitchMgr::GetInstance()->RemoveUnit(unit);
}

namespace {

// The paragraphs' condition 900 asks whether the player looked at the action list.
void MarkActionListViewed() {
    // The manager is looked up when the list is viewed, so the installed callback holds no pointer
    // to it.
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance()) paragraphs->GetState().infoViewedFlag = 1;
}

} // namespace

void BeginBattleSceneManagers() {
    CParagraphManager::Create();
    SetActionListViewedMark(MarkActionListViewed);
    CGimmickPack::Create();
    // The pack gets its stage here, ahead of the load in RunStartupParagraphs.
    if (CGimmickPack* packs = CGimmickPack::GetInstance()) packs->SetStage(&GetStageGimmickPacks());
    CArmySwitchMgr::Create();
    CGossipEventMgr::Create();
    CWorldMapEventMgr::Create();
    camp_online::TssStorage::Get().Initialise();
    // Installed last, so no battle call arrives through the services before the managers are made.
    SetBattleServices(&g_battleSceneServices);
}

// Only the online part is stepped here; switches and paragraphs advance in UpdateParagraphs.
void StepBattleSceneManagers() { CampOnlineStep(); }

void EndBattleSceneManagers() {
    // The services and the callback go first, so neither can reach a manager during the teardown
    // below, which runs in reverse order of creation.
    SetBattleServices(nullptr);
    SetActionListViewedMark(nullptr);
    // A holder that made its own manager gives the block back with the scene.
    camp_online::TssStorage::Get().Release();
    CWorldMapEventMgr::Destroy();
    CGossipEventMgr::Destroy();
    CArmySwitchMgr::Destroy();
    CGimmickPack::Destroy();
    CParagraphManager::Destroy();
}

// EndBattleSceneManagers makes the same call, so Release can run twice with no Initialise between.
void ReleaseBattleSceneHolders() { camp_online::TssStorage::Get().Release(); }
