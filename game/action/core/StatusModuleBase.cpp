#include "game/action/core/StatusModuleBase.h"

#include "game/action/core/StateBits.h"

namespace {
using actorstate::Bit;
constexpr std::uint64_t kStatusLinkPair = Bit(4) | Bit(5);
constexpr std::uint64_t kStatusCopiedLinks = Bit(4) | Bit(5) | Bit(6) | Bit(7) | Bit(23) | Bit(24);
} // namespace

void CVeskModuleStatusBase::ClearPerFrameState() {
    ClearState(actorstate::kPerFrameMask);
    if (m_voice.cooldown > 0) --m_voice.cooldown;
}

void CVeskModuleStatusBase::SetLinkedStateBits(bool a, bool b) {
    std::uint64_t set = Bit(3);
    if (a) set |= Bit(4);
    if (b) set |= Bit(5);
    std::uint64_t old = m_state.load(std::memory_order_relaxed);
    while (!m_state.compare_exchange_weak(old, (old & ~kStatusLinkPair) | set, std::memory_order_acq_rel)) {
    }
}

void CVeskModuleStatusBase::CopyLinkedStateBits(const CVeskModuleStatusBase& from, CVeskModuleStatusBase& to) {
    const std::uint64_t source = from.GetState() & kStatusCopiedLinks;
    std::uint64_t old = to.m_state.load(std::memory_order_relaxed);
    while (!to.m_state.compare_exchange_weak(old, (old & ~kStatusCopiedLinks) | source | Bit(3),
                                             std::memory_order_acq_rel)) {
    }
}
