// The effect system's four channels: one worker each, instances spread by effect id.
#include "engine/effect/draw/EffectChannel.h"
#include "game/effect/EffectSystem.h"
#include "source/system/LogFile.h"

namespace Effect {

namespace {
// The channels' queue, worker priority and processor.
constexpr fzgl::EffectChannelConfig kChannelConfig{256, 3, 0, nullptr};
} // namespace

// Any earlier set is released first, so calling this again replaces the channels. A failure
// partway releases those already made.
bool CEffectSystem::CreateChannels() {
    if (m_engine == nullptr) return false;
    ReleaseChannels();
    for (std::uint32_t i = 0; i < kEffectChannels; ++i) {
        fzgl::CEffectChannel*& channel = m_channels[i];
        // Each its own filing lane: the frames they fill together draw in one order.
        fzgl::EffectChannelConfig config = kChannelConfig;
        // The shared constant is copied for each channel because the lane is the one setting that
        // differs.
        config.lane = i;
        channel = fzgl::CEffectChannel::Create(nullptr, m_engine, config);
        if (channel == nullptr) {
            // Four or none: the instances' ids decide their channel.
            LogPrintf(GetLog(), "Effect Channels : a worker could not be made; effects step on the battle thread\n");
            ReleaseChannels();
            return false;
        }
    }
    m_channelsMade = true;
    return true;
}

void CEffectSystem::ReleaseChannels() {
    for (std::uint32_t i = 0; i < kEffectChannels; ++i) {
        fzgl::CEffectChannel* channel = m_channels[i];
        if (channel == nullptr) continue;
        // The worker must be idle before its counters are read, and they must be read before
        // Release. Adding them to the members keeps the totals across a later CreateChannels.
        channel->WaitIdle();
        m_releasedChannelEntries[i] += channel->RanEntries();
        if (channel->StackHighWater() > m_channelStackHighWater) m_channelStackHighWater = channel->StackHighWater();
        channel->Release();
        m_channels[i] = nullptr;
    }
}

void CEffectSystem::WaitChannelsIdle() {
    for (fzgl::CEffectChannel* channel : m_channels)
        if (channel != nullptr) channel->WaitIdle();
}

// Has no null test, unlike WaitChannelsIdle, so call this and EndChannelGroups only while all four
// channels exist. A null list also passes a null recorder.
void CEffectSystem::BeginChannelGroups(fzgl::CDX11EffectDisplayList* list) {
    for (fzgl::CEffectChannel* channel : m_channels) channel->BeginGroup(list, true, list != nullptr ? &m_recorder : nullptr);
}

void CEffectSystem::EndChannelGroups() {
    for (fzgl::CEffectChannel* channel : m_channels) channel->EndGroup();
}

// Sums past and present channels at this index: 100 entries from released ones and 40 from the
// live one give 140. An index out of range gives 0.
std::uint64_t CEffectSystem::GetChannelEntries(std::uint32_t i) const {
    if (i >= kEffectChannels) return 0;
    return m_releasedChannelEntries[i] + (m_channels[i] != nullptr ? m_channels[i]->RanEntries() : 0);
}

// Takes the deepest value over released and live channels, not a sum, since each worker has its
// own stack.
std::uint64_t CEffectSystem::GetChannelStackHighWater() const {
    std::uint64_t deepest = m_channelStackHighWater;
    for (const fzgl::CEffectChannel* channel : m_channels)
        if (channel != nullptr && channel->StackHighWater() > deepest) deepest = channel->StackHighWater();
    return deepest;
}

} // namespace Effect
