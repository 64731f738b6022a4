#include "game/action/core/StatusUnit.h"

#include "game/action/actions/ModuleBases.h"
#include "engine/math/MathScalar.h"
#include "engine/math/VectorOperators.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/AttachPoints.h"
#include "game/data/PersonalData.h"
#include "game/action/core/DataBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/ModelResourceFixData.h"
#include "source/system/FrameStep.h"

#include <cmath>

namespace {
bool IsUnitKeyValid(const CUnitKey& key) {
    return key.kind != CUnitKey::kNone && static_cast<std::int16_t>(key.id) >= 0;
}

// HP and MP change the same way through the battle's by-index accessors.
struct SUnitFigure {
    std::int32_t (IActionWorld::*get)(std::uint32_t) const;
    std::int32_t (IActionWorld::*getMax)(std::uint32_t) const;
    void (IActionWorld::*add)(std::uint32_t, std::int32_t);
    void (IActionWorld::*set)(std::uint32_t, std::int32_t);
};
constexpr SUnitFigure kUnitHp = {&IActionWorld::GetHpByActorIndex, &IActionWorld::GetMaxHpByActorIndex,
                                 &IActionWorld::AddHpByActorIndex, &IActionWorld::SetHpByActorIndex};
constexpr SUnitFigure kUnitMp = {&IActionWorld::GetMpByActorIndex, &IActionWorld::GetMaxMpByActorIndex,
                                 &IActionWorld::AddMpByActorIndex, &IActionWorld::SetMpByActorIndex};

// True when the amount brought the figure from below its maximum to it.
bool AddUnitFigure(const SUnitFigure& figure, std::uint32_t index, std::int32_t amount) {
    IActionWorld& world = GetActionWorld();
    const std::int32_t before = (world.*figure.get)(index);
    const std::int32_t max = (world.*figure.getMax)(index);
    (world.*figure.add)(index, amount);
    return before < max && (world.*figure.get)(index) == max;
}

// True when the figure is spent (0 or less); keepAlive holds it at 1 instead.
bool ConsumeUnitFigure(const SUnitFigure& figure, std::uint32_t index, std::int32_t amount, bool keepAlive) {
    IActionWorld& world = GetActionWorld();
    (world.*figure.add)(index, -amount);
    if ((world.*figure.get)(index) > 0) return false;
    if (!keepAlive) return true;
    (world.*figure.set)(index, 1);
    return false;
}
} // namespace

void CVeskModuleStatusUnitCommon::Init() { RunUnitInit(); }
void CVeskModuleStatusUnitCommon::Term() { RunUnitTerm(); }

void CVeskModuleStatusUnitCommon::RunUnitInit() {
    ResetModelResources();
    ApplyModelResources();
    ResetModelVariant();
    ResetGaugeA();
    ResetScalePercent();
    RefreshUnitKeyState();
    ClearPendingConditions();
}

void CVeskModuleStatusUnitCommon::RunUnitTerm() {
    ResetModelResources();
    m_modelVariant = -1;
    m_scalePercent = 100;
    m_soundCue = ActorSoundCue{};
    m_runningTime = 0.0f;
    ResetBase();
    m_updateGroup = -1;
}

void CVeskModuleStatusUnitCommon::ApplyModelResources() {
    const std::int32_t model = IsUnitKeyValid(m_unitKey) ? GetActionWorld().GetCostumeValue(m_unitKey) : -1;
    if (IsPartsKind(m_kind)) {
        SetPartResourceId(0, model);
        for (std::uint32_t i = 0; i < 5; ++i) {
            SetPartResourceId(static_cast<std::int32_t>(i) + 1, GetActionWorld().GetKeyPartId(m_unitKey, i));
        }
    } else {
        SetModelResourceId(model);
    }
}

void CVeskModuleStatusUnitCommon::RefreshUnitKeyState() {
    using namespace actorstate;
    ClearState(kUnitKeyStateMask);
    if (!IsUnitKeyValid(m_unitKey)) return;
    const IActionWorld& world = GetActionWorld();
    std::uint64_t set = 0;
    if (world.IsPlayerControlledUnitKey(m_unitKey)) set |= kPlayerControlled;
    if (!world.IsModelResourceAvailable(m_unitKey, m_modelVariant)) set |= kModelMissingMask;
    if (world.IsPlayerControlledUnitKey(m_unitKey) || m_unitKey.partySlot <= 3) set |= kUnitKeyValid;
    if (m_unitKey.kind == CUnitKey::kAllyMonster || m_unitKey.kind == CUnitKey::kEnemyMonster) set |= kMonster;
    if (m_unitKey.partySlot <= 3) set |= kPartyMember;
    if (m_id >= 0 && world.IsActorEnemyOfPlayer(static_cast<std::uint32_t>(m_id))) set |= kEnemyOfPlayer;
    SetState(set);
}

std::int32_t CVeskModuleStatusUnitCommon::GetMotionSetId() const {
    return IsUnitKeyValid(m_unitKey) ? GetActionWorld().GetMotionCategory(m_unitKey) : -1;
}

std::int32_t CVeskModuleStatusUnitCommon::GetBodyCollisionHeight() const {
    const std::int32_t costume = IsUnitKeyValid(m_unitKey) ? GetActionWorld().GetCostumeValue(m_unitKey) : -1;
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    const CBodyModelResourceData* record = table != nullptr ? table->GetById(costume) : nullptr;
    return record != nullptr ? record->collisionHeight : 0;
}

float CVeskModuleStatusUnitCommon::GetShapeHeight() const {
    // A node of attribute 87 measures the unit by its body point of flag bit 2 (a
    // stretched or curled-up pose); otherwise the height of the unit's body model.
    if (m_id >= 0 && TestActorActionAttr(m_id, 87)) {
        if (const CPersonalData* data = GetUnitPersonalRecord(m_id)) {
            for (std::uint32_t i = 0; i < data->bodyPoints.count; ++i) {
                const SPersonalBodyPoint& point = data->bodyPoints.entries[i];
                if ((point.flags & 4u) != 0) return static_cast<float>(point.height);
            }
        }
    }
    const float height = static_cast<float>(GetBodyCollisionHeight());
    return TestStateFlags(actionflags::kFlatScenario) ? height * 0.5f : height;
}

float CVeskModuleStatusUnitCommon::GetScale() const {
    return TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority) ? 1.2f : 1.0f;
}

void CVeskModuleStatusUnitCommon::FinishFrame(float /*actionStep*/) {
    UpdateSoundCue();
    ApplyPendingConditions();
}

void CVeskModuleStatusUnitCommon::StartActorSoundCue(std::int32_t soundKind, std::int32_t actorId, float delay) {
    m_soundCue.armed = delay;
    m_soundCue.remaining = delay;
    m_soundCue.soundKind = soundKind;
    m_soundCue.actorId = actorId;
}

void CVeskModuleStatusUnitCommon::UpdateSoundCue() {
    ActorSoundCue& cue = m_soundCue;
    // Compared unsigned, so kind -1 never plays.
    if (static_cast<std::uint32_t>(cue.soundKind) <= 255u) {
        bool play = true;
        if (cue.armed > 0.0f) {
            cue.remaining -= static_cast<float>(GetFrameStep());
            play = cue.remaining <= 0.0f;
        }
        if (play) {
            Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
            if (CVeskDataBase* actor = GetActorById(cue.actorId)) {
                position = actor->GetPositionModule()->GetPosition();
            }
            GetActionWorld().PlayBattleSound(cue.soundKind, cue.actorId, position);
            cue = ActorSoundCue{};
        }
    }
    if (cue.cueCounter > 0) --cue.cueCounter;
}

bool CVeskModuleStatusUnitCommon::AddPendingCondition(const SPendingCondition& entry) {
    // Other actors' jobs add conditions to this unit: a slot is claimed atomically
    // before it is written, and read only at the frame end, after the jobs.
    std::uint8_t claimed = m_pendingClaims.load(std::memory_order_relaxed);
    for (;;) {
        std::uint32_t slot = 0;
        while (slot < kPendingConditionCount && ((claimed >> slot) & 1u) != 0) ++slot;
        if (slot == kPendingConditionCount) return false;
        const auto wanted = static_cast<std::uint8_t>(claimed | (1u << slot));
        if (m_pendingClaims.compare_exchange_weak(claimed, wanted, std::memory_order_acq_rel)) {
            m_pendingConditions[slot] = entry;
            m_pendingConditions[slot].used = 1;
            return true;
        }
    }
}

std::uint32_t CVeskModuleStatusUnitCommon::GetPendingConditions(SPendingCondition* out) const {
    std::uint32_t count = 0;
    for (const SPendingCondition& slot : m_pendingConditions) {
        if (slot.used != 0) out[count++] = slot;
    }
    return count;
}

void CVeskModuleStatusUnitCommon::ClearPendingConditions() {
    for (SPendingCondition& slot : m_pendingConditions) slot = SPendingCondition{};
    m_pendingClaims.store(0, std::memory_order_release);
}

void CVeskModuleStatusUnitCommon::ApplyPendingConditions() {
    IActionWorld& world = GetActionWorld();
    for (const SPendingCondition& slot : m_pendingConditions) {
        if (slot.used != 0 && m_id >= 0) world.ApplyConditionRequest(static_cast<std::uint32_t>(m_id), slot);
    }
    ClearPendingConditions();
}

const CUnitType* CVeskModuleStatusUnitCommon::OwnUnitType() const {
    return GetActionWorld().GetUnitTypeOfUnit(UnitIndex());
}

std::int32_t CVeskModuleStatusUnitCommon::GetSide() const { return GetActionWorld().GetSideOfUnit(UnitIndex()); }
std::int32_t CVeskModuleStatusUnitCommon::GetHp() const { return GetActionWorld().GetHpByActorIndex(UnitIndex()); }
std::int32_t CVeskModuleStatusUnitCommon::GetSecondHp() const {
    return static_cast<std::int32_t>(GetActionWorld().GetSecondHpByActorIndex(UnitIndex()));
}
std::int32_t CVeskModuleStatusUnitCommon::GetMaxHp() const {
    return GetActionWorld().GetMaxHpByActorIndex(UnitIndex());
}
bool CVeskModuleStatusUnitCommon::AddHp(std::int32_t amount) { return AddUnitFigure(kUnitHp, UnitIndex(), amount); }
bool CVeskModuleStatusUnitCommon::ConsumeHp(std::int32_t amount, bool keepAlive) {
    return ConsumeUnitFigure(kUnitHp, UnitIndex(), amount, keepAlive);
}
std::int32_t CVeskModuleStatusUnitCommon::GetMp() const { return GetActionWorld().GetMpByActorIndex(UnitIndex()); }
std::int32_t CVeskModuleStatusUnitCommon::GetSecondMp() const {
    return static_cast<std::int32_t>(GetActionWorld().GetSecondMpByActorIndex(UnitIndex()));
}
std::int32_t CVeskModuleStatusUnitCommon::GetMaxMp() const {
    return GetActionWorld().GetMaxMpByActorIndex(UnitIndex());
}
bool CVeskModuleStatusUnitCommon::AddMp(std::int32_t amount) { return AddUnitFigure(kUnitMp, UnitIndex(), amount); }
bool CVeskModuleStatusUnitCommon::TryConsumeMp(std::int32_t amount, bool keepAlive) {
    return ConsumeUnitFigure(kUnitMp, UnitIndex(), amount, keepAlive);
}

bool CVeskModuleStatusUnitCommon::TryConsumeHp(std::int32_t amount, bool keepAlive) {
    if (GetActionWorld().IsUnitAttrBit3(UnitIndex())) return false;
    return ConsumeUnitFigure(kUnitHp, UnitIndex(), amount, keepAlive);
}

float CVeskModuleStatusUnitCommon::GetHpRatio() const {
    const std::int32_t max = GetMaxHp();
    return max != 0 ? static_cast<float>(GetHp()) / static_cast<float>(max) : 0.0f;
}
bool CVeskModuleStatusUnitCommon::IsHpAtMost20Percent() const { return GetHpRatio() <= 0.2f; }
bool CVeskModuleStatusUnitCommon::IsHpBetween20And40Percent() const {
    const float ratio = GetHpRatio();
    return ratio > 0.2f && ratio <= 0.4f;
}
float CVeskModuleStatusUnitCommon::GetSecondHpRatio() const {
    // A unit without a maximum (none in the battle) has no ratio rather than a NaN.
    const std::int32_t max = GetMaxHp();
    return max != 0 ? static_cast<float>(GetSecondHp()) / static_cast<float>(max) : 0.0f;
}

void CVeskModuleStatusUnitCommon::StoreHeightfieldHeight(const Vector4& position) {
    m_storedHeightfieldHeight = GetActionStage().GetTerrainHeight(position);
}

void CVeskModuleStatusUnitCommon::UpdateAreaIndex(const Vector4& position) {
    m_areaIndex = GetActionWorld().GetAreaIndexAt(WithW(position, 1.0f));
}

namespace {
const SPersonalBodyPoint* FindUnitBodyPoint(std::int32_t unitId, std::int32_t index) {
    const CPersonalData* data = GetUnitPersonalRecord(unitId);
    return data != nullptr ? data->bodyPoints.At(index) : nullptr;
}
} // namespace

std::int32_t CVeskModuleStatusUnitCommon::GetTargetPointKind(std::int32_t index) const {
    const SPersonalBodyPoint* point = FindUnitBodyPoint(m_id, index);
    if (point == nullptr) return 3;
    switch (point->kind) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 4;
    case 3:
    case 4: return 3;
    default: return 0;
    }
}

float CVeskModuleStatusUnitCommon::GetTargetPointHeight(std::int32_t index) const {
    const SPersonalBodyPoint* point = FindUnitBodyPoint(m_id, index);
    return point != nullptr ? static_cast<float>(point->height) : static_cast<float>(m_scalePercent) * 0.01f * 50.0f;
}

float CVeskModuleStatusUnitCommon::GetTargetPointRadius(std::int32_t index) const {
    const SPersonalBodyPoint* point = FindUnitBodyPoint(m_id, index);
    if (point == nullptr) return static_cast<float>(m_scalePercent) * 0.01f * 200.0f;
    if ((point->flags & 1u) == 0) return static_cast<float>(point->radius);
    if (point->kind != 3) return 0.0f;
    // A flagged long point spans its two attachment ends; a short span still reaches
    // out by the height leaned at 38 degrees.
    Vector4 ends[2] = {};
    float span = 0.0f;
    if (GetAttachPointWorldPositions(m_id, index, ends, 2) == 2) {
        const float dx = ends[1].x - ends[0].x, dy = ends[1].y - ends[0].y, dz = ends[1].z - ends[0].z;
        span = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    const float k = 1.0f / CosApprox(0.6632251f) + 1.0f;
    const float reach = GetTargetPointHeight(index) * k;
    return reach > span ? reach + 1.0f : span;
}

void CVeskModuleStatusUnitCommon::RefreshUnitState() {
    using namespace actorstate;
    if (!TestState(kPlayerControlled | kSecondPriority)) return;
    // Every found unit type has a class byte; the world answers -1 without the type.
    const bool found = IsUnitKeyValid(m_unitKey) && GetActionWorld().GetUnitTypeClass(m_unitKey) >= 0;
    if (!IsPartsKind(m_kind) && found) SetModelResourceId(GetActionWorld().GetCostumeValue(m_unitKey));
    ResetModelVariant();
    ResetGaugeA();
    ResetScalePercent();
    if (IsUnitKeyValid(m_unitKey) && !GetActionWorld().IsModelResourceAvailable(m_unitKey, m_modelVariant)) {
        SetState(kModelMissingMask);
    }
}

void CVeskModuleStatusUnitCommon::AdvanceGauges(float step, bool growA, bool growB) {
    if (growA) {
        GrowGaugeA(step);
    } else {
        ResetGaugeA();
    }
    if (growB) {
        GrowGaugeB(step);
    } else {
        ResetGaugeB();
        SetByteCounter1(0);
        SetByteCounter2(0);
        SetByteCounter4(0);
        SetByteCounter5(0);
    }
    m_runningTime += step;
}

void CVeskModuleStatusUnitCommon::DecByteCounter6() {
    if (IsByteCounter6Set()) --m_byteCounters[6];
}

void CVeskModuleStatusUnitCommon::IncByteCounter8() {
    if (m_byteCounters[8] != 255) ++m_byteCounters[8];
}

void CVeskModuleStatusUnitCommon::AddByteCounter9(std::uint8_t amount) {
    if (m_byteCounters[9] != 255) m_byteCounters[9] = static_cast<std::uint8_t>(m_byteCounters[9] + amount);
}

void CVeskModuleStatusUnitCommon::AddFloatTimer(float amount) {
    const auto before = static_cast<std::int64_t>(m_floatTimer);
    m_floatTimer += amount;
    if (static_cast<std::int64_t>(m_floatTimer) > before) SetState(actorstate::kFloatTimerTick);
}
