// What other modules ask the motion-node controller: the node attributes, the display
// columns, the clone display values and the tint colours.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/main/ExhibitionManager.h"

namespace {

// Backs attribute code 19. The set overlaps categories that have codes of their own, so a node of
// category 18 answers true to codes 19, 74 and 75 alike.
bool IsChargeCategory(std::uint8_t category) {
    switch (category) {
    case 3: case 4: case 6: case 7: case 17: case 18: case 20: case 29: case 43: case 45: return true;
    default: return false;
    }
}

} // namespace

// Zero stands both for no running node and for a node with no flag set; a caller that must tell
// them apart has to look at the node itself.
std::uint64_t CVeskModuleActionMotNode::GetNodeFlags() const {
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return 0;
    return CVeskNodeHeader(m_currentNode->nodeRecord).Flags();
}

// Byte 48 is read straight from the record, not through the header view. As with the flags, 0 is
// also the answer when no node runs.
std::int32_t CVeskModuleActionMotNode::GetNodeValue() const {
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr) return 0;
    return m_currentNode->nodeRecord[48];
}

// One numbered question maps to one test on the node header, the request bits, the state bits, the
// status or the taken link. Codes run from 0 to 96, and other modules pass them as plain numbers,
// so a case must keep its number and meaning. Several codes share an answer.
bool CVeskModuleActionMotNode::QueryNodeAttribute(std::int32_t code) const {
    // This guard comes before every code, so even those that read only request, state or status
    // bits answer false while no node runs.
    if (m_currentNode == nullptr || m_currentNode->nodeRecord == nullptr || code < 0 || code > 96) return false;
    const CVeskNodeHeader header(m_currentNode->nodeRecord);
    const auto node = [&header](std::uint32_t n) { return header.Bit(n); };
    const auto request = [this](std::uint32_t n) { return ((m_requestFlags >> n) & 1u) != 0; };
    const auto state = [this](std::uint32_t n) { return ((m_stateFlags >> n) & 1u) != 0; };
    // Unlike the request and state words, the status can be absent; its bits then read as clear.
    const auto status = [this](std::uint32_t n) { return m_status != nullptr && m_status->TestState(motreq::Bit(n)); };
    // The flags belong to the link that led into the node, so a node entered without a link
    // answers false to the codes built on them.
    const auto transition = [this](std::uint32_t n) {
        return m_takenLink != nullptr && CVeskNodeLink(m_takenLink).Flag(n);
    };
    const std::uint8_t c = header.Category();
    const std::uint8_t move = header.MoveMode();
    const std::uint8_t variant = header.Variant();
    const bool unit = IsUnitActor();
    switch (code) {
    case 0: case 6: return node(8);
    case 1: case 22: return node(7);
    case 2: return node(7) || node(23);
    case 3: return node(6) || request(51);
    case 4: case 23: return c == 0;
    case 5: return move == 1;
    case 7: return node(24) || c == 24 || c == 25;
    case 8: return node(20);
    case 9: return c == 5;
    // The unit test must stand before the cast: the timer exists only on the unit status class,
    // and && keeps other actors from reaching it. Codes 20 and 84 depend on the same order, the
    // latter by asking for code 10.
    case 10:
        return node(45) && unit && static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->GetFloatTimer() > 0.0f;
    case 11: return node(7) && node(20);
    case 12: return c == 1;
    // Needs node flag 7 and a move target below zero height; an actor without an active position
    // module answers false.
    case 13: {
        const CVeskModulePositionBase* position = GetActivePositionModule();
        return node(7) && position != nullptr && position->GetMoveTarget().y < 0.0f;
    }
    case 14: return node(37);
    case 15: return request(17);
    case 16: return c == 3;
    case 17: return c == 4;
    case 18: return c == 6;
    case 19: return IsChargeCategory(c);
    case 20: return unit && static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->IsGaugeAFull();
    case 21: return node(3);
    // The behaviour module's move order comes with the behaviour modules.
    case 24: return c == 0;
    case 25: case 27: return request(26);
    case 26: return false;
    case 28: return node(33);
    // Link flags 13, 14 and 17 count only while request bit 17 is up, so these codes turn false
    // when that bit drops although the taken link is still the same.
    case 29: return transition(13) && request(17);
    case 30: return transition(14) && request(17);
    case 31: return m_status != nullptr && (m_status->GetKind() == 9 || m_status->GetKind() == 10) && move == 4;
    case 32: return node(5);
    case 33: return c == 22;
    case 34: return node(31);
    case 35: return c == 45;
    case 36: return node(38);
    case 37: return node(43);
    case 38: return node(44);
    case 39: return node(39);
    case 40: return node(40);
    case 41: return node(42);
    // FLT_MAX marks that no hit angle is held. Zero is a real angle and answers true.
    case 42: return m_hitAngle != FLT_MAX;
    case 43: return c == 9 || c == 10 || c == 11 || c == 53;
    case 44: return c == 8;
    case 45: return transition(17) && request(17);
    // Wider than code 66, which looks at state bit 13 alone: here request bit 52 is enough by
    // itself.
    case 46: return request(52) || state(13);
    case 47: return c == 19;
    case 48: return c == 21;
    case 49: return node(16);
    case 50: return c == 30;
    case 51: return c == 26 || c == 27 || c == 28 || c == 44;
    case 52: return c == 32;
    case 53: return request(54);
    case 54: return node(10);
    case 55: return c == 33;
    case 56: return c == 14;
    case 57: return variant == 1;
    case 58: return c == 15;
    case 59: return node(6) && node(52);
    case 60: return c == 38;
    case 61: return node(53) && request(59);
    case 62: return node(53);
    case 63: return node(55);
    case 64: return c == 40;
    case 65: return state(0) || state(1) || state(2);
    case 66: return state(13);
    case 67: return variant == 2;
    case 68: return c == 42;
    case 69: return c == 43;
    case 70: return node(45) && !node(41) && status(34);
    case 71: return state(32);
    case 72: return node(34);
    case 73: return state(28);
    case 74: return c == 17 || c == 18;
    case 75: return c == 18;
    case 76: return c == 46;
    case 77: return c == 13 && state(14);
    case 78: return c == 49 && state(14);
    case 79: return c == 50;
    case 80: return c == 51;
    case 81: return c == 52;
    case 82: return c == 47;
    case 83: return node(56);
    // The method asks itself for code 10, one level deep, so skills 102, 103 and 104 count only
    // while that timer condition holds as well.
    case 84: {
        const std::int16_t skill = header.SkillId();
        return skill >= 102 && skill <= 104 && QueryNodeAttribute(10);
    }
    case 85: return c == 34;
    case 86: return c == 31;
    case 87: return state(45);
    case 88: return state(46);
    case 89: return state(33);
    case 90: return status(39);
    case 91: return state(48);
    case 92: return state(49);
    case 93: return state(58);
    case 94: return state(37);
    // Code 63 with category 39 taken out.
    case 95: return node(55) && c != 39;
    case 96: return c == 1 && move > 10;
    default: return false;
    }
}

// --- display columns ---

bool CVeskModuleActionMotNode::IsGatedQuery() const {
    // The flags count only when the world call succeeds; on failure the battle half is false and
    // only the view preparation can close the query.
    std::uint64_t flags = 0;
    const bool battleFlag8 = GetActionWorld().GetBattleEnvFlags(&flags) && ((flags >> 8) & 1u) != 0;
    return battleFlag8 || CExhibitionManager::IsPreparingViews();
}

// Tells whether the player's actor, not this one, runs a node of category 6, which is what code 18
// tests. QueryIdB, QueryIdD and QueryIdF use it to blank this actor's column. An actor that cannot
// be found counts as no.
bool CVeskModuleActionMotNode::PlayerHasAttribute18() const {
    const std::int32_t id =
        CExhibitionManager::IsPreparingViews() ? 0 : static_cast<std::int32_t>(GetPlayerUnitId(0));
    const CVeskDataBase* player = GetActorById(id);
    return player != nullptr && player->GetActionModule()->QueryNodeAttribute(18);
}

// Display columns run from 0 to 31 and -1 means none, here and in the queries below.
std::int32_t CVeskModuleActionMotNode::QueryIdA() const {
    if (IsGatedQuery() || !IsUnitActor()) return -1;
    // The slot is held unsigned, so a value of -1 would turn into a huge number and fail the 536
    // limit too, before it could index the world's table.
    const std::uint32_t army = GetArmySlotOfUnit(GetUnitId());
    if (army >= 536) return -1;
    const std::int32_t column = GetActionWorld().GetArmyDisplayColumn(army);
    return column >= 0 && column < 32 ? column : -1;
}

std::int32_t CVeskModuleActionMotNode::QueryIdB() const {
    if (IsGatedQuery()) return -1;
    // The player's attribute is asked before code 84, so it suppresses column 8 as well. QueryIdD
    // asks in the other order and still gives its fixed column.
    if (PlayerHasAttribute18()) return -1;
    if (QueryNodeAttribute(84)) return 8;
    const std::int32_t column = GetUnitStateColumnA(GetUnitId(), 1);
    return column >= 0 && column < 32 ? column : -1;
}

// A priority chain in which the first match wins, so moving a step changes what is shown. The out
// value is set before any return and is the accumulated time in every case except column 7.
std::int32_t CVeskModuleActionMotNode::QueryIdC(float* out) const {
    *out = GetAccumulatedTime();
    const std::int32_t unit = GetUnitId();
    const bool isUnit = IsUnitActor();
    std::uint64_t flags = 0;
    // IsGatedQuery is not used here because its two conditions differ for this query: battle flag
    // 8 still lets the director column through, while view preparation gives -1.
    if (GetActionWorld().GetBattleEnvFlags(&flags) && ((flags >> 8) & 1u) != 0) {
        const std::int32_t column = isUnit ? GetUnitDirectorColumn(unit, 0) : -1;
        return column >= 0 && column < 32 ? column : -1;
    }
    if (CExhibitionManager::IsPreparingViews()) return -1;
    if (m_timers[16] > 0.0f) return 13;
    if (m_timers[13] > 0.0f) return 11;
    // A stored value outside 0 to 31 means nothing is forced and the chain goes on. Timers 16 and
    // 13 outrank it; timer 12 comes much later.
    if (m_queryValueC >= 0 && m_queryValueC < 32) return m_queryValueC;
    if (isUnit && QueryUnitSpecialStatus(unit, false)) return GetPersonalFixByte16(unit) != 0 ? 10 : 19;
    if (isUnit) {
        const float a = GetUnitTimerFrames(unit, true);
        // The window is a tenth of the fade length, and the time handed out never falls below half
        // of it. With a length of 40, b is 4 and low is 2: a timer of 1 gives 2, a timer of 3
        // gives 3, and a timer of 5 skips column 7.
        const float b = 0.1f * GetActionWorld().GetSceneFadeLength(7);
        if (a > 0.0f && a <= b) {
            const float low = b * 0.5f;
            *out = a < low ? low : (a > b ? b : a);
            return 7;
        }
        if (IsFamilyRecordWordNot5(unit) && QueryNodeAttribute(10)) return 9;
    }
    if (m_timers[12] > 0.0f) return 12;
    if (isUnit) {
        // Last resort for units: the state column first, then the director column, each accepted
        // only within 0 to 31.
        std::int32_t column = GetUnitStateColumnB(unit, 0);
        if (column >= 0 && column < 32) return column;
        column = GetUnitDirectorColumn(unit, 0);
        if (column >= 0 && column < 32) return column;
    }
    return -1;
}

std::int32_t CVeskModuleActionMotNode::QueryIdD(std::int32_t key, float* out) const {
    *out = GetAccumulatedTime();
    if (IsGatedQuery()) return -1;
    if (QueryNodeAttribute(84)) return 18;
    // The stored column answers only the key it was stored with. Another key falls through to the
    // world's column, which is returned without the 0 to 31 check.
    if (m_queryValueD >= 0 && m_queryValueD <= 31 && key == m_queryKeyD) return m_queryValueD;
    if (PlayerHasAttribute18()) return -1;
    return GetActionWorld().GetUnitStateColumnOfKind(static_cast<std::uint32_t>(GetUnitId()), 4);
}

std::int32_t CVeskModuleActionMotNode::QueryIdE() const {
    if (IsGatedQuery()) return -1;
    // A stored value below 32 is returned as it stands and overrides all that follows; 32 or more
    // lets the query go on.
    if (m_queryValueE < 32) return m_queryValueE;
    const std::int32_t unit = GetUnitId();
    const bool isUnit = IsUnitActor();
    if (isUnit && QueryUnitSpecialStatus(unit, false)) {
        // Only bytes 0 and 1 have a column here. Other values go on to the timers, unlike
        // QueryIdC, which sends every nonzero byte to column 10.
        const std::int32_t byte16 = GetPersonalFixByte16(unit);
        if (byte16 == 0) return 4;
        if (byte16 == 1) return 3;
    }
    if (m_timers[11] > 0.0f) return 2;
    if (m_timers[12] > 0.0f) return 10;
    // The unit test also protects the status pointer. Ground states 1 and 2 give columns 0 and 1;
    // other ground states fall to the unit's own state column.
    if (isUnit && m_status->TestState(motreq::Bit(0) | motreq::Bit(1))) {
        const std::int32_t ground = GetUnitGroundState(unit);
        if (ground == 1) return 0;
        if (ground == 2) return 1;
    }
    const std::int32_t column = isUnit ? GetUnitStateColumnC(unit, 0) : -1;
    return column >= 0 && column < 32 ? column : -1;
}

std::int32_t CVeskModuleActionMotNode::QueryIdF() const {
    if (IsGatedQuery() || PlayerHasAttribute18()) return -1;
    return GetActionWorld().GetUnitStateColumnOfKind(static_cast<std::uint32_t>(GetUnitId()), 6);
}

// Kinds 26 to 33 write only the vector, so a caller must fill both floats beforehand. Without a
// status the kind is -1 and the defaults apply: a zero vector and 1 for both values.
void CVeskModuleActionMotNode::GetCloneLink(Vector4* vector, float* a, float* b) const {
    const std::int32_t kind = m_status != nullptr ? m_status->GetKind() : -1;
    if (kind >= 26 && kind <= 33) {
        // The clone kinds keep the caller's two values.
        *vector = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    // For kind 25 the world fills all three outputs; if it declines, the defaults below overwrite
    // them.
    if (kind == 25 && GetActionWorld().GetDirectorCyclePulse(0, 0.0f, vector, a, b)) return;
    *vector = {0.0f, 0.0f, 0.0f, 0.0f};
    *a = 1.0f;
    *b = 1.0f;
}

// Every index but 0 reads the second tint, so no index can leave the pair. The result refers to
// the controller's own storage and shows later changes.
const Vector4& CVeskModuleActionMotNode::GetScaleVector(std::uint32_t index) const {
    return m_tint[index == 0 ? 0 : 1];
}

// True means the slot exists, not that it is filled: an empty slot holds 0xFFFF and comes back as
// -1. On false the word is left untouched.
bool CVeskModuleActionMotNode::GetNodeSetWord(std::uint32_t index, std::int32_t* word) const {
    if (m_nodeSet == nullptr || index >= CVeskMotionCartridgeData::kSpecialSlotCount) return false;
    const std::uint16_t number = m_nodeSet->GetSpecialSlot(index);
    *word = number == 0xFFFF ? -1 : number;
    return true;
}

// Category 0 is a real category, tested by attribute codes 4 and 24, so a missing node has to be
// -1.
std::int32_t CVeskModuleActionMotNodeCommon::GetCurrentNodeCategory() const {
    return m_currentNode != nullptr ? CVeskNodeHeader(m_currentNode->nodeRecord).Category() : -1;
}

std::int32_t CVeskModuleActionMotNodeCommon::GetCurrentNodeVariant() const {
    return m_currentNode != nullptr && m_currentNode->nodeRecord != nullptr ? m_currentNode->nodeRecord[42] : 0;
}
