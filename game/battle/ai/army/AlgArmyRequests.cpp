// The requests that turn the think's choices into the facing and input bits the next
// per-frame step hands to the actor. Buttons below bit 31 are mirrored 31 bits up, where
// a forced request (flag bit 14) keeps them open through the step's mask.
#include "game/battle/ai/army/AlgArmy.h"

namespace {

constexpr std::uint64_t kBit(std::uint32_t n) { return 1ull << n; }
constexpr std::uint64_t kTurnBits = kBit(2) | kBit(33);

} // namespace

// Replaces the whole word, so climb bits or bit 35 requested earlier are lost and belong after
// this call.
void CAlgArmy::RequestButtons(std::uint64_t buttons, bool forced) {
    const std::uint64_t raised = buttons << 31;
    if (forced) {
        // Any overlap with the mirrored bits counts as already pending, and the word and flags
        // stay untouched. Button 3 tests bit 34.
        if ((m_inputButtons & raised) != 0) return;
        m_flags |= Bit(14);
    } else {
        m_flags &= ~Bit(14);
    }
    m_inputButtons = buttons | raised;
}

void CAlgArmy::RequestInput(std::uint64_t buttons, bool forced) { RequestButtons(buttons, forced); }

void CAlgArmy::RequestClimb() {
    // Taken before the word changes. If bit 44 is still set but bit 13 has gone, only bit 44 is
    // kept and the button is not pressed afresh.
    const bool held = (m_inputButtons & (kBit(13) | kBit(44))) != 0;
    m_inputButtons &= ~(kBit(14) | kBit(45));
    m_inputButtons |= kBit(44) | (held ? 0 : kBit(13));
    m_flags |= Bit(15);
}

void CAlgArmy::RequestDescend() {
    const bool held = (m_inputButtons & (kBit(14) | kBit(45))) != 0;
    // Climb and descend exclude each other, so the opposite pair goes first.
    m_inputButtons &= ~(kBit(13) | kBit(44));
    m_inputButtons |= kBit(45) | (held ? 0 : kBit(14));
    m_flags |= Bit(15);
}

void CAlgArmy::ClearClimbInput() {
    m_flags &= ~Bit(15);
    m_inputButtons &= ~(kBit(13) | kBit(14) | kBit(44) | kBit(45));
}

void CAlgArmy::RequestInputBit35() {
    m_flags |= Bit(16);
    // The mirrored half of button 4, set without bit 4 itself.
    m_inputButtons |= kBit(35);
}

void CAlgArmy::ClearInputRequest() {
    // Facing survives this; ClearFacingAndInput drops both.
    m_flags &= ~(Bit(14) | Bit(15));
    m_inputButtons = 0;
}

void CAlgArmy::ClearFacingAndInput() {
    m_flags &= ~(Bit(13) | Bit(14) | Bit(15));
    m_facing = kNoAngle;
    m_facingLocked = 0;
    m_inputButtons = 0;
}

void CAlgArmy::SetFacingLocked(float angle, std::uint8_t locked, bool clearTurnBits) {
    if (clearTurnBits) m_inputButtons &= ~kTurnBits;
    m_flags |= Bit(13);
    m_facing = angle;
    m_facingLocked = locked;
}

void CAlgArmy::SetFacingAndInput(std::uint64_t buttons, bool forced, float angle, std::uint8_t locked) {
    m_flags |= Bit(13);
    m_facing = angle;
    // Must precede RequestButtons: a leftover bit 33 would make a forced request for button 2
    // return early.
    m_inputButtons &= ~kTurnBits;
    m_facingLocked = locked;
    RequestButtons(buttons, forced);
}

void CAlgArmy::SetInputWithFacingValue(std::uint64_t buttons, bool forced, float angle) {
    // The angle is stored but not marked as a facing request.
    m_flags &= ~Bit(13);
    m_facing = angle;
    m_facingLocked = 0;
    RequestButtons(buttons, forced);
}

void CAlgArmy::SetFacingValue(float angle) {
    m_flags &= ~(Bit(13) | Bit(14));
    m_facing = angle;
    m_facingLocked = 0;
    m_inputButtons = 0;
}

void CAlgArmy::RequestReactionInput() {
    m_flags &= ~Bit(13);
    m_facing = kNoAngle;
    m_facingLocked = 0;
    // Facing is already dropped by now, even when bit 46 shows the reaction is pending and the
    // buttons stay.
    if ((m_inputButtons & kBit(46)) != 0) return;
    m_flags |= Bit(14);
    m_inputButtons = kBit(15) | kBit(46);
}
