/*
 * Keeps a subresource either as real bytes or as a short element still to be repeated over it,
 * with m_elementBytes telling which one holds. Fills and copies stay in the short form where they
 * can; Bytes and OpenMap turn it into real bytes. While a map is open the short form is not
 * entered, since the caller's pointer would not see the change.
 */
#include "platform/gpu/GpuNullStorage.h"

#include "platform/Assert.h"

#include <algorithm>
#include <cstring>

namespace plat {

// The filled run is doubled, so a fill costs a few block copies instead of one copy an
// element.
void GpuNullFillRange(std::uint8_t* bytes, std::size_t size, const std::uint8_t* element, std::size_t elementBytes) {
    if (elementBytes == 0 || size < elementBytes) return;
    // With 10 bytes and a 4-byte element, whole is 8 and the last 2 bytes are left alone.
    const std::size_t whole = size / elementBytes * elementBytes;
    std::memcpy(bytes, element, elementBytes);
    for (std::size_t filled = elementBytes; filled < whole;) {
        // The run is never longer than what is filled, so source and destination do not overlap
        // for memcpy.
        const std::size_t run = filled < whole - filled ? filled : whole - filled;
        std::memcpy(bytes + filled, bytes, run);
        filled += run;
    }
}

// Zeros are a pending one-byte fill, so nothing is allocated here.
void CNullSubresource::InitZero(std::size_t size) {
    m_bytes.clear();
    m_size = size;
    std::memset(m_element, 0, sizeof(m_element));
    m_elementBytes = 1;
    m_openMaps = 0;
}

std::uint8_t* CNullSubresource::Bytes() {
    const bool fresh = m_bytes.size() != m_size;
    if (fresh) m_bytes.assign(m_size, 0);
    if (m_elementBytes) {
        // Freshly allocated bytes are zeros already.
        const bool zeros = std::all_of(m_element, m_element + m_elementBytes, [](std::uint8_t b) { return b == 0; });
        // Bytes allocated earlier may hold content older than the fill, so even a zero fill has to
        // be written over them.
        if (!fresh || !zeros) GpuNullFillRange(m_bytes.data(), m_size, m_element, m_elementBytes);
        m_elementBytes = 0;
    }
    return m_bytes.data();
}

// The caller must overwrite all of it: after a dropped fill these bytes can be stale.
std::uint8_t* CNullSubresource::BytesForWholeWrite() {
    if (m_bytes.size() != m_size) m_bytes.assign(m_size, 0);
    m_elementBytes = 0;
    return m_bytes.data();
}

std::vector<std::uint8_t> CNullSubresource::Snapshot() const {
    if (!m_elementBytes) return m_bytes;
    std::vector<std::uint8_t> out(m_size);
    GpuNullFillRange(out.data(), m_size, m_element, m_elementBytes);
    return out;
}

void CNullSubresource::Fill(const std::uint8_t* element, std::size_t elementBytes) {
    if (elementBytes == 0) return;
    // Kept pending only where the fill reaches every byte; a short tail must keep its bytes.
    if (m_openMaps == 0 && elementBytes <= kMaxElementBytes && m_size % elementBytes == 0) {
        std::memcpy(m_element, element, elementBytes);
        m_elementBytes = elementBytes;
        return;
    }
    // Bytes writes out an earlier pending fill first, so a tail this fill does not reach keeps the
    // right content.
    GpuNullFillRange(Bytes(), m_size, element, elementBytes);
}

// Tells whether a change per element can work on the pending element alone, widening it if needed.
// A pending 8-byte element serves 4-byte ones as it is; a pending single byte asked for 4 is
// repeated to 4 if the size divides by 4.
bool CNullSubresource::PendingAs(std::size_t elementBytes) {
    if (!m_elementBytes) return false;
    if (m_elementBytes % elementBytes == 0) return true;
    // A narrower pending element repeats into the wider one, when the wider one still
    // covers every byte.
    if (elementBytes % m_elementBytes != 0 || elementBytes > kMaxElementBytes || m_size % elementBytes != 0)
        return false;
    for (std::size_t at = m_elementBytes; at < elementBytes; at += m_elementBytes)
        std::memcpy(m_element + at, m_element, m_elementBytes);
    m_elementBytes = elementBytes;
    return true;
}

void CNullSubresource::CopyFrom(CNullSubresource& other) {
    OVT_ASSERT(&other != this);
    OVT_ASSERT(other.m_size == m_size);
    if (other.m_elementBytes && m_openMaps == 0 && other.m_size == m_size) {
        std::memcpy(m_element, other.m_element, other.m_elementBytes);
        m_elementBytes = other.m_elementBytes;
        return;
    }
    // This also writes out a fill pending in the source, whose content stays the same.
    const std::uint8_t* from = other.Bytes();
    std::memcpy(BytesForWholeWrite(), from, std::min(m_size, other.m_size));
}

std::uint8_t* CNullSubresource::OpenMap() {
    // Writes out a pending fill before the pointer is handed over.
    std::uint8_t* bytes = Bytes();
    ++m_openMaps;
    return bytes;
}

void CNullSubresource::CloseMap() {
    if (m_openMaps) --m_openMaps;
}

} // namespace plat
