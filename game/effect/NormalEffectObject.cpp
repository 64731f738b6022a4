/*
 * Ties one game-side instance to one engine effect and runs it from creation to release. Create
 * binds an engine object with its elements inactive, Step advances it or idles it once nothing is
 * alive, and the draw calls decide whether it joins a pass. Bits in m_state and m_placementFlags
 * carry the play, skip and pass choices between these calls. StopAndReset, and in Step the colour
 * override and the idling, wait while the channel is busy. ReleaseEngineEffect must run before
 * Reset, which only forgets the engine pointer.
 */
#include "game/effect/NormalEffectObject.h"

#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/draw/EffectChannel.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "game/effect/EffFixedSizeAllocator.h"
#include "source/system/Random.h"

namespace Effect {

namespace {

constexpr std::uint32_t kIdCount = static_cast<std::uint32_t>(kEffectIdCount);
// Ids in this range, both ends included, are created without an allocator slot.
constexpr std::int32_t kGeneralIdFirst = 1380, kGeneralIdLast = 1659;

} // namespace

void CNormalEffectObject::Reset() {
    m_effectId = -1;
    // The outside handle is invalidated before the pointer to it is dropped; afterwards this
    // instance could no longer reach it.
    if (m_handle != nullptr) *m_handle = EffectHandle{0xFFFF, 0xFFFF};
    m_handle = nullptr;
    m_state = m_placementFlags = 0;
    m_attachNode = 0;
    m_releaseCountdown = -1;
    m_engine = nullptr;
    m_nextPending = m_nextOfId = nullptr;
    m_timeCarry = 0.0f;
    m_rateMode = -1;
    m_throttle = m_groupFlag = m_frameCounter = 0;
    m_attachOwner = nullptr;
    ForgetColourOverride();
}

// Invalidates the outside handle but stays linked to it, unlike Reset.
void CNormalEffectObject::ClearHandle() {
    if (m_handle != nullptr) *m_handle = EffectHandle{0xFFFF, 0xFFFF};
}

bool CNormalEffectObject::Create(std::uint32_t id, const fzgl::CEffectData* data, fzgl::CResource* shared,
                                 fzgl::CEffectSystem* engine, CEffFixedSizeAllocator* slots,
                                 std::uint8_t attributeByte1) {
    if (id >= kIdCount || data == nullptr || engine == nullptr) return false;
    const bool inSlot = static_cast<std::int32_t>(id) < kGeneralIdFirst || static_cast<std::int32_t>(id) > kGeneralIdLast;
    // The slot has to be open before the engine object is created with this allocator. Ids 1379
    // and 1660 need one, 1380 to 1659 pass null instead.
    if (inSlot && (slots == nullptr || !slots->OpenSlot())) return false;
    fzgl::CEffectObject* object = engine->CreateEffectObject(data, shared, inSlot ? slots : nullptr);
    if (object == nullptr) {
        // The engine gives back what it took; the slot itself closes here.
        if (inSlot) slots->CloseCurrentSlot();
        return false;
    }
    // Idle until played.
    object->SetElementsActive(false);
    m_engine = object;
    m_effectId = static_cast<std::int32_t>(id);
    m_state = 0;
    m_attachNode = 0;
    m_attachOwner = nullptr;
    m_releaseCountdown = -1;
    m_groupFlag = m_throttle = 0;
    m_rateMode = 0;
    // A random starting count spreads throttled effects over different frames, even when they are
    // created together.
    m_frameCounter = static_cast<std::uint8_t>(RandomInt(4));
    // Must follow the m_engine assignment, because the candidate test asks the engine object and
    // answers false without one. The flag puts the instance in draw group 2.
    if (attributeByte1 >= 2 && attributeByte1 <= 4 && IsSecondPassCandidate()) m_groupFlag = 1;
    // A fresh engine effect: an override set while unbound applies at the first step.
    m_sizeBaseCount = 0;
    return true;
}

bool CNormalEffectObject::ReleaseEngineEffect() {
    if (m_engine == nullptr) return true;
    // Detached while the reference is still held; after the release below the object may be gone.
    m_engine->SetSharedResource(nullptr);
    fzgl::ReleaseEffectRef(m_engine);
    m_engine = nullptr;
    return true;
}

void CNormalEffectObject::StopAndReset() {
    // Nothing changes while the channel is busy, not even the flags, so the caller has to call
    // again later.
    if (IsChannelBusy()) return;
    if (m_engine != nullptr) {
        // Stopped at once. The elements' reset serves only an engine effect that outlives
        // this instance (another holder keeps a reference): the last reference goes in the
        // release that follows, and rebuilding every element for it would be wasted.
        m_engine->SetPlayState(false);
        m_state &= static_cast<std::uint8_t>(~(kPlaying | kStopping));
        m_engine->SetElementsActive(false);
        if (m_engine->m_refCount > 1) m_engine->ResetElements();
        m_engine->SetVisible(false);
    }
    DropAttachment();
    m_state = m_placementFlags = 0;
    m_releaseCountdown = -1;
}

// Unlike StopAndReset this does not test the channel, keeps the attachment and resets the elements
// whatever the reference count. The caller must have stopped the effect already.
void CNormalEffectObject::ClearAfterStop() {
    m_state = m_placementFlags = 0;
    m_releaseCountdown = -1;
    if (m_engine != nullptr) m_engine->ResetElements();
}

bool CNormalEffectObject::IsAnyElementAlive() const { return m_engine != nullptr && m_engine->IsAnyElementAlive(); }

bool CNormalEffectObject::Step(float dt, std::uint32_t steps) { return Step(dt, steps, nullptr); }

// The result is true on every path; what happened shows in m_state, where kStepped marks a step
// that was not frozen.
bool CNormalEffectObject::Step(float dt, std::uint32_t steps, fzgl::CEffectChannel* channel) {
    if (m_engine == nullptr) return true;
    if (m_overridePending != 0 && !IsChannelBusy()) ApplyColourOverrideNow();
    // Tested before the frozen check, so a frozen effect with nothing left alive still goes idle.
    if (!IsChannelBusy() && !IsAnyElementAlive()) {
        // Played out: idle, its elements held inactive until it is played again or let go.
        if (IsStopping()) {
            m_engine->SetPlayState(false);
            m_state &= static_cast<std::uint8_t>(~kStopping);
        }
        DropAttachment();
        m_state &= static_cast<std::uint8_t>(~(kDetachWhenFinished | kHoldPlacement | kPlaying));
        m_engine->SetElementsActive(false);
        m_engine->ResetElements();
        return true;
    }
    if (m_rateMode == 1) return true; // frozen
    m_state |= kStepped;
    bool advance = true;
    // A throttled effect advances on every second, third or fourth frame for modes 0, 2 and 3. At
    // count 6, modes 0 and 2 advance and mode 3 waits. Any other mode holds it still.
    if (m_throttle != 0) {
        switch (m_rateMode) {
        case 0: advance = m_frameCounter % 2 == 0; break;
        case 2: advance = m_frameCounter % 3 == 0; break;
        case 3: advance = m_frameCounter % 4 == 0; break;
        default: advance = false; break;
        }
    }
    // The carried time is used up only by an advance; a throttled frame leaves it for the next
    // one. With a channel the work is posted there instead of being run in this loop.
    if (advance && channel != nullptr) {
        channel->PostAdvance(m_engine, dt + m_timeCarry, fzgl::kEffectEntrySubSteps, steps);
        m_timeCarry = 0.0f;
    } else if (advance) {
        for (std::uint32_t n = 0; n < steps; ++n) m_engine->Advance(dt + m_timeCarry);
        m_timeCarry = 0.0f;
    }
    // Counts throttled frames too, otherwise a count that fails the test would never move on.
    // Frozen frames return earlier and are not counted.
    ++m_frameCounter;
    return true;
}

// Asking uses up the skip bit, so call it once per draw turn and not as a plain test. When two
// passes ask in a row, only the first is refused.
bool CNormalEffectObject::TakeDrawTurn(std::int32_t pass) {
    if ((m_state & kSkipNextDraw) != 0) {
        m_state &= static_cast<std::uint8_t>(~kSkipNextDraw);
        return false;
    }
    // Bit 4 admits pass 0 only and bit 8 pass 1 only; with neither set, both passes draw.
    if (((m_placementFlags & 4u) != 0 && pass != 0) || ((m_placementFlags & 8u) != 0 && pass != 1)) return false;
    return m_engine != nullptr;
}

bool CNormalEffectObject::RegisterDraw(fzgl::CDX11EffectDisplayList* list, std::int32_t pass) {
    // The turn is taken before the list is tested, so a null list still clears a pending skip.
    if (!TakeDrawTurn(pass) || list == nullptr) return false;
    list->RegisterEffectObject(m_engine);
    return true;
}

void CNormalEffectObject::SetFlag(std::uint32_t bit, bool on) {
    // Bit 7 cannot be changed through here; higher numbers would fall outside the 8-bit mask.
    if (bit > 6) return;
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    m_state = on ? static_cast<std::uint8_t>(m_state | mask) : static_cast<std::uint8_t>(m_state & ~mask);
}

void CNormalEffectObject::SetPassMode(std::int32_t mode) {
    // 12 is both pass bits, cleared first so that at most one is set. A mode other than 0 or 1
    // leaves neither, which GetPassMode reports as 2.
    m_placementFlags &= static_cast<std::uint8_t>(~12u);
    if (mode == 0) m_placementFlags |= 4u;
    if (mode == 1) m_placementFlags |= 8u;
}

std::int32_t CNormalEffectObject::GetPassMode() const {
    if ((m_placementFlags & 4u) != 0) return 0;
    if ((m_placementFlags & 8u) != 0) return 1;
    return 2;
}

// Stops at 0, where CanRelease can see it. The idle value -1 is never counted, so an instance
// without a countdown does not become releasable.
std::int16_t CNormalEffectObject::TickReleaseCountdown() {
    if (m_releaseCountdown > 0) --m_releaseCountdown;
    return m_releaseCountdown;
}

bool CNormalEffectObject::CanRelease() const {
    // A second reference to the engine effect holds the release back even after the countdown
    // ends.
    return m_releaseCountdown == 0 && (m_engine == nullptr || m_engine->m_refCount <= 1);
}

bool CNormalEffectObject::IsSecondPassCandidate() const { return m_engine != nullptr && m_engine->IsSecondPassCandidate(); }

std::uint32_t CNormalEffectObject::GetDrawGroup() const {
    // These ids are tested first, so they stay in group 1 even with the group flag set.
    if ((m_effectId >= 2580 && m_effectId <= 2586) || m_effectId == 2589) return 1;
    return m_groupFlag != 0 ? 2u : 0u;
}

bool CNormalEffectObject::IsSurfaceFollowId() const {
    // Matches ids 2720, 2725, 2733 to 2736 and 2746.
    switch (m_effectId - 2720) {
    case 0: case 5: case 13: case 14: case 15: case 16: case 26: return true;
    default: return false;
    }
}

// The two links are separate, so one instance can stand in both chains at once. Other kinds read
// as null, and SetLink ignores them.
CNormalEffectObject* CNormalEffectObject::GetLink(std::uint32_t kind) const {
    return kind == 0 ? m_nextPending : kind == 1 ? m_nextOfId : nullptr;
}

void CNormalEffectObject::SetLink(std::uint32_t kind, CNormalEffectObject* next) {
    if (kind == 0) m_nextPending = next;
    if (kind == 1) m_nextOfId = next;
}

} // namespace Effect
