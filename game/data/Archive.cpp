#include "game/data/Archive.h"

#include <cstring>

CArchive::~CArchive() { Close(); }

bool CArchive::Open(ArchiveMode mode, std::uint32_t size, void* buffer) {
    m_begin = static_cast<std::uint8_t*>(buffer);
    m_offset = 0;
    m_size = size;
    m_mode = mode;
    m_error = false;
    if (buffer == nullptr) return false;
    if (IsWriting()) std::memset(buffer, 0, size);
    return true;
}

void CArchive::Close() {
    m_begin = nullptr;
    m_offset = 0;
    m_size = 0;
    m_mode = ArchiveMode::Closed;
}

void CArchive::SetMode(std::uint32_t mode) {
    if (mode <= static_cast<std::uint32_t>(ArchiveMode::Closed)) m_mode = static_cast<ArchiveMode>(mode);
}

void CArchive::Seek(std::uint32_t offset) {
    if (offset > m_size) {
        m_error = true;
        return;
    }
    m_offset = offset;
}

bool CArchive::Take(std::uint32_t n) {
    if (m_begin == nullptr || m_mode == ArchiveMode::Closed || n > m_size - m_offset) {
        m_error = true;
        return false;
    }
    return true;
}

bool CArchive::Move(void* p, std::uint32_t n, bool write, bool reverse) {
    auto* mem = static_cast<std::uint8_t*>(p);
    if (!Take(n)) {
        if (!write && n != 0) std::memset(mem, 0, n);
        return false;
    }
    std::uint8_t* at = m_begin + m_offset;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t m = reverse ? n - 1 - i : i;
        if (write)
            at[i] = mem[m];
        else
            mem[m] = at[i];
    }
    m_offset += n;
    return true;
}

void CArchive::ReadBytes(void* dst, std::uint32_t n) { Move(dst, n, false, IsByteSwapped()); }

void CArchive::WriteBytes(const void* src, std::uint32_t n) {
    // Move never stores through the pointer when writing.
    Move(const_cast<void*>(src), n, true, IsByteSwapped());
}

void CArchive::SerializeBytes(void* p, std::uint32_t n) {
    if (IsWriting())
        Move(p, n, true, m_mode == ArchiveMode::WriteSwapped);
    else
        Move(p, n, false, m_mode == ArchiveMode::ReadSwapped);
}

void CArchive::Skip(std::uint32_t n) {
    if (Take(n)) m_offset += n;
}

void CArchive::WriteZeros(std::uint32_t n) {
    if (!Take(n)) return;
    std::memset(m_begin + m_offset, 0, n);
    m_offset += n;
}

void CArchive::Pad(std::uint32_t n) {
    if (IsWriting())
        WriteZeros(n);
    else
        Skip(n);
}

std::uint32_t CArchive::SerializeScalar(std::uint32_t& value, std::uint32_t width) {
    // Stored order is built byte by byte, so the host's own order never matters.
    std::uint8_t bytes[4];
    const bool swapped = IsByteSwapped();
    const bool write = IsWriting();
    if (write) {
        for (std::uint32_t i = 0; i < width; ++i) {
            const std::uint32_t shift = 8 * (swapped ? width - 1 - i : i);
            bytes[i] = static_cast<std::uint8_t>(value >> shift);
        }
    }
    if (!Move(bytes, width, write, false)) {
        if (!write) value = 0;
        return 0;
    }
    if (!write) {
        value = 0;
        for (std::uint32_t i = 0; i < width; ++i) {
            const std::uint32_t shift = 8 * (swapped ? width - 1 - i : i);
            value |= static_cast<std::uint32_t>(bytes[i]) << shift;
        }
    }
    return width;
}

namespace {

template <class T>
std::uint32_t SerializeInteger(CArchive& ar, T& v) {
    using U = std::make_unsigned_t<T>;
    std::uint32_t bits = static_cast<U>(v);
    const std::uint32_t n = ar.SerializeScalar(bits, sizeof(T));
    if (!ar.IsWriting()) v = static_cast<T>(static_cast<U>(bits));
    return n;
}

} // namespace

std::uint32_t Serialize(CArchive& ar, std::uint8_t& v) { return SerializeInteger(ar, v); }
std::uint32_t Serialize(CArchive& ar, std::int8_t& v) { return SerializeInteger(ar, v); }
std::uint32_t Serialize(CArchive& ar, std::uint16_t& v) { return SerializeInteger(ar, v); }
std::uint32_t Serialize(CArchive& ar, std::int16_t& v) { return SerializeInteger(ar, v); }
std::uint32_t Serialize(CArchive& ar, std::uint32_t& v) { return SerializeInteger(ar, v); }
std::uint32_t Serialize(CArchive& ar, std::int32_t& v) { return SerializeInteger(ar, v); }

std::uint32_t Serialize(CArchive& ar, float& v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const std::uint32_t n = ar.SerializeScalar(bits, 4);
    if (!ar.IsWriting()) std::memcpy(&v, &bits, 4);
    return n;
}
