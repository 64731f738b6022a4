/*
 * Keeps a packed list of timed callbacks and counts each one down by the frame step. InitCall
 * fills a record, AddCall copies it into the list under a new id, and StepAll runs the calls that
 * have reached zero. Callbacks may remove calls while the list is being stepped, so calls are
 * tracked by id and not by position.
 */
#include "game/battle/RegularCall.h"

namespace {

constexpr std::uint32_t kCallCountdownCap = 0x7FFFFFFEu;

std::uint32_t CappedCountdown(std::uint32_t v) { return v < kCallCountdownCap ? v : kCallCountdownCap; }

} // namespace

bool InitCall(SRegularCall* call, std::uint32_t phase, std::uint32_t period, SRegularCall::Callback callback,
              std::uint32_t argument) {
    if (callback == nullptr || period == 0) return false;
    // The remainder keeps the first wait shorter than one period: phase 23 with period 10 starts
    // at 3. The check for period 0 above also guards this division.
    call->countdown = CappedCountdown(phase % period);
    call->argument = argument;
    call->period = period;
    call->callback = callback;
    return true;
}

void CRegularCallManager::Init() {
    for (SRegularCall& call : m_calls) call = SRegularCall{};
    m_count = 0;
    m_nextId = 0;
}

std::uint32_t CRegularCallManager::AddCall(const SRegularCall& call) {
    if (m_count >= kCapacity) return kNoId;
    const std::uint32_t id = m_nextId;
    m_calls[m_count] = call;
    m_calls[m_count].id = id;
    ++m_count;
    // Ids run from 0 to 2147483646 and then wrap, so none equals kEmptyId, which StepCall skips.
    m_nextId = (m_nextId + 1) % 2147483647u;
    return id;
}

bool CRegularCallManager::RemoveCall(std::uint32_t id) {
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_calls[i].id != id) continue;
        // Closing the gap by shifting keeps the list order that StepAll relies on.
        for (std::uint32_t j = i + 1; j < m_count; ++j) m_calls[j - 1] = m_calls[j];
        m_calls[--m_count] = SRegularCall{};
        ++m_removals;
        return true;
    }
    return false;
}

std::uint32_t CRegularCallManager::FindCallFrom(std::uint32_t id, std::uint32_t from) const {
    for (std::uint32_t i = from; i < m_count; ++i)
        if (m_calls[i].id == id) return i;
    return m_count;
}

// A call fires on the step that finds its countdown at zero, then reloads and counts that same
// step. With period 10 and step 1 it is left at 9 and fires again ten steps later.
void CRegularCallManager::StepCall(std::uint32_t index, std::int32_t frameStep) {
    if (m_calls[index].id >= SRegularCall::kEmptyId) return;
    if (m_calls[index].countdown == 0) {
        const std::uint32_t id = m_calls[index].id;
        const std::uint32_t removals = m_removals;
        m_calls[index].callback(m_calls[index].argument);
        // A callback that removed calls (its own unit's removal does) moved the list:
        // the call is found again by its id, and nothing is done when it is gone.
        if (m_removals != removals) {
            index = FindCallFrom(id, 0);
            if (index == m_count) return;
        }
        m_calls[index].countdown = CappedCountdown(m_calls[index].period);
    }
    SRegularCall& call = m_calls[index];
    if (frameStep >= 0) {
        const auto step = static_cast<std::uint32_t>(frameStep);
        // Stops at zero without carrying the rest over: countdown 3 with step 5 becomes 0, and the
        // call fires on the next step.
        call.countdown = call.countdown > step ? call.countdown - step : 0;
    } else {
        // A negative step lengthens the wait, so 3 with step -5 becomes 8. The 64-bit sum cannot
        // wrap before it is capped.
        const std::uint64_t raised = static_cast<std::uint64_t>(call.countdown) + static_cast<std::uint32_t>(-frameStep);
        call.countdown = raised > kCallCountdownCap ? kCallCountdownCap : static_cast<std::uint32_t>(raised);
    }
}

void CRegularCallManager::StepAll(std::int32_t frameStep) {
    // The calls listed at the start each step once, whatever their callbacks remove:
    // removal keeps the order, so each one is found again at or after the last place.
    std::uint32_t ids[kCapacity];
    // Calls added by a callback lie beyond this count and wait for the next StepAll.
    const std::uint32_t listed = m_count;
    for (std::uint32_t i = 0; i < listed; ++i) ids[i] = m_calls[i].id;
    std::uint32_t cursor = 0;
    for (std::uint32_t k = 0; k < listed; ++k) {
        const std::uint32_t at =
            cursor < m_count && m_calls[cursor].id == ids[k] ? cursor : FindCallFrom(ids[k], 0);
        if (at == m_count) continue;
        StepCall(at, frameStep);
        cursor = at + 1;
        if (cursor > m_count) cursor = m_count;
    }
}
