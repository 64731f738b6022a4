/*
 * Turns a 64-bit action word and a move angle into per-frame button sets, hold history, directions
 * and gestures that other code can query. An update runs buttons, then sticks, then the activity
 * count, and each step reads what the one before it stored. The base module takes its word and
 * angle from setters, the sync module copies them from a source, and the pad module builds them
 * from the device while the actor is player controlled and battle flags 19 and 20 are clear.
 * Otherwise the pad module falls back to the base behaviour, so values set from outside still
 * work.
 */
#include "game/action/input/InputModules.h"

#include "engine/math/Math.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/input/PlayerCommandState.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <cmath>

namespace {

constexpr float kInputPi = 3.1415927f;
constexpr float kInputTwoPi = 6.2831855f;
constexpr std::uint64_t kBattleFlag19 = std::uint64_t{1} << 19;
constexpr std::uint64_t kBattleFlag20 = std::uint64_t{1} << 20;
// Battle flags 19, 20, 22, 23, 35-38, 40, 51, 52: no player input at all.
constexpr std::uint64_t kInputBlockingFlags = 0x18017800d80000ull;
constexpr std::uint64_t kUnitFlag47 = std::uint64_t{1} << 47;
constexpr std::uint64_t kUnitFlag48 = std::uint64_t{1} << 48;

std::uint64_t InputBattleFlags() {
    std::uint64_t flags = 0;
    if (!GetActionWorld().GetBattleEnvFlags(&flags)) return 0;
    return flags;
}

// Valid indices are 0 to 315. 316 stands for "no actor", covering a null status as well as an id
// out of range, so callers must test the result against 315 before using it as an index.
std::uint32_t InputActorIndex(const CVeskModuleStatusBase* status) {
    if (status == nullptr) return 316;
    const std::int32_t id = status->GetId();
    return id >= 0 && id <= 315 ? static_cast<std::uint32_t>(id) : 316;
}

// The unit's flag word; 0 without a battle world, an actor index or a unit slot.
std::uint64_t InputUnitFlags(const CVeskModuleStatusBase* status) {
    const std::uint32_t actor = InputActorIndex(status);
    if (actor > 315) return 0;
    std::uint64_t flags = 0;
    if (!GetActionWorld().GetArmyFlags(GetActionWorld().GetArmySlotOfUnit(actor), &flags)) return 0;
    return flags;
}

// Whether the battle and unit flags silence the player's pad this frame; with only
// unit flag 48 the pressed bit of action 3 survives (keep3 set).
bool IsPadInputBlocked(const CVeskModuleStatusBase* status, bool* keep3) {
    *keep3 = false;
    // The tests run from strongest to weakest: a battle flag or unit flag 47 returns before flag
    // 48 is looked at, so keep3 is never true together with a blocked result.
    if ((InputBattleFlags() & kInputBlockingFlags) != 0) return true;
    const std::uint64_t unit = InputUnitFlags(status);
    if ((unit & kUnitFlag47) != 0) return true;
    if ((unit & kUnitFlag48) != 0) *keep3 = true;
    return false;
}

std::int16_t ClampStick(float v) {
    // The negated test also sends NaN to -127, so the cast below only sees values inside the
    // range. The cast drops the fraction: -300 gives -127 and 12.9 gives 12.
    if (!(v > -127.0f)) return -127;
    if (v > 127.0f) return 127;
    return static_cast<std::int16_t>(v);
}

std::int32_t ClampStickInt(std::int32_t v) { return v < -127 ? -127 : (v > 127 ? 127 : v); }

} // namespace

// One turn is enough for the difference of two angles that are already wrapped: 4.0 becomes about
// -2.28. A value further out stays out of range, as 10.0 only comes down to about 3.72.
float WrapInputAngle(float d) {
    if (d > kInputPi) return d - kInputTwoPi;
    if (d <= -kInputPi) return d + kInputTwoPi;
    return d;
}

// --- CVeskModuleInput ---

void CVeskModuleInput::Term() {
    m_moveAngle = kNoInputAngle;
    m_lookAngle = kNoInputAngle;
    m_actionWord = 0;
    m_previousActionWord = 0;
    m_previousMoveAngle = kNoInputAngle;
    for (std::uint32_t& set : m_sets) set = 0;
    for (std::uint32_t& entry : m_history) entry = 0;
    m_activityCount = 0;
    m_activityAnchor = kNoInputAngle;
    m_requestedReleased = -1;
    m_requestedLatched = -1;
}

void CVeskModuleInput::Update() {
    // The order matters: the activity step reads the pressed set that the buttons step fills and
    // the move angle that the sticks step may replace.
    UpdateButtons();
    UpdateSticks();
    ActivityStep();
}

void CVeskModuleInput::BeginFrame() {
    // The current values must be saved before they are cleared. After this a wish lasts for one
    // frame only: a word or angle that is not set again reads as no buttons and no direction.
    m_previousActionWord = m_actionWord;
    m_actionWord = 0;
    m_previousMoveAngle = m_moveAngle;
    m_moveAngle = kNoInputAngle;
}

bool CVeskModuleInput::IsTurnWithin(float limit) const {
    // The "no direction" value is a full turn and would wrap to 0 like a real heading, so both
    // frames must hold a direction first.
    if (IsNoInputAngle(m_previousMoveAngle) || IsNoInputAngle(m_moveAngle)) return false;
    // Wrapping keeps a small turn across the pi seam small: from 3.0 to -3.0 the raw difference is
    // -6.0, which wraps to about 0.28.
    return std::fabs(WrapInputAngle(m_moveAngle - m_previousMoveAngle)) <= limit;
}

std::int32_t CVeskModuleInput::GetHistoryWindow() {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::int32_t word = blocks != nullptr ? blocks->Get(2, 315) : 0;
    const std::int32_t step = static_cast<std::int32_t>(GetFrameStep());
    // Dividing by the frame step turns the parameter into a number of updates: a word of 20 at
    // step 2 gives 10 entries. A step below 1 counts as 1, which avoids a division by zero, and
    // without parameter blocks the window is 0.
    const std::int32_t window = word / (step > 0 ? step : 1);
    // The history holds 30 entries: a longer window reads no further.
    return window > static_cast<std::int32_t>(kInputHistorySize) ? static_cast<std::int32_t>(kInputHistorySize)
                                                                  : window;
}

void CVeskModuleInput::UpdateButtons() {
    const std::uint32_t oldHeld = m_sets[kHeldSet];
    const std::uint64_t word = GetButtons();
    // Bit n of the word is a press of action n and bit 31 + n is its hold, so action 3 uses bits 3
    // and 34.
    m_sets[kPressedSet] = static_cast<std::uint32_t>(word);
    m_sets[kHeldSet] = static_cast<std::uint32_t>(word >> 31);
    // Released compares the hold saved at the top with the new one: 0110 going to 0010 leaves
    // 0100. The latch can only lose bits here, so an action let go stays out of it until it is
    // latched again.
    m_sets[kReleasedSet] = oldHeld & ~m_sets[kHeldSet];
    m_sets[kLatchedSet] &= m_sets[kHeldSet];
    const std::int32_t window = GetHistoryWindow();
    // Copying from the old end down keeps each entry from being overwritten before it has moved.
    // With the largest window of 30 the first write is to entry 29, the last one, and with a
    // window of 1 or less nothing moves.
    for (std::int32_t i = window - 2; i >= 0; --i) m_history[i + 1] = m_history[i];
    m_history[0] = m_sets[kHeldSet];
    // A request of -1 becomes a huge unsigned number and fails the test, so it means none. A valid
    // request replaces the whole set with a single bit and is used up at once.
    if (static_cast<std::uint32_t>(m_requestedReleased) <= 41)
        m_sets[kReleasedSet] = 1u << (static_cast<std::uint32_t>(m_requestedReleased) % 32);
    m_requestedReleased = -1;
    // This comes after the latch was masked with the held set, so a requested latch shows this
    // frame even if the action is not held. The next update drops it unless the action is held by
    // then.
    if (static_cast<std::uint32_t>(m_requestedLatched) <= 41)
        m_sets[kLatchedSet] = 1u << (static_cast<std::uint32_t>(m_requestedLatched) % 32);
    m_requestedLatched = -1;
}

void CVeskModuleInput::ActivityStep() {
    // A press of any of actions 0 to 3 counts once for the frame, however many are pressed, and a
    // change of direction in the same frame is not looked at. The count stops at its maximum
    // instead of wrapping to 0.
    if ((m_sets[kPressedSet] & 0xFu) != 0) {
        if (m_activityCount < 0xFFFFFFFFu) ++m_activityCount;
        return;
    }
    if (!HasMoveAngle()) return;
    // Wrapped, the difference is the turn the shorter way: a turn past pi one way is
    // less than pi the other way, and counts by its size either way.
    const float d = std::fabs(WrapInputAngle(std::fabs(m_activityAnchor - m_moveAngle)));
    if (d >= 1.5707964f) {
        // The anchor moves only when a turn is counted, so slow turning adds up: with an anchor of
        // 0 and steps of 0.5, the count rises at 2.0, the first angle past a quarter turn. A fresh
        // anchor of a full turn acts like angle 0.
        m_activityAnchor = m_moveAngle;
        if (m_activityCount < 0xFFFFFFFFu) ++m_activityCount;
    }
}

std::uint32_t* CVeskModuleInput::SetWordOf(std::uint32_t set, std::uint32_t action) {
    const std::uint32_t word = set + action / 32;
    // Actions 32 and up run on into the next set: action 33 counted from the held set is bit 1 of
    // the released word. Counted from the latched set it would be word 4, so the result is null.
    return action < 64 && word < 4 ? &m_sets[word] : nullptr;
}

const std::uint32_t* CVeskModuleInput::SetWordOf(std::uint32_t set, std::uint32_t action) const {
    const std::uint32_t word = set + action / 32;
    return action < 64 && word < 4 ? &m_sets[word] : nullptr;
}

std::uint32_t CVeskModuleInput::HeldThroughWindow() const {
    const std::int32_t window = GetHistoryWindow();
    // With an empty window no entry can contradict the hold, so all actions count as held, even
    // those that are not down.
    if (window <= 0) return 0xFFFFFFFFu;
    std::uint32_t all = 0xFFFFFFFFu;
    // An action stays only if it is set in every entry: 11, 01 and 11 leave 01.
    for (std::int32_t i = 0; i < window; ++i) all &= m_history[i];
    return all;
}

bool CVeskModuleInput::IsHeldThroughWindow(std::uint32_t action) const {
    return action < 32 && ((HeldThroughWindow() >> action) & 1u) != 0;
}

bool CVeskModuleInput::TestButton(std::uint32_t action, std::uint32_t mode) const {
    std::uint32_t set = 0;
    switch (mode) {
    case 0: set = kHeldSet; break;
    case 1: set = kPressedSet; break;
    case 2: set = kReleasedSet; break;
    case 3: {
        // This mode has its own return because an action without a word must give false here too.
        // Simply negating the held test would turn that case into true.
        const std::uint32_t* word = SetWordOf(kHeldSet, action);
        return word != nullptr && ((*word >> (action % 32)) & 1u) == 0;
    }
    case 6: set = kLatchedSet; break;
    case 13: return IsHeldThroughWindow(action);
    default: return false;
    }
    const std::uint32_t* word = SetWordOf(set, action);
    return word != nullptr && ((*word >> (action % 32)) & 1u) != 0;
}

bool CVeskModuleInput::IsPlayerControlled() const {
    return m_status != nullptr && m_status->TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority);
}

bool CVeskModuleInput::TestAction(std::uint32_t action, std::uint32_t mode, float facing) const {
    std::uint32_t n = action;
    switch (action) {
    case 41: n = 2; break;
    case 31: n = 0; break;
    case 32: n = 1; break;
    case 33: n = 3; break;
    case 34: n = 16; break;
    case 35: n = 4; break;
    default: break;
    }
    // The face buttons swap roles in scene mode 0, unless decide sits on the right face
    // button; only a requested 3 swaps, not the 33 the remap turned into 3.
    if (action == 3 && IsPlayerControlled() && GetActionWorld().HasBattleEnv() &&
        GetActionWorld().GetSceneModeWord() == 0) {
        const CPadManager* pads = CPadManager::Instance();
        const std::uint32_t decide = pads != nullptr ? pads->GetDecideMask() : 0;
        if (decide != kButtonFaceRight) n = 2;
    }
    // The remap has already brought 31 to 35 and 41 down to button numbers, so 36 to 40 are the
    // directions: four sectors and "any direction".
    if (n > 35) return TestDirection(n, mode, facing);
    return TestButton(n, mode);
}

bool CVeskModuleInput::TestSector(std::uint32_t action, std::uint32_t type, float facing) const {
    float c = 0.0f;
    // Type 14 takes the angle from the stick itself and ignores the facing. The sign of the second
    // axis is flipped so that a stick pushed up, which reads negative, gives 0.
    if (type == 14)
        c = std::atan2(static_cast<float>(GetAnalogA()), -static_cast<float>(GetAnalogB()));
    else
        c = GetMoveAngle() - facing;
    c = WrapInputAngle(c);
    const float a = std::fabs(c);
    std::uint32_t sector = 0;
    // Each sector is a quarter turn wide and centred on its direction. A move angle of 2.0 with a
    // facing of 0.5 gives 1.5, which lies between 0.785 and 2.356 on the positive side: sector 2,
    // matched by action 38.
    if (a < 0.7853982f)
        sector = 0;
    else if (a >= 2.3561945f)
        sector = 1;
    else
        sector = c >= 0.7853982f ? 2 : 3;
    return action == sector + 36;
}

bool CVeskModuleInput::TestDirection(std::uint32_t action, std::uint32_t type, float facing) const {
    if (type == 3) return !HasMoveAngle();
    if (!HasMoveAngle()) return false;
    if (action == 40) return true;
    return TestSector(action, type, facing);
}

void CVeskModuleInput::GetSnapshot(S_INPUT_SNAPSHOT* out) const {
    *out = S_INPUT_SNAPSHOT{};
    out->moveAngle = GetMoveAngle();
    out->pressed = m_sets[kPressedSet];
    out->held = m_sets[kHeldSet];
    out->released = m_sets[kReleasedSet];
    out->heldThroughWindow = HeldThroughWindow();
    out->latched = m_sets[kLatchedSet];
    out->reserved = -1;
    // The snapshot field has 16 bits, so a larger count is held at 65535 instead of wrapping:
    // 70000 is reported as 65535.
    out->activityCount = static_cast<std::uint16_t>(m_activityCount > 0xFFFFu ? 0xFFFFu : m_activityCount);
}

// --- CVeskModuleInputSync ---

void CVeskModuleInputSync::Term() {
    m_source = nullptr;
    CVeskModuleInput::Term();
}

void CVeskModuleInputSync::Update() {
    // The copy must come before the base update, which splits the word into sets. Only the word
    // and the angle are taken over; history, latch and activity count are this module's own.
    // Without a source the module keeps the values it was given.
    if (m_source != nullptr) {
        SetMoveAngle(m_source->GetMoveAngle());
        SetButtons(m_source->GetButtons());
    }
    CVeskModuleInput::Update();
}

// --- gesture detectors ---

void CVeskFuncInputRotaryInput::Detect(std::int32_t x, std::int32_t y) {
    if ((m_rotaryFlags & 0x10u) == 0) return;
    // A centred stick drops the turn in progress but keeps the turns already counted.
    if (x == 0 && y == 0) {
        m_rotaryFlags &= 0xF0u;
        m_rotaryDirection = 0;
        return;
    }
    std::uint32_t q = 0;
    // The two diagonals cut the stick's plane into quadrants 0 up, 1 right, 2 down and 3 left,
    // with y negative at the top. For example (100, 20) has a positive sum and x not below y, so
    // it is quadrant 1.
    if (x + y > 0)
        q = x < y ? 2 : 1;
    else
        q = x < y ? 3 : 0;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << q);
    const std::uint8_t next = static_cast<std::uint8_t>(1u << ((q + 1) % 4));
    const std::uint8_t previous = static_cast<std::uint8_t>(1u << ((q + 3) % 4));
    const std::uint8_t visited = m_rotaryFlags & 0x0Fu;
    if (m_rotaryDirection != 1 && m_rotaryDirection != 2) {
        if (visited == 0) {
            m_rotaryFlags |= bit;
        } else if ((visited & bit) != 0) {
        } else if ((visited & (next | previous)) != 0) {
            // The sense follows from where the stick came from: in quadrant 2 with 1 already
            // visited, the previous one is set, which gives 1, towards higher numbers.
            m_rotaryDirection = (visited & next) != 0 ? 2 : 1;
            m_rotaryFlags |= bit;
        } else {
            // The stick jumped to the opposite quadrant, which shows no sense of turning, so the
            // search starts again with no quadrant marked.
            m_rotaryFlags &= 0xF0u;
        }
        return;
    }
    m_rotaryFlags |= bit;
    if ((m_rotaryFlags & 0x0Fu) == 0x0Fu) {
        if (m_turnCount < 0xFFFFu) ++m_turnCount;
        m_rotaryDirection = 0;
        // The current quadrant opens the next turn. Going 0, 1, 2, 3 counts one turn on reaching
        // 3, and 0, 1, 2 after that completes the second.
        m_rotaryFlags = static_cast<std::uint8_t>((m_rotaryFlags & 0xF0u) | bit);
    } else if ((m_rotaryDirection == 1 && (visited & next) != 0) ||
               (m_rotaryDirection == 2 && (visited & previous) != 0)) {
        // Meeting a visited quadrant ahead in the current sense means that the stick went back, so
        // the turn restarts from here without being counted.
        m_rotaryDirection = 0;
        m_rotaryFlags = static_cast<std::uint8_t>((m_rotaryFlags & 0xF0u) | bit);
    }
}

void CVeskFuncInputFlickInput::Detect(std::int32_t x, std::int32_t y, float step) {
    if ((m_flickFlags & 0x20u) == 0) return;
    const std::int32_t r2 = x * x + y * y;
    if ((m_flickFlags & 0x40u) == 0) {
        m_flickFlags |= 0x40u;
        // A stick already outside radius 50 when detection starts must first come back inside it,
        // so a push that began earlier is not taken for a flick.
        if (r2 > 2500) m_flickFlags |= 0x80u;
    }
    if ((m_flickFlags & 0x80u) != 0) {
        if (r2 <= 2500) m_flickFlags &= static_cast<std::uint8_t>(~0x80u);
        return;
    }
    if ((m_flickFlags & 0x10u) != 0) return;
    m_flickTime += step;
    const bool direction = (m_flickFlags & 0x0Eu) != 0;
    if (x == 0 && y == 0 && !direction) return;
    if ((m_flickFlags & 0x01u) == 0) {
        if (r2 <= 900) return;
        m_flickFlags |= 0x01u;
        // The clock starts when the stick first leaves radius 30. Reaching radius 125 must then
        // happen within 10 units of the scaled frame step.
        m_flickTime = 0.0f;
    }
    if (!direction && r2 >= 15625 && m_flickTime <= 10.0f) {
        const float a = std::atan2(std::fabs(static_cast<float>(y)), std::fabs(static_cast<float>(x)));
        // Up to 60 degrees from the horizontal axis counts as sideways: (-110, 60) has a squared
        // radius of 15700 and an angle of about 29 degrees, so bit 1 is set. The clock restarts
        // for the way back.
        if (a <= 1.0471976f) {
            m_flickFlags |= x < 0 ? 0x02u : 0x04u;
            m_flickTime = 0.0f;
        } else if (y >= 0) {
            m_flickFlags |= 0x08u;
            m_flickTime = 0.0f;
        }
        return;
    }
    // The return to radius 30 has 14 units, including time spent at the edge. Bit 4 then ends
    // detection until the flags are reset.
    if (direction && r2 <= 900 && m_flickTime <= 14.0f) m_flickFlags |= 0x10u;
}

// --- CVeskModuleInputPad ---

void CVeskModuleInputPad::Init() {
    m_padIndex = 0;
    m_rotaryDirection = 0;
}

void CVeskModuleInputPad::Term() {
    m_turnCount = 0;
    m_rotaryFlags = 0;
    m_rotaryDirection = 0xFF;
    m_flickTime = 0.0f;
    m_flickFlags = 0;
    m_padIndex = 2;
    m_finalStick[0] = m_finalStick[1] = 0;
    m_moveStick[0] = m_moveStick[1] = 0;
    m_secondStick[0] = m_secondStick[1] = 0;
    CVeskModuleInput::Term();
}

bool CVeskModuleInputPad::ReadsPad() const {
    return IsPlayerControlled() && (InputBattleFlags() & (kBattleFlag19 | kBattleFlag20)) == 0;
}

void CVeskModuleInputPad::BeginFrame() {
    // A player's pad refreshes its values itself; only while the battle holds the
    // pads (flags 19, 20) are they cleared like anyone's.
    if (IsPlayerControlled()) {
        if (!GetActionWorld().HasBattleEnv()) return;
        if ((InputBattleFlags() & (kBattleFlag19 | kBattleFlag20)) == 0) return;
    }
    CVeskModuleInput::BeginFrame();
}

void CVeskModuleInputPad::ResetRotaryInput() {
    if ((m_rotaryFlags & 0x10u) == 0) return;
    m_turnCount = 0;
    // This clears the enable bit as well, so detection stays off until it is enabled again.
    m_rotaryFlags = 0;
    m_rotaryDirection = 0;
}

void CVeskModuleInputPad::ResetFlickInput() {
    if ((m_flickFlags & 0x20u) == 0) return;
    m_flickTime = 0.0f;
    m_flickFlags = 0;
}

std::uint64_t CVeskModuleInputPad::FilterPadActions(std::uint64_t word) const {
    constexpr std::uint64_t kPadOff = (std::uint64_t{1} << 35) | (std::uint64_t{1} << 51);
    return (InputBattleFlags() & kPadOff) != 0 ? 0 : word;
}

std::uint64_t CVeskModuleInputPad::ExpandModifierCombos(std::uint64_t word) const {
    static constexpr std::uint32_t kModifiers[4][5] = {
        {4, 5, 6, 7, 8}, {15, 18, 19, 20, 21}, {9, 23, 24, 25, 26}, {12, 27, 28, 29, 30}};
    static constexpr std::uint32_t kBasics[4] = {0, 1, 3, 2};
    for (const auto& row : kModifiers) {
        // Only the modifier's hold matters, not its press. With 4 held, a press of basic action 3
        // at bit 3 also sets bit 7, and its hold at bit 34 sets bit 38. The basic bits stay set,
        // and no combo number is itself a modifier or a basic action, so the row order does not
        // matter.
        if (((word >> (31 + row[0])) & 1u) == 0) continue;
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t basic = kBasics[i];
            const std::uint32_t combo = row[i + 1];
            if (((word >> basic) & 1u) != 0) word |= std::uint64_t{1} << combo;
            if (((word >> (31 + basic)) & 1u) != 0) word |= std::uint64_t{1} << (31 + combo);
        }
    }
    return word;
}

void CVeskModuleInputPad::UpdateButtons() {
    if (ReadsPad()) {
        const CPadManager* pads = CPadManager::Instance();
        std::uint64_t word = pads != nullptr ? pads->GetActionBits(m_padIndex) : 0;
        word = FilterPadActions(word);
        word = ExpandModifierCombos(word);
        const std::uint32_t actor = InputActorIndex(m_status);
        word = GetActionWorld().FilterSceneInput(word, actor);
        if (CVeskPlayerCommandState* assist = GetPlayerCommandState()) {
            SAssistUnit unit;
            unit.action = m_status != nullptr && m_status->GetActor() != nullptr ? m_status->GetActor()->GetActionModule()
                                                                                 : nullptr;
            unit.actorIndex = actor;
            unit.motionSet = m_status != nullptr ? static_cast<std::uint32_t>(m_status->GetMotionSetId()) : 0;
            unit.gaugeFull = actor <= 315 && GetActionWorld().IsUnitGaugeFullAndFlag30(actor) ? 1 : 0;
            word = assist->ProcessButtons(word, unit);
        }
        bool keep3 = false;
        // The block comes after the command assist, which therefore still receives the word on a
        // blocked frame. With keep3 the mask 8 leaves only the press of action 3 and removes all
        // holds.
        if (IsPadInputBlocked(m_status, &keep3))
            word = 0;
        else if (keep3)
            word &= 8;
        // The hook runs last, so whatever it leaves in the word is stored without further
        // filtering.
        if (m_inputHook != nullptr) m_inputHook(m_padIndex, &word, nullptr, nullptr, nullptr);
        SetButtons(word);
    }
    CVeskModuleInput::UpdateButtons();
}

void CVeskModuleInputPad::UpdateSticks() {
    if (!ReadsPad()) return;
    const CPadManager* pads = CPadManager::Instance();
    auto stick = [pads, this](std::uint32_t axis) {
        return pads != nullptr ? static_cast<std::int32_t>(pads->GetGameStick(m_padIndex, axis)) - 127 : 0;
    };
    float x = static_cast<float>(stick(kStickLeftX));
    float y = static_cast<float>(stick(kStickLeftY));
    bool keep3 = false;
    const bool blockedByFlags = IsPadInputBlocked(m_status, &keep3) || keep3;
    const bool blocked = blockedByFlags || GetActionWorld().IsBattleEnvStickBlocked();
    if (blocked) x = y = 0.0f;
    m_moveStick[0] = ClampStick(x);
    m_moveStick[1] = ClampStick(y);
    // The stick's x is the view's right; its y reads negative when pushed up (the raw
    // byte is 0 at the top, as the snapshot's angle takes it), so the view's forward on
    // the ground is -y: pushed up, a unit walks the way the camera looks.
    const Vector4 stickIn{x, 0.0f, -y, 0.0f};
    // The output starts as a copy of the input because the transform may do nothing, as in the
    // plain pad or with no view bound.
    Vector4 stickOut = stickIn;
    TransformByView(&stickOut, &stickIn);
    x = static_cast<float>(ClampStick(stickOut.x));
    y = static_cast<float>(ClampStick(stickOut.z));
    float campX = 0.0f;
    float campY = 0.0f;
    // The override is applied after the block, so it moves the unit even when the stick was
    // zeroed; only the assist below is skipped then.
    if (GetActionWorld().GetCampStickOverride(&campX, &campY)) {
        x = campX;
        y = campY;
        m_moveStick[0] = ClampStick(x);
        m_moveStick[1] = ClampStick(y);
    }
    if (!blocked) {
        const float a = (x == 0.0f && y == 0.0f) ? kNoInputAngle : std::atan2(x, y);
        if (CVeskPlayerCommandState* assist = GetPlayerCommandState()) {
            const std::uint32_t actor = InputActorIndex(m_status);
            assist->m_stickAngle = a;
            assist->UpdateNoAssistArea(actor, a);
            if (assist->IsAssistFacingActive(actor)) {
                const float f = assist->GetAssistFacing(actor, a);
                if (f != kNoInputAngle) {
                    // Sine goes to x and cosine to y because angles here are atan2(x, y), with 0
                    // along positive y. The move angle worked out below thus comes back as about
                    // f.
                    x = 127.0f * SinApprox(f);
                    y = 127.0f * CosApprox(f);
                    m_moveStick[0] = ClampStick(x);
                    m_moveStick[1] = ClampStick(y);
                } else {
                    x = y = 0.0f;
                    m_moveStick[0] = m_moveStick[1] = 0;
                }
            }
        }
    }
    m_finalStick[0] = static_cast<std::int16_t>(x);
    m_finalStick[1] = static_cast<std::int16_t>(y);
    float angle = (m_finalStick[0] != 0 || m_finalStick[1] != 0)
                      ? std::atan2(static_cast<float>(m_finalStick[0]), static_cast<float>(m_finalStick[1]))
                      : kNoInputAngle;
    // The hook comes before the angle is stored and the detectors run, so its changes reach both.
    if (m_inputHook != nullptr) m_inputHook(m_padIndex, nullptr, &angle, &m_moveStick[1], &m_moveStick[0]);
    SetMoveAngle(angle);
    CVeskFuncInputRotaryInput::Detect(m_moveStick[0], m_moveStick[1]);
    CVeskFuncInputFlickInput::Detect(m_moveStick[0], m_moveStick[1], GetScaledFrameStep());
    // Only the battle and unit flags silence the second stick. The separate stick block of the
    // battle environment affects the first stick alone.
    if (blockedByFlags) {
        m_secondStick[0] = m_secondStick[1] = 0;
    } else {
        m_secondStick[0] = static_cast<std::int16_t>(ClampStickInt(stick(kStickRightX)));
        m_secondStick[1] = static_cast<std::int16_t>(ClampStickInt(stick(kStickRightY)));
    }
}

bool CVeskModuleInputPad::TestDirection(std::uint32_t action, std::uint32_t type, float facing) const {
    if (!ReadsPad()) return CVeskModuleInput::TestDirection(action, type, facing);
    if (type == 3) return !HasMoveAngle();
    // Types 10 to 14 go on without a move angle, because a flick is complete only once the stick
    // is back near the centre, where it may give no direction.
    if ((type < 10 || type > 14) && !HasMoveAngle()) return false;
    if (action != 40 && !TestSector(action, type, facing)) return false;
    // Lengths are compared squared: 3600 is radius 60 and 14400 is radius 120. A stick at (36, 48)
    // gives exactly 3600, so types 4 and 7 accept it and type 8 does not.
    const std::int32_t m = GetAnalogA() * GetAnalogA() + GetAnalogB() * GetAnalogB();
    switch (type) {
    case 4:
    case 14: return m >= 3600;
    case 5: return m >= 14400;
    case 7: return m >= 3600 && m <= 14399;
    case 8: return m < 3600;
    case 9: return (m_rotaryFlags & 0x10u) != 0 && m_turnCount >= 1;
    case 10: return (m_flickFlags & 0x12u) == 0x12u;
    case 11: return (m_flickFlags & 0x14u) == 0x14u;
    case 12: return (m_flickFlags & 0x18u) == 0x18u;
    default: return false;
    }
}

void CVeskModuleInputPad::RequestVibration(std::uint32_t kind) {
    if (kind > 5 || !ReadsPad()) return;
    const CGameSaveData* game = GetCurrentGameData();
    // Without save data the vibration is allowed; only an option value of 1 turns it off.
    if (game != nullptr && game->options.GetFlagOption(16) == 1) return;
    CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    // {motor 0 frames, motor 1 frames, motor 1 level}; 0 frames leave the motor alone.
    static constexpr std::uint32_t kVibrations[6][3] = {{4, 0, 0},  {60, 40, 200}, {0, 15, 200},
                                                        {15, 0, 0}, {3, 7, 50},    {10, 20, 128}};
    const auto& v = kVibrations[kind];
    if (v[0] != 0) pads->SetVibration(m_padIndex, 0, v[0], 1);
    if (v[1] != 0) pads->SetVibration(m_padIndex, 1, v[1], v[2]);
}

void CVeskModuleInputPad::GetSnapshot(S_INPUT_SNAPSHOT* out) const {
    // The base call must come first, since it resets the whole structure and would wipe the pad's
    // fields and flags.
    CVeskModuleInput::GetSnapshot(out);
    if (!ReadsPad()) return;
    out->flags |= 0x01u;
    // Negative values keep their 16-bit pattern, so -127 is stored as 65409 and a reader has to
    // cast it back to signed.
    out->stickX = static_cast<std::uint16_t>(m_moveStick[0]);
    out->stickY = static_cast<std::uint16_t>(m_moveStick[1]);
    out->stickAngle = std::atan2(static_cast<float>(m_moveStick[0]), -static_cast<float>(m_moveStick[1]));
    if ((m_rotaryFlags & 0x10u) != 0 && m_turnCount >= 1) out->flags |= 0x08u;
    if ((m_flickFlags & 0x12u) == 0x12u) out->flags |= 0x10u;
    if ((m_flickFlags & 0x14u) == 0x14u) out->flags |= 0x20u;
    if ((m_flickFlags & 0x18u) == 0x18u) out->flags |= 0x40u;
}

void CVeskModuleInputPad::ClearButtonBit(std::uint32_t action) {
    for (std::uint32_t set = kPressedSet; set <= kLatchedSet; ++set) {
        // Clearing the held bit also means that the next update reports no release for the action.
        // The action word itself is not changed, so a hold still in it comes back with that
        // update.
        if (std::uint32_t* word = SetWordOf(set, action)) *word &= ~(1u << (action % 32));
    }
}

template <class Pad>
void CVeskModuleInputPadViewTmpl<Pad>::TransformByView(Vector4* out, const Vector4* in) const {
    // With no view bound the output is left untouched, so the caller has to fill it beforehand.
    if (m_view == nullptr) return;
    Vector4Transform(out, &m_view->rotation, in);
}

// The transform's body is visible only in this source file, so a view template over another pad
// class needs its own instantiation here.
template class CVeskModuleInputPadViewTmpl<CVeskModuleInputPad>;
