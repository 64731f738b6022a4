// The motion-node controller's timed events: the current node's list walked once a
// frame, windows as level bits that the next pass clears, instants once per crossing of
// their start.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeHeaderFields.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/SkillFixData.h"
#include "source/system/MathUtil.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

using motreq::Bit;

// Radians per degree. Kind 31 stores its spread in whole degrees while the facing it is added to
// is in radians, so a spread of 90 becomes about 1.5708.
constexpr float kDegrees = 0.017453292f;
// As a length this stands for "until the motion ends". StartEventRate and kind 32 turn it into end
// time minus clock, and kind 44 refuses it. The window test in RunNodeEvents does not translate it
// and simply sees a window 65535 frames long.
constexpr std::uint16_t kToMotionEnd = 0xFFFF;
// Size of the stack array in kind 47, and also the limit handed to GetDropPoints, so the two must
// change together.
constexpr std::uint32_t kDropPointMax = 64;

// Without parameter blocks the answer is 0: the skill-based window extensions then add nothing,
// and kind 63 stores 0 in counter A.
std::int32_t EventCommonWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(2, word) : 0;
}

// The event record: start (u16), kind, a spare byte, length (u16), p0..p4.
struct SNodeEvent {
    // The members do not sit at the record's own offsets, because the spare byte is dropped and
    // the compiler may pad. ReadNodeEvent therefore fills them one by one; the raw bytes must not
    // be copied over this struct.
    std::uint16_t start;
    std::uint8_t kind;
    std::uint16_t length;
    std::uint8_t p[5];
};
// Reads bytes 0 to 10 of the record, so at least 11 bytes must be readable. It does not test for
// null; RunNodeEvents skips null records before calling on.
SNodeEvent ReadNodeEvent(const std::uint8_t* record) {
    SNodeEvent event{};
    event.start = motnode::ReadU16(record);
    event.kind = record[2];
    event.length = motnode::ReadU16(record + 4);
    for (std::uint32_t i = 0; i < 5; ++i) event.p[i] = record[6 + i];
    return event;
}

// 255 is "none", read as -1 where an id is meant.
std::int32_t EventId(std::uint8_t value) { return value == 255 ? -1 : value; }

} // namespace

// Turns an id outside 0 to 4500 into -1. Kind 51 passes a single byte, so its ids of 0 to 255 come
// through unchanged.
std::int32_t GetEventTextId(std::int32_t id) { return id >= 0 && id <= 4500 ? id : -1; }

bool CVeskModuleActionMotNode::IsPlayerControlled() const {
    return m_status != nullptr && m_status->TestState(Bit(0) | Bit(1));
}

// Uses the controlling player's number as the view index, so just 0 and 1 are accepted. The output
// is written only on success; callers must test the result before using it.
bool CVeskModuleActionMotNode::GetSyncView(std::uint32_t* view) const {
    if (!IsPlayerControlled() || !IsUnitActor()) return false;
    const std::int32_t player = GetControllingPlayerOfUnit(GetUnitId());
    if (player < 0 || player > 1) return false;
    *view = static_cast<std::uint32_t>(player);
    return true;
}

// Puts back the neutral values that hold while no window is open. RunNodeEvents calls it before
// the walk and even when there is no node, so a level from the previous pass lasts only if its
// window sets it again.
void CVeskModuleActionMotNode::PrepareNodeEvents() {
    m_moveValue = -1;
    m_scaleRate = m_tintAlphaScale = 1.0f;
    m_queryValueC = m_queryValueD = m_queryKeyD = -1;
    m_queryValueE = 255;
    m_requestFlags &= ~(Bit(21) | Bit(51) | Bit(52) | Bit(54));
    // Bits 15, 16 and 17, which the button windows of kinds 46 and 65 set, are left out on purpose
    // of this mask: a press noted there outlives the pass, while bit 14, the open-window level,
    // does not.
    std::uint64_t levels = Bit(13) | Bit(14) | Bit(25) | Bit(26) | Bit(27) | Bit(35) | Bit(36) | Bit(37) | Bit(38) |
                           Bit(40);
    for (std::uint32_t bit = 45; bit <= 51; ++bit) levels |= Bit(bit);
    m_stateFlags &= ~levels;
    if (IsUnitActor()) ClearUnitArmyFlags(GetUnitId(), Bit(56));
    // A kind-56 window was open in the last pass: its condition is given back one pass
    // after the window closes.
    if ((m_stateFlags & Bit(39)) != 0) {
        // If the window is still open, kind 56 sets the bit again later in this pass. If it has
        // closed, the bit stays clear and the next pass reaches the release below. With the window
        // last open in pass 5, pass 6 clears the bit and pass 7 releases.
        m_stateFlags &= ~Bit(39);
        return;
    }
    // An id of -1 means nothing is held. Storing -1 after the request makes the release happen
    // once and not on each later pass.
    if (m_heldConditionId >= 0 && m_heldConditionId < 200) {
        RequestCondition(GetUnitId(), m_heldConditionId);
        m_heldConditionId = -1;
    }
}

void CVeskModuleActionMotNode::RunNodeEvents() {
    const CVeskMotionEntry* node = m_currentNode;
    // A missing node or node set counts as zero events. That also protects the header read below,
    // which dereferences the node only when the count is above 0.
    const std::uint32_t count = node != nullptr && m_nodeSet != nullptr ? node->item3.count : 0;
    PrepareNodeEvents();
    const float t = m_actionClock;
    const float s = m_actionStep;
    const float defaultStart = count > 0 ? CVeskNodeHeader(node->nodeRecord).DefaultStart() : 0.0f;
    const std::int32_t actorIndex = m_status != nullptr ? m_status->GetId() : -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = m_nodeSet->GetItem3Record(node->item3.start + i);
        if (record == nullptr) continue;
        const SNodeEvent event = ReadNodeEvent(record);
        // A start of 0 does not mean frame 0: it takes the default start from the node's header.
        const float a = event.start == 0 ? defaultStart : static_cast<float>(event.start);
        const float length = event.length;
        // The end used for the window test can grow by a learned skill below, but RunEventWindow
        // still gets the record's own length. With start 20, length 10 and an extension of 5, the
        // window closes at 35 while the length passed on stays 10.
        float e = a + length;
        if (actorIndex >= 0 && actorIndex < 316) {
            const auto unit = static_cast<std::uint32_t>(actorIndex);
            if (event.kind == 65 && GetActionWorld().IsSkillLearnedByActor(120, unit))
                e += static_cast<float>(EventCommonWord(307));
            if (event.kind == 46 && GetActionWorld().IsSkillLearnedByActor(207, unit))
                e += static_cast<float>(EventCommonWord(308));
        }
        // The window opens in the step that reaches its start: with a = 10 and s = 1 it is open
        // from just above 9, so handlers can see t slightly below a. The second half matters for a
        // zero-length event when the clock sits exactly on its start: at t = a = e = 10 the first
        // half fails and 11 > 10 passes.
        if ((t > a - s && t < e) || (t <= a && t + s > e)) {
            RunEventWindow(record, t, a, length);
        } else if (event.kind == 7 || event.kind == 18 || event.kind == 38) {
            // Entered past the window: these three still run once.
            const float c = m_nodeEntryTime > t ? m_nodeEntryTime : t;
            // c differs from t only while the entry time lies ahead of the clock; otherwise this
            // repeats the test that has just failed. With entry time 12, start 10 and length 5 the
            // event runs although the clock itself is still outside. The handler is given t, not
            // c.
            if ((c > a - s && c < a + length) || (c <= a && c + s > a + length)) RunEventWindow(record, t, a, length);
        }
        // The start must lie in the half-open span from t to t + s, so neighbouring steps do not
        // both claim it. With a = 10 and s = 1, t = 9.5 fires and the following t = 10.5 does not.
        // A step of 0 fires nothing.
        if (t <= a && a < t + s) RunEventInstant(record, t, a);
    }
    // Bit 22 depends on bit 21, which PrepareNodeEvents cleared and kind 35 sets again while its
    // window is open. The test therefore has to follow the whole walk.
    if ((m_requestFlags & Bit(21)) == 0) m_requestFlags &= ~Bit(22);
}

// Called on each pass while a window is open, so a handler should bear repetition: most set a
// level or overwrite a value, and those that add up, such as kind 38, do so by the frame step. A
// kind that should act once belongs in RunEventInstant.
void CVeskModuleActionMotNode::RunEventWindow(const std::uint8_t* record, float t, float a, float length) {
    const SNodeEvent event = ReadNodeEvent(record);
    const std::uint8_t* p = event.p;
    const std::int32_t unit = GetUnitId();
    const bool isUnit = IsUnitActor();
    // An id of -1, stored as 255, and the ids from 250 up mean "no skill needed" and pass for any
    // actor. Ids 0 to 249 are looked up, which only a unit can pass.
    const auto learned = [&](std::int32_t skill) {
        return skill == -1 || skill > 249 ||
               (isUnit && GetActionWorld().IsSkillLearnedByActor(skill, static_cast<std::uint32_t>(unit)));
    };
    const auto buttonPasses = [this](std::uint32_t code) { return TestAction(m_input, code, 1, 0.0f); };
    switch (event.kind) {
    case 6:
        if (m_status != nullptr) m_status->SetState(Bit(29) | (p[0] == 1 ? Bit(30) : 0));
        break;
    // This repeats on each pass of the window. When the two resources differ, the changed slot no
    // longer matches the first one, so a repeat finds nothing unless another slot holds it too.
    case 7: SwapPartResource(EventId(p[0]), EventId(p[1])); break;
    case 10:
        if (m_model != nullptr) m_model->SetFlag17();
        break;
    case 11:
        if (m_input != nullptr) m_input->SetMoveAngle(GetFacing());
        break;
    case 16: {
        const float q = p[2] == 255 ? 1.0f : static_cast<float>(p[2]);
        // At least 1, so a zero-length event does not divide by zero.
        const float span = length > 1.0f ? length : 1.0f;
        // Works in percent and divides once at the end. With p[0] = 100, p[1] = 150, p[2] = 255
        // and length 10, five frames in gives (100 + 5 * 5) / 100 = 1.25. UpdateModel uses the
        // result as the base of the model scale.
        m_scaleRate = (q * p[0] + static_cast<float>(p[1] - p[0]) / span * (t - a)) / 100.0f;
        break;
    }
    case 18: m_moveValue = p[0]; break;
    case 19: m_requestFlags |= Bit(51); break;
    case 24: {
        std::int32_t branch = 0;
        if (isUnit) branch = GetUnitTypeBranch(static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey);
        // The unit type's branch picks which of three skills is required: 1 takes p[1], 2 takes
        // p[2], and the rest take p[0]. A non-unit stays at branch 0 and passes only if p[0]
        // requires no skill.
        const std::int32_t skill = EventId(branch == 2 ? p[2] : (branch == 1 ? p[1] : p[0]));
        if (learned(skill)) m_requestFlags |= Bit(52);
        break;
    }
    case 29:
        if (learned(EventId(p[0]))) m_requestFlags |= Bit(54);
        break;
    case 35: m_requestFlags |= Bit(21); break;
    case 38: RunChargeStep(record); break;
    case 39:
        if (learned(EventId(p[0]))) m_stateFlags |= Bit(13);
        break;
    case 40: m_queryValueC = p[0]; break;
    case 41:
        // The parameter is inverted on its way out: 0 sends 1 and 1 sends 0. Larger values do
        // nothing.
        if (p[0] <= 1) GetActionWorld().SetBattleEnvRequestBit(p[0] == 0 ? 1 : 0, 34);
        break;
    case 42: {
        CVeskDataBase* leader = m_status != nullptr ? GetAlgLeaderTargetActor(m_status->GetActor()) : nullptr;
        // The tests must keep this order, since the status module is read only after the leader is
        // known to exist and to be initialized.
        if (leader != nullptr && leader->IsInitialized() && leader->GetStatusModule()->TestState(Bit(0) | Bit(1)) &&
            !TestActorActionAttr18or56(leader->GetStatusModule()->GetId())) {
            CActionUiLock lock;
            GetActionWorld().RestartHudBlink();
        }
        break;
    }
    case 46:
        // Bit 14 says the window is open and is renewed on each pass. The presses go into bits of
        // their own, code 0 into bit 16 and code 1 into bit 15, and stay set after the window
        // closes.
        m_stateFlags |= Bit(14);
        if (buttonPasses(0)) m_stateFlags |= Bit(16);
        if (buttonPasses(1)) m_stateFlags |= Bit(15);
        break;
    case 49: m_stateFlags |= Bit(35); break;
    case 54:
        if (m_status != nullptr) m_status->SetState(Bit(39));
        // Bit 36 makes PrepareDraw return at once, so the actor's height is not adjusted while
        // this window is open.
        m_stateFlags |= Bit(36);
        if (isUnit) SetUnitArmyFlags(unit, Bit(56));
        break;
    case 56:
        m_stateFlags |= Bit(39);
        m_heldConditionId = p[0];
        // The window runs on many passes, so the condition is requested only while the unit lacks
        // it. The id is remembered above so that PrepareNodeEvents can release it after the
        // window.
        if (!HasUnitCondition(unit, p[0])) RequestConditionWithRate(unit, p[0], 1.0f, 0, -1);
        break;
    case 57:
        m_stateFlags |= Bit(26);
        m_fadeHeight = static_cast<float>(p[0]) * 10.0f;
        m_fadeFloor = static_cast<float>(p[1]) / 100.0f;
        break;
    case 58:
        m_queryValueD = p[0];
        m_queryKeyD = p[1];
        break;
    case 59: m_stateFlags |= Bit(45); break;
    case 60: m_stateFlags |= Bit(46); break;
    case 61: m_stateFlags |= Bit(47); break;
    case 62: {
        const float from = static_cast<float>(p[0]) / 100.0f;
        const float to = static_cast<float>(p[1]) / 100.0f;
        // A straight ramp between two percentages. From p[0] = 100 to p[1] = 0 over 20 frames,
        // five frames in gives 1 - 1 / 20 * 5 = 0.75. Outside the window PrepareNodeEvents has put
        // 1 back.
        m_tintAlphaScale = from + (to - from) / (length > 1.0f ? length : 1.0f) * (t - a);
        break;
    }
    case 65:
        if (buttonPasses(0) || buttonPasses(1)) m_stateFlags |= Bit(17);
        break;
    case 67: m_stateFlags |= Bit(48); break;
    case 68: m_stateFlags |= Bit(49); break;
    case 69: m_stateFlags |= Bit(37); break;
    case 70: m_stateFlags |= Bit(38); break;
    case 71: m_stateFlags |= Bit(40); break;
    case 73: m_queryValueE = p[0]; break;
    case 74:
        // UpdateModel passes bits 50 and 51 to SetHiddenFlags each frame. As both are levels, what
        // they hide returns once the window has closed and a pass has cleared them.
        if (p[0] == 1) m_stateFlags |= Bit(50);
        if (p[1] == 1) m_stateFlags |= Bit(51);
        break;
    case 75: m_stateFlags |= Bit(27); break;
    default: break;
    }
}

// Collects scaled frame time in m_chargeTimer and pays it out in portions to the status module's
// float timer. The fraction gathered so far is kept between passes, and the timer and bonus are
// members shared by all events of this kind.
void CVeskModuleActionMotNode::RunChargeStep(const std::uint8_t* record) {
    if (!IsUnitActor()) return;
    const SNodeEvent event = ReadNodeEvent(record);
    const std::uint8_t* p = event.p;
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_status);
    const CVeskDataBase* actor = status->GetActor();
    // The cap comes from p[2] unless a listed bonus skill is active. An active skill replaces the
    // cap and does not add to it, so p[4] wins when both are active. Ids of 64 and above are
    // passed over.
    float cap = p[2];
    for (std::uint8_t bonus : {p[3], p[4]})
        if (bonus < 64 && IsActionSkillActive(actor, bonus, 8)) cap = GetActionSkillBonusRate(actor, bonus, 8);
    // At the cap nothing is gathered and request bit 23 is not raised, so that bit means a charge
    // is really in progress.
    if (cap <= status->GetFloatTimer()) return;
    m_chargeTimer += GetScaledFrameStep();
    // Kind 8 raises m_chargeBonus and so shortens the wait: p[0] = 30 with a bonus of 5 pays out
    // at 25. A p[1] of 5 then adds 0.5, and 255 adds 1. The timer restarts from 0, dropping what
    // went past the threshold.
    if (m_chargeTimer >= static_cast<float>(p[0]) - m_chargeBonus) {
        status->AddFloatTimer(p[1] == 255 ? 1.0f : static_cast<float>(p[1]) / 10.0f);
        m_chargeTimer = 0.0f;
    }
    m_requestFlags |= Bit(23);
}

// Serves kind 0, where p[0] is a rate in percent, and kind 12, where p[0] is a number of frames
// into which the event's length is to be fitted.
void CVeskModuleActionMotNode::StartEventRate(const std::uint8_t* record, float t, bool byDuration) {
    const SNodeEvent event = ReadNodeEvent(record);
    CFRateController* controller = m_rateTable[0];
    if (controller == nullptr) return;
    // A p[1] of 0 cancels instead of starting. It is tested first, so a cancel works whatever p[0]
    // and the length hold.
    if (event.p[1] == 0) {
        controller->Reset();
        return;
    }
    float d = event.length;
    if (event.length == kToMotionEnd) d = GetNodeEndTime(m_currentNode) - t;
    // Rate d / 0 is no rate at all: nothing starts.
    if (byDuration && event.p[0] == 0) return;
    // By duration, 30 frames with p[0] = 60 gives a rate of 0.5. By percentage, p[0] = 150 gives
    // 1.5.
    const float rate = byDuration ? d / static_cast<float>(event.p[0]) : static_cast<float>(event.p[0]) / 100.0f;
    controller->Start(d, rate, reinterpret_cast<std::uintptr_t>(record));
    // What the controller's own rate query and tick do right after a start: the tick
    // only clears its just-started mark. Re-entering the after-input steps here would
    // run this event again without end.
    controller->GetRate(false);
    controller->Tick(d);
}

// Holds the effects that must happen once per crossing, such as spending, spawning and posting.
// The kinds here and in RunEventWindow do not overlap, so a record that passes both tests in one
// frame still acts in just one of them.
void CVeskModuleActionMotNode::RunEventInstant(const std::uint8_t* record, float t, float /*a*/) {
    const SNodeEvent event = ReadNodeEvent(record);
    const std::uint8_t* p = event.p;
    const std::int32_t unit = GetUnitId();
    const bool isUnit = IsUnitActor();
    const bool player = IsPlayerControlled();
    CVeskModulePositionBase* position = GetActivePositionModule();
    // Without a position module the origin stands in, so the placing and shaking kinds below still
    // have a point to work from.
    const Vector4 at = position != nullptr ? position->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    IActionWorld& world = GetActionWorld();
    const auto learned = [&](std::int32_t skill) {
        return skill == -1 || skill > 249 ||
               (isUnit && world.IsSkillLearnedByActor(skill, static_cast<std::uint32_t>(unit)));
    };
    switch (event.kind) {
    case 0: StartEventRate(record, t, false); break;
    case 12: StartEventRate(record, t, true); break;
    case 1: {
        if (!player && (m_status == nullptr || !m_status->TestState(Bit(37)))) break;
        CActionUiLock lock;
        for (std::uint32_t view = 0; view < 2; ++view) {
            Vector4 camera{};
            // p[1] is the greatest distance from camera to actor at which a view shakes, with 255
            // for no limit. A view whose camera position cannot be had is not filtered and shakes
            // as well.
            if (p[1] != 255 && world.GetViewCameraPosition(view, &camera)) {
                const float dx = camera.x - at.x, dy = camera.y - at.y, dz = camera.z - at.z;
                if (std::sqrt(dx * dx + dy * dy + dz * dz) > static_cast<float>(p[1])) continue;
            }
            m_shakeType = p[0];
            world.Shake(view, p[0], at, 0.0f, p[2] != 0);
        }
        break;
    }
    case 2: {
        std::uint32_t view = 0;
        if (GetSyncView(&view)) {
            m_shakeType = p[0];
            m_requestFlags |= Bit(29);
        }
        break;
    }
    case 3:
        // One unit of p[0] is 60 frames, so p[0] = 2 runs the controller for 120 frames at rate 0.
        if (m_rateTable[1] != nullptr)
            m_rateTable[1]->Start(static_cast<float>(p[0]) * 60.0f, 0.0f, reinterpret_cast<std::uintptr_t>(record));
        break;
    case 5:
        if (m_model != nullptr) {
            if (p[0] == 1)
                m_model->SetFlag15();
            else
                m_model->SetFlag14();
        }
        break;
    case 8:
        // Bonuses from several events add up, in tenths, until kind 9 sets the sum back to 0.
        // RunChargeStep subtracts the sum from its threshold.
        if (learned(EventId(p[1]))) m_chargeBonus += static_cast<float>(p[0]) / 10.0f;
        break;
    case 9: m_chargeBonus = 0.0f; break;
    case 15: PostNoticeOnce(10, &IActionWorld::PostPlayerNoticeA); break;
    case 17:
        m_slideRequest.speed = p[0];
        m_slideRequest.direction = GetFacing();
        m_slideRequest.rise = p[1];
        break;
    case 20: RequestConditionWithRate(unit, p[0], 1.0f, 0, -1); break;
    case 21:
        if (isUnit) world.AddGaugePercentOfLevel(static_cast<std::uint32_t>(unit), p[0], p[1] == 1);
        break;
    case 22:
        if (isUnit && GetUnitTypeOfUnit(unit) != nullptr)
            world.SetParagraphUnitFlag(static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey, p[0], 1);
        break;
    case 23: PostNoticeOnce(8, &IActionWorld::PostPlayerNoticeB); break;
    case 25:
    case 43:
        // Kinds 25 and 43 differ only in whom the condition goes to. The first two parameters are
        // opt-outs: p[0] = 1 skips the gauge cost and p[1] = 1 skips the condition.
        UseNodeSkill(event.kind == 43, p[0] != 1, p[1] != 1, EventId(p[2]), EventId(p[3]));
        break;
    case 26:
        // 255 marks the slot as free, so the first event to name a chain node wins and later ones
        // are ignored until the slot is freed.
        if (m_chainNodeId == 255) m_chainNodeId = p[0];
        break;
    case 27:
        m_fadeTime = m_fadeTimeLeft = event.length;
        m_requestFlags |= Bit(59);
        break;
    case 28:
        m_fadeTime = m_fadeTimeLeft = event.length;
        m_requestFlags &= ~(Bit(59) | Bit(60));
        m_requestFlags |= Bit(61);
        break;
    case 30:
        if (p[0] < 200) {
            // The offsets run along the world axes in steps of 5 units and do not turn with the
            // actor, so p[1] = 10 places the object 50 units along x.
            const Vector4 place = {at.x + p[1] * 5.0f, at.y + p[2] * 5.0f, at.z + p[3] * 5.0f, 1.0f};
            world.QueueBattleObject(isUnit ? static_cast<std::uint32_t>(unit) : 536u, place, p[0]);
            ReleaseUnitSlotCount(unit);
        }
        break;
    case 31:
        if (p[0] < 200) {
            // Decides whether the fan has a middle. With a spread of 30, three objects stand at 0,
            // +30 and -30 degrees from the facing, while four stand at -30, +30, -60 and +60 with
            // none in the centre. The integer division below relies on this offset.
            const std::int32_t q = (p[3] & 1u) != 0 ? 1 : 2;
            for (std::int32_t k = 0; k < p[3]; ++k) {
                const float sign = (k & 1) != 0 ? 1.0f : -1.0f;
                const float angle = GetFacing() + static_cast<float>((k + q) / 2) * p[2] * kDegrees * sign;
                Vector4 place{};
                PointOnCircleXZ(&place, &at, angle, p[1] * 5.0f);
                world.QueueBattleObject(isUnit ? static_cast<std::uint32_t>(unit) : 536u, place, p[0]);
            }
            ReleaseUnitSlotCount(unit);
        }
        break;
    case 32: {
        float d = event.length;
        if (event.length == kToMotionEnd) d = GetNodeEndTime(m_currentNode) - t;
        if (m_rateTable[8] != nullptr)
            m_rateTable[8]->Start(d, static_cast<float>(p[0]) * 0.01f, reinterpret_cast<std::uintptr_t>(record));
        break;
    }
    case 33:
        if (isUnit) world.LinkUnitToPartyMember(static_cast<std::uint32_t>(unit), m_partyCallTarget);
        m_partyCallTarget = 536;
        break;
    case 34: RequestConditionOnLinkedUnit(unit, p[0], 1.0f, 0, p[1] == 1); break;
    case 36: {
        Vector4 target = {0.0f, 0.0f, 0.0f, 1.0f};
        const std::uint32_t army = isUnit ? GetArmySlotOfUnit(unit) : 536u;
        if (army < 536) world.GetArmyPosition(army, &target);
        if (position != nullptr) {
            Vector4 placed = target;
            // The height is limited to 0 to 30000 for the actor's own position only. The move
            // target below receives the army position as it was read, or the origin if there was
            // none.
            placed.y = placed.y < 0.0f ? 0.0f : (placed.y > 30000.0f ? 30000.0f : placed.y);
            placed.w = 1.0f;
            position->SetPosition(placed);
            position->SetMoveTarget(target);
        }
        m_requestFlags |= Bit(62);
        if (m_status != nullptr) m_status->SetState(Bit(39));
        break;
    }
    case 37:
        // The latch has 32 bits; a higher bit addresses nothing.
        if (p[0] < 32) m_signalLatch &= ~(1u << p[0]);
        break;
    case 44: {
        if (event.length == kToMotionEnd || actor == nullptr) break;
        // Room for the actor and at most two player units, matching the loop's limit of two. The
        // status module can be used here because a non-null actor was obtained through it.
        std::int32_t ids[3] = {m_status->GetId(), -1, -1};
        std::uint32_t n = 1;
        std::uint32_t players = 0;
        if (p[1] == 1 && world.GetPlayerCount(&players)) {
            for (std::uint32_t player = 0; player < 2 && player < players; ++player) {
                std::uint32_t slot = 316;
                if (world.GetPlayerUnitSlot(player, &slot) && slot < 316) ids[n++] = static_cast<std::int32_t>(slot);
            }
        }
        // 255 becomes a radius of -1; other values count in hundreds of units, so 3 gives 300.
        const float radius = p[0] == 255 ? -1.0f : static_cast<float>(p[0]) * 100.0f;
        CActionUiLock lock;
        SetAreaRequest(actor, radius, event.length, ids, n);
        break;
    }
    case 45:
        if (actor != nullptr) SpawnCloneActor(actor, p[0] * 5 + p[1], p[2]);
        break;
    case 47: {
        std::int32_t points[kDropPointMax];
        const std::uint32_t count = world.GetDropPoints(points, kDropPointMax);
        if (count == 0 || position == nullptr) break;
        for (std::uint32_t n = 0; n < p[0]; ++n) {
            // Each pick is independent, so one entry can be drawn several times. The remainder
            // keeps the index below count, which in turn must not exceed the limit passed to
            // GetDropPoints. Entries outside 0 to 199 queue nothing, so fewer than p[0] objects
            // may appear.
            const std::int32_t id = points[RandomInt(static_cast<std::int32_t>(count)) % count];
            Vector4 place{};
            RandomPointAroundXZ(&place, &at, &position->m_rotation, p[1] * 10.0f, p[2] * 10.0f, -1.0f);
            if (id >= 0 && id < 200)
                world.QueueBattleObject(isUnit ? static_cast<std::uint32_t>(unit) : 536u, place, id);
        }
        break;
    }
    case 48: m_requestFlags |= Bit(58); break;
    case 50:
        if (actor != nullptr)
            SpawnPairClone(actor, CUnitKey::Make(p[0], 0x00, 0xFF), p[1] * 5, reinterpret_cast<std::uintptr_t>(record));
        break;
    case 51:
        if (player) {
            CActionUiLock lock;
            world.ShowMessage(-1, GetEventTextId(p[0]), p[1] == 1, p[2] == 255 ? 1.0f : p[2] / 10.0f);
        }
        break;
    case 52:
        if (player) {
            CActionUiLock lock;
            world.CloseTalkWindow();
        }
        break;
    case 53: {
        std::uint32_t view = 0;
        if (GetSyncView(&view)) {
            CActionUiLock lock;
            world.ResetViewModuleTimer(view);
        }
        break;
    }
    case 63:
        if (isUnit) {
            auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_status);
            // The amount has to be read before it is spent, as both counters are built from it.
            // With 40 points and a common word of 15, counter B gets 40 and counter A gets 15 / 10
            // * 40 = 60.
            const std::int32_t mp = status->GetMp();
            status->SetCounterB(static_cast<std::uint16_t>(mp));
            status->TryConsumeMp(mp, false);
            status->SetCounterA(static_cast<std::uint16_t>(EventCommonWord(299) / 10.0f * static_cast<float>(mp)));
        }
        break;
    case 64:
        if (isUnit) static_cast<CVeskModuleStatusUnitCommon*>(m_status)->IncByteCounter7();
        break;
    case 66:
        if (m_model != nullptr) m_model->SetFlag16();
        break;
    case 72:
        if (isUnit && p[0] <= 1) {
            if (p[0] == 0)
                ClearUnitArmyFlags(unit, Bit(57));
            else
                SetUnitArmyFlags(unit, Bit(57));
            // SelectParameterBlock reads this to choose between a node's two motions. ApplyMotion
            // starts motions only on a new node, so a motion already playing goes on until the
            // next node begins.
            m_alternateMotion = p[0];
        }
        break;
    default: break;
    }
}

// The state bit arms the notice and posting disarms it, so further events stay silent until the
// bit is set again. The inner braces release the lock right after the post.
void CVeskModuleActionMotNode::PostNoticeOnce(std::uint32_t stateBit, void (IActionWorld::*post)()) {
    if ((m_stateFlags & Bit(stateBit)) == 0) return;
    {
        CActionUiLock lock;
        (GetActionWorld().*post)();
    }
    m_stateFlags &= ~Bit(stateBit);
}

// Takes the skill from the current node's header, spends its gauge cost, then requests its
// condition. The cost is spent even when the condition is switched off, and a refused spend ends
// the call before any condition is requested.
void CVeskModuleActionMotNode::UseNodeSkill(bool partyForm, bool payCost, bool applyCondition, std::int32_t bonusA,
                                            std::int32_t bonusB) {
    if (m_currentNode == nullptr) return;
    const std::int32_t skill = CVeskNodeHeader(m_currentNode->nodeRecord).SkillId();
    if (skill < 0 || skill >= 250) return;
    const std::int32_t unit = GetUnitId();
    const std::int32_t cost = payCost ? GetSkillGaugeCost(unit, skill) : 0;
    if (IsPlayerControlled() && cost > 0) {
        GetActionWorld().AddPlayRecordSkillUse();
        GetActionWorld().RequestTrophyUnlock(33);
    }
    if (!TrySpendUnitGauge(unit, cost)) return;
    const CAllSkillFixData* table = CAllSkillFixData::GetInstance();
    const CSkillFixData* record = table != nullptr ? table->GetById(skill) : nullptr;
    // An active skill names its condition in its action reference; the other kinds
    // cost nothing and give none.
    if (record == nullptr || record->kind != 0 || record->actionOrBonusType >= 200 || !applyCondition) return;
    const CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    float rate = 1.0f;
    if (bonusA >= 0 && bonusA < 64 && IsActionSkillActive(actor, bonusA, 7))
        rate = GetActionSkillBonusRate(actor, bonusA, 7);
    // The second skill adds only its part above 1: rates of 1.2 and 1.3 give 1.5, not 2.5 or 1.56.
    // If only the second is active, 1 + 1.3 - 1 gives its plain 1.3.
    if (bonusB >= 0 && bonusB < 64 && IsActionSkillActive(actor, bonusB, 7))
        rate += GetActionSkillBonusRate(actor, bonusB, 7) - 1.0f;
    const std::int32_t condition = record->actionOrBonusType;
    if (partyForm)
        RequestPartyCondition(unit, condition, rate, 0, -1);
    else
        RequestConditionWithRate(unit, condition, rate, 0, -1);
}

// Turns two part numbers of the unit's body into resource ids and replaces the first with the
// second in the unit's part slots.
void CVeskModuleActionMotNode::SwapPartResource(std::int32_t first, std::int32_t second) {
    if (!IsUnitActor()) return;
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(m_status);
    const CUnitKey& key = status->m_unitKey;
    // The battle answers -1 for a key without a unit type.
    const std::int32_t costume = IsValidUnitKeyForQuery(key) ? GetActionWorld().GetCostumeValue(key) : -1;
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    const CBodyModelResourceData* record = table != nullptr ? table->GetById(costume) : nullptr;
    if (record == nullptr) return;
    // Model ids 0 to 399 become resource ids 300 to 699, so model 12 is resource 312. A negative
    // part number or a model id out of range gives -1.
    const auto map = [record](std::int32_t value) -> std::int32_t {
        if (value < 0) return -1;
        const std::int32_t model = record->GetPartsModelId(static_cast<std::uint32_t>(value));
        return model >= 0 && model <= 399 ? model + 300 : -1;
    };
    const std::int32_t from = map(first);
    const std::int32_t to = map(second);
    // An unknown first part ends the swap, since -1 could otherwise match a slot holding -1. An
    // unknown second part is let through and writes -1 to the slot.
    if (from < 0) return;
    // Only the first of the six slots that matches is changed.
    for (std::int32_t i = 0; i < 6; ++i) {
        if (status->GetPartResourceId(i) != from) continue;
        status->SetPartResourceId(i, to);
        return;
    }
}
