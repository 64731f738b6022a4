/*
 * Moves bytes and scalars between memory and a buffer the caller owns, in the direction and byte
 * order of the current mode. Open binds the buffer, transfers advance one shared offset, and Close
 * unbinds it. Transfers first ask Take, which checks the space and raises the error flag, so the
 * offset never passes the size. Because the flag is sticky, a caller can chain many transfers and
 * test it once at the end.
 */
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

// The error flag is left standing, so it can still be read after closing.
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
    // The subtraction cannot wrap because the offset never exceeds the size, whereas a sum could:
    // at offset 8 of 10, a request for 0xFFFFFFFF bytes would add up to 7 and pass.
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
    // The closed mode counts as not writing, so it takes the read branch, where Take refuses and
    // the n bytes at p are zeroed.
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
    // Stored order is built byte by byte, so the host's own order never matters. The
    // save image moves a few hundred thousand scalars: straight at the cursor.
    const bool write = IsWriting();
    if (!Take(width)) {
        if (!write) value = 0;
        return 0;
    }
    std::uint8_t* at = m_begin + m_offset;
    m_offset += width;
    // Byte k of the stored form is bits 8k.. of the value (8 (width - 1 - k).. swapped).
    if (IsByteSwapped()) {
        if (write) {
            // With width 2, the value 0x1234 is stored as 12 34 here and as 34 12 in the plain
            // branch below; bits above the width are dropped.
            for (std::uint32_t i = 0; i < width; ++i) at[width - 1 - i] = static_cast<std::uint8_t>(value >> 8 * i);
        } else {
            std::uint32_t v = 0;
            for (std::uint32_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(at[width - 1 - i]) << 8 * i;
            value = v;
        }
    } else if (write) {
        for (std::uint32_t i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(value >> 8 * i);
    } else {
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(at[i]) << 8 * i;
        value = v;
    }
    return width;
}

std::uint32_t CArchive::SerializeByteRun(void* p, std::uint32_t n) {
    // A request for 0 bytes fails only without a buffer or in the closed mode; room is then 0, and
    // a read is zeroed entirely.
    const std::uint32_t room = Take(0) ? m_size - m_offset : 0;
    // Byte by byte, as single-byte fields would move: what fits moves, the rest of a
    // read reads as zero and raises the flag.
    const std::uint32_t fits = n < room ? n : room;
    auto* mem = static_cast<std::uint8_t*>(p);
    if (fits != 0) {
        if (IsWriting())
            std::memcpy(m_begin + m_offset, mem, fits);
        else
            std::memcpy(mem, m_begin + m_offset, fits);
        m_offset += fits;
    }
    // With 3 bytes left and n of 5, 3 bytes move, a read gets zeros for the last 2, and 3 is
    // returned; Move would refuse all 5.
    if (fits < n) {
        m_error = true;
        if (!IsWriting()) std::memset(mem + fits, 0, n - fits);
    }
    return fits;
}
