#pragma once
// The null backend's bytes of one resource, a subresource at a time. A frame clears
// every target it draws into, large shadow maps included, and on this backend nothing
// draws and nearly nothing reads them back: a fill of a whole subresource (a clear, or
// the zeros storage starts as) is kept as the element it repeats and written out only
// when the bytes are read or partly written. What anyone reads is exactly what the
// writes in order would have left; storage nobody reads is never allocated.
#include "platform/gpu/GpuObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// Writes `element` over every whole element of the range from its start; a tail
// shorter than one element keeps its bytes.
void GpuNullFillRange(std::uint8_t* bytes, std::size_t size, const std::uint8_t* element, std::size_t elementBytes);

class CNullSubresource {
public:
    static constexpr std::size_t kMaxElementBytes = 16;

    // Zeros of `size` bytes (allocated when first needed).
    void InitZero(std::size_t size);
    std::size_t Size() const { return m_size; }

    // The bytes as they stand, a pending fill written out first.
    std::uint8_t* Bytes();
    // Room for a write that covers every byte: a pending fill is dropped unwritten.
    std::uint8_t* BytesForWholeWrite();
    // A copy of the bytes, leaving a pending fill pending.
    std::vector<std::uint8_t> Snapshot() const;

    // Fills every whole element from the start, as GpuNullFillRange does.
    void Fill(const std::uint8_t* element, std::size_t elementBytes);
    // Runs `change(element)` over every whole element of `elementBytes` bytes; on the
    // pending element alone when the fill's element is made of whole ones of these.
    template <class Change>
    void ForEachElement(std::size_t elementBytes, Change change);
    // Takes the content of a subresource of the same size.
    void CopyFrom(CNullSubresource& other);

    // A map hands the caller a pointer into the bytes: while one is open, every
    // write goes to the bytes themselves.
    std::uint8_t* OpenMap();
    void CloseMap();

private:
    bool PendingAs(std::size_t elementBytes);

    std::vector<std::uint8_t> m_bytes; // m_size long once allocated
    std::size_t m_size = 0;
    std::uint8_t m_element[kMaxElementBytes] = {};
    std::size_t m_elementBytes = 0; // 0: m_bytes hold the content
    std::uint32_t m_openMaps = 0;
};

struct GpuNullStorage final : GpuBacking {
    std::vector<CNullSubresource> subresources;
};

template <class Change>
void CNullSubresource::ForEachElement(std::size_t elementBytes, Change change) {
    if (elementBytes == 0) return;
    if (PendingAs(elementBytes)) {
        for (std::size_t at = 0; at + elementBytes <= m_elementBytes; at += elementBytes) change(m_element + at);
        return;
    }
    std::uint8_t* bytes = Bytes();
    for (std::size_t at = 0; at + elementBytes <= m_size; at += elementBytes) change(bytes + at);
}

} // namespace plat
