/*
 * Reads borrowed bytes through a cursor that these methods keep at or below the size, so the count
 * of bytes left cannot wrap. Requests past the end are shortened, and the answer tells how much
 * was done.
 */
#include "engine/core/ByteArrayInputStream.h"

#include <cstring>

namespace fzgl {

bool CByteArrayInputStream::Attach(const void* bytes, std::uint64_t offset, std::uint64_t size) {
    // A refused attach leaves the former range and position in place.
    if (!bytes) return false;
    m_data = static_cast<const std::uint8_t*>(bytes) + offset;
    m_size = size;
    m_position = 0;
    return true;
}

void CByteArrayInputStream::Close() {
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
}

std::uint64_t CByteArrayInputStream::Skip(std::uint64_t count) {
    const std::uint64_t left = m_size - m_position;
    // With size 10 and position 8, a skip of 5 moves 2.
    const std::uint64_t n = count < left ? count : left;
    m_position += n;
    return n;
}

std::uint32_t CByteArrayInputStream::ReadByte(std::uint8_t* destination) {
    if (m_position >= m_size) return 0;
    *destination = m_data[m_position++];
    return 1;
}

std::uint64_t CByteArrayInputStream::Read(void* destination, std::uint64_t offset, std::uint64_t size) {
    const std::uint64_t left = m_size - m_position;
    const std::uint64_t n = size < left ? size : left;
    // Skipping the empty copy keeps a closed stream's null pointer out of memcpy.
    if (n) std::memcpy(static_cast<std::uint8_t*>(destination) + offset, m_data + m_position, n);
    m_position += n;
    return n;
}

std::uint64_t CByteArrayInputStream::SetPosition(std::uint64_t position) {
    m_position = position < m_size ? position : m_size;
    return m_position;
}

} // namespace fzgl
