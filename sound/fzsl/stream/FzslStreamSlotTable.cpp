/*
 * Moves requests into slot commands and commands into stream channels. Tick advances the master
 * fade and then merges each request with something pending, after first posting any older command
 * of that slot. The freshly merged command stays in the slot until FlushAll or the next merge
 * posts it. A file reference travels the same way, from request to command to channel, and has one
 * owner at each step. Slots and ring buffers lie in one block supplied by the caller, so
 * Initialize must come before anything else has an effect.
 */
#include "sound/fzsl/stream/FzslStreamSlotTable.h"

#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslStrFile.h"

#include <new>

namespace fzsl {

namespace {
constexpr std::int32_t kSlotTableBadArgument = -5;
constexpr std::int32_t kSlotTableAbsent = -3;

// Rounds up to a multiple of 16: 1000 becomes 1008, and 1008 stays as it is.
std::uint32_t SlotTableRound16(std::uint64_t n) { return static_cast<std::uint32_t>((n + 15) & ~std::uint64_t{15}); }

std::uint32_t SlotTableRingBytes(const SStreamSlotConfig& config) {
    return SlotTableRound16(config.ringBytes ? config.ringBytes : CStreamSlotTable::kDefaultRingBytes);
}
} // namespace

// Only stores the device; a null one is refused later by Initialize.
CStreamSlotTable::CStreamSlotTable(CFzslDeviceCore* device) : m_device(device) { m_master.Reset(1.0f); }

CStreamSlotTable::~CStreamSlotTable() { Terminate(); }

// Clock for the master fade, ten units per pass, so 150 passes give 1500. It uses the device
// unchecked, which holds because Tick gets here only with slots, and Initialize makes none without
// a device.
std::uint32_t CStreamSlotTable::Now() const { return m_device->EngineCallback().PassCount() * 10u; }

// Must match the layout in Initialize: the rounded slot array, then one ring per slot. Four slots
// with ringBytes 0 need 524288 bytes for the rings alone.
std::uint32_t CStreamSlotTable::GetWorkSize(const SStreamSlotConfig& config) {
    return SlotTableRound16(std::uint64_t{config.slotCount} * sizeof(SStreamSlot)) +
           config.slotCount * SlotTableRingBytes(config);
}

std::int32_t CStreamSlotTable::Initialize(const SStreamSlotConfig& config, void* block) {
    if (!block || !m_device) return kSlotTableBadArgument;
    // Old slots must be destroyed before new ones are built, as the caller may pass the same block
    // again.
    Terminate();
    auto* bytes = static_cast<std::uint8_t*>(block);
    m_slots = reinterpret_cast<SStreamSlot*>(bytes);
    for (std::uint32_t i = 0; i < config.slotCount; ++i) new (&m_slots[i]) SStreamSlot(i, m_device);
    // Set before the loop below, because RestartSlot finds its slot through GetSlot, which checks
    // against this count.
    m_slotCount = config.slotCount;
    std::uint8_t* ring = bytes + SlotTableRound16(std::uint64_t{config.slotCount} * sizeof(SStreamSlot));
    std::int32_t first = 0;
    for (std::uint32_t i = 0; i < m_slotCount; ++i, ring += SlotTableRingBytes(config)) {
        const std::int32_t r = RestartSlot(i, config, ring);
        // The first error is returned, but the other slots are still started and all of them stay
        // in place until Terminate.
        if (r != 0 && first == 0) first = r;
    }
    return first;
}

// The ring must hold the rounded size from the config, since the channel is told that size
// whatever is passed here.
std::int32_t CStreamSlotTable::RestartSlot(std::uint32_t index, const SStreamSlotConfig& config, std::uint8_t* ring) {
    SStreamSlot* slot = GetSlot(index);
    if (!slot) return kSlotTableBadArgument;
    slot->command.flags = 0;
    SStreamChannelConfig channelConfig;
    channelConfig.route = config.route;
    channelConfig.ringBuffer = ring;
    channelConfig.ringBytes = SlotTableRingBytes(config);
    return slot->channel.Start(channelConfig);
}

std::int32_t CStreamSlotTable::Terminate() {
    for (std::uint32_t i = 0; i < m_slotCount; ++i) {
        SStreamSlot& slot = m_slots[i];
        slot.channel.Shutdown();
        // A start merged but never posted still holds its file.
        if ((slot.command.flags & SStreamCommand::kStart) && slot.command.start.source)
            slot.command.start.source->RemoveUser();
        // The slots were built with placement new in the caller's block, so the destructor is run
        // by hand and no memory is freed. A second Terminate finds a count of 0 and does nothing.
        slot.~SStreamSlot();
    }
    m_slots = nullptr;
    m_slotCount = 0;
    return 0;
}

void CStreamSlotTable::PushMaster() {
    for (std::uint32_t i = 0; i < m_slotCount; ++i) {
        SStreamCommand& c = m_slots[i].command;
        c.flags |= SStreamCommand::kMasterVolume;
        // Sends the fade's present value with no fade of its own; the ramp comes from Tick pushing
        // a new value whenever the fade steps.
        c.master = {m_master.current, 0};
    }
}

std::int32_t CStreamSlotTable::SetMasterVolume(float volume, std::uint32_t fadeMs) {
    if (m_slotCount == 0) return kSlotTableAbsent;
    m_master.Begin(fadeMs, volume);
    PushMaster();
    return 0;
}

std::int32_t CStreamSlotTable::SetMute(bool on) {
    if (m_slotCount == 0) return kSlotTableAbsent;
    // Goes straight to the channels, so muting does not wait in a slot command.
    for (std::uint32_t i = 0; i < m_slotCount; ++i) m_slots[i].channel.SetMuted(on);
    return 0;
}

std::int32_t CStreamSlotTable::Tick(SStreamRequest* requests, bool wait) {
    if (m_slotCount == 0) return kSlotTableAbsent;
    // Runs before the merges. The push leaves every slot with a command, so each merge in this
    // Tick first has to post it.
    if (m_master.Step(Now())) PushMaster();
    std::int32_t result = 0;
    for (SStreamRequest* r = requests; r; r = r->next) {
        if (r->pending == 0 || r->slot >= m_slotCount) continue;
        const std::int32_t m = Merge(*r, m_slots[r->slot], wait);
        // An error ends the walk, and the requests after this one keep their pending bits for a
        // later Tick. A busy slot (1) does not hold up the others.
        if (m < 0) return m;
        if (m == 1) result = 1;
    }
    return result;
}

std::int32_t CStreamSlotTable::Merge(SStreamRequest& request, SStreamSlot& slot, bool wait) {
    using R = SStreamRequest;
    using C = SStreamCommand;
    // An older command still waiting for its channel goes first; without wait a busy
    // channel keeps this request for the next update.
    if (slot.command.flags != 0) {
        const std::int32_t r = PostSlot(slot, wait);
        if (r != 0) return r;
    }
    const std::uint32_t pending = request.pending;
    SStreamCommand& c = slot.command;
    if (pending & R::kStart) {
        c.flags |= C::kStart;
        c.start.source = request.source;  // the reference moves into the command
        request.source = nullptr;
        c.start.argument = request.argument;
        // The record's volume, pitch and send level are marked as initial values so that they
        // arrive with the start itself. Bit 0x40 of the caller's flags is never passed on.
        c.start.flags = (request.start.flags | C::kInitialVolume | C::kInitialPitch | C::kInitialSendLevel) & ~0x40u;
        c.start.route = static_cast<std::uint8_t>(request.start.route);
        c.start.position = request.start.position;
        c.start.fadeInMs = request.start.fadeInMs;
        c.start.fadeInCurve = request.start.fadeInCurve;
        c.start.volume = request.start.volume;
        c.start.pitch = request.start.pitch;
        c.start.sendLevel = request.start.sendLevel;
        c.start.loopCount = 0;
        c.start.pairCount = 0;
        if (request.is3D) slot.block = request.block;
        // Changes only on a start and decides below whether pan or 3D data is accepted. It has to
        // be set first, so that a pan sent along with a 2D start is judged by the new stream.
        slot.is3D = request.is3D != 0;
    }
    // Start and stop do not meet in one request: RequestStop removes a pending start, and a new
    // start removes a pending stop.
    if (pending & R::kStop) {
        c.flags |= C::kStop;
        c.stop = {0, request.stop.fadeMs, request.stop.curve};
    }
    if (pending & R::kPause) {
        if (request.pause) {
            c.flags |= C::kPause;
            c.pauseFadeMs = request.pauseFadeMs;
        } else {
            c.flags |= C::kResume;
            c.resumeFadeMs = request.pauseFadeMs;
        }
    }
    if (pending & R::kVolume) {
        c.flags |= C::kStreamVolume;
        c.stream = request.volume;
    }
    if (pending & R::kPitch) {
        c.flags |= C::kPitch;
        c.pitch = request.pitch;
    }
    if (!slot.is3D && (pending & R::kPan)) {
        c.flags |= C::kPan;
        c.pan = request.pan;
    }
    if (slot.is3D && (pending & R::k3D)) {
        if (request.mask3D & R::kPosition) slot.block.position = request.block.position;
        if (request.mask3D & R::kVelocity) slot.block.velocity = request.block.velocity;
        // The two distances pass only as a pair. Bits gathered from separate calls count, so 0x4
        // and then 0x8 before one merge copies both.
        if ((request.mask3D & (R::kMinDistance | R::kMaxDistance)) == (R::kMinDistance | R::kMaxDistance)) {
            slot.block.minDistance = request.block.minDistance;
            slot.block.maxDistance = request.block.maxDistance;
        }
        slot.changed3D = true;
    }
    if (pending & R::kSendLevel) {
        c.flags |= C::kSendLevel;
        c.sendLevel = request.sendLevel;
    }
    if (pending & R::kFilters) {
        c.flags |= C::kFilters;
        for (std::uint32_t i = 0; i < 2; ++i)
            if (request.filterMask & (1u << i)) c.filters.params[i] = request.filters[i];
        // The mask names the entries of params that hold a new value; an entry without its bit is
        // left as it was.
        c.filters.mask |= request.filterMask;
    }
    // Everything is now in the command, so the request must be emptied or the next Tick would
    // merge it again.
    request.pending = 0;
    request.source = nullptr;
    request.start.flags = 0;
    request.mask3D = 0;
    request.filterMask = 0;
    return 0;
}

std::int32_t CStreamSlotTable::PostSlot(SStreamSlot& slot, bool wait) {
    if (slot.command.flags == 0) {
        // A 3D change sets no command flag, so it is sent on its own when there is no command to
        // carry it.
        if (slot.changed3D) {
            slot.channel.Update3D(slot.block);
            slot.changed3D = false;
        }
        return 0;
    }
    const std::int32_t r = slot.channel.Post(slot.command, slot.is3D ? &slot.block : nullptr, wait);
    // The command is kept whole, with its file reference, and the next post tries again.
    if (r != 0) return r;
    slot.command.flags = 0;
    // Cleared without RemoveUser, because the reference has gone to the channel with the post;
    // Terminate must not release it again.
    slot.command.start.source = nullptr;
    slot.command.channelVolumes.mask = 0;
    slot.command.filters.mask = 0;
    slot.changed3D = false;
    return 0;
}

// Tries every slot even after one fails. Busy and failed posts both give 1, so the result does not
// tell them apart.
std::int32_t CStreamSlotTable::FlushAll(bool wait) {
    std::int32_t result = 0;
    for (std::uint32_t i = 0; i < m_slotCount; ++i)
        if (PostSlot(m_slots[i], wait) != 0) result = 1;
    return result;
}

std::uint32_t CStreamSlotTable::GetSlotStatus(std::uint32_t index, SStreamChannelStatus* out, float* level) {
    SStreamSlot* slot = GetSlot(index);
    if (!slot) {
        if (out) *out = SStreamChannelStatus{};
        if (level) *level = 0.0f;
        return 0;
    }
    SStreamChannelStatus status;
    slot->channel.GetStatus(&status, level);
    // A start still in the command is unknown to the channel, so it is added here; otherwise the
    // slot would not show that a stream is on its way.
    if (slot->command.flags & SStreamCommand::kStart) status.status |= CStreamChannel::kStartPending;
    if (out) *out = status;
    return status.status;
}

} // namespace fzsl
