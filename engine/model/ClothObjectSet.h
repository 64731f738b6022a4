#pragma once
// A model object's cloth simulation objects in their five kind lists, as far as the
// model commands use them: each object's double-buffered output and the cloth channels
// it is registered with. The simulation itself (object creation from the model's cloth
// sections, the steps) extends this class.
#include <cstdint>

namespace fzgl {

class CResource;

class CClothObject {
public:
    // Written by the set's output swap: the value, then the two buffers exchanged.
    std::uint32_t outputWord = 0;
    void* outputBuffers[2] = {};
    // Bit c set once the object is registered with cloth channel c.
    std::uint32_t channelMask = 0;
    // The object whose pose drives this one (one reference held), and whether the
    // object has been posed from it since it was bound.
    CResource* driving = nullptr;
    bool posed = false;
};

class CClothObjectSet {
public:
    static constexpr std::uint32_t kKinds = 5;
    static constexpr std::uint32_t kMaxPerKind = 16;

    // False (nothing changed) for a kind past 4 or a full list; a null object keeps its
    // place in the count, as a failed creation does, and every walk skips it.
    bool AddObject(std::uint32_t kind, CClothObject* object);
    std::uint32_t GetCount(std::uint32_t kind) const { return kind < kKinds ? m_counts[kind] : 0; }
    CClothObject* GetObject(std::uint32_t kind, std::uint32_t i) const {
        return kind < kKinds && i < m_counts[kind] ? m_lists[kind][i] : nullptr;
    }

    // The channel whose workers step this set; its number picks the mask bit (0..31).
    void SetChannelNumber(std::uint32_t channel) { m_channel = channel & 31u; }
    std::uint32_t GetChannelNumber() const { return m_channel; }

    // Kinds 0 and 2 are double-buffered: each such object takes the value and exchanges
    // its two output buffers.
    void SwapOutputBuffers(std::uint32_t value);
    // Registers the object with the set's channel (its mask bit set).
    void RegisterWithChannel(CClothObject* object) const;
    // Every object lets go of its driving pose (its reference dropped) and starts over;
    // the set keeps its objects.
    void UnbindPose();

private:
    CClothObject* m_lists[kKinds][kMaxPerKind] = {};
    std::uint32_t m_counts[kKinds] = {};
    std::uint32_t m_channel = 0;
};

} // namespace fzgl
