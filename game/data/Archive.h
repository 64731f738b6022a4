#pragma once
// The one serialization cursor of the game. A record's serializer moves its fields
// through it in the archive's direction, so one function both loads and stores.
// The archive walks a buffer its caller owns and never frees it.
//
// Every transfer is bounded: one that would pass the end of the buffer (or is made
// without a buffer, or in the closed mode) moves nothing, zeroes what it would have
// read into and raises a sticky error flag that stays up until the next Open.
#include <cstdint>
#include <cstring>
#include <type_traits>

enum class ArchiveMode : std::uint32_t {
    Write = 0,        // memory to buffer, little-endian
    Read = 1,         // buffer to memory, little-endian
    WriteSwapped = 2, // memory to buffer, each scalar byte-reversed
    ReadSwapped = 3,  // buffer to memory, each scalar byte-reversed
    Closed = 4,
};

class CArchive {
public:
    CArchive() = default;
    virtual ~CArchive();

    // Binds the buffer. A write mode zero-fills it first. False for a null buffer,
    // which leaves the archive unusable for transfers.
    bool Open(ArchiveMode mode, std::uint32_t size, void* buffer);
    void Close();
    // Values outside the five modes are ignored; Closed keeps the buffer bound but
    // refuses transfers.
    void SetMode(std::uint32_t mode);

    ArchiveMode GetMode() const { return m_mode; }
    std::uint32_t GetSize() const { return m_size; }
    std::uint32_t Tell() const { return m_offset; }
    std::uint32_t Remaining() const { return m_size - m_offset; }
    // The bytes at the cursor (null when no buffer is bound), for readers that take a
    // nested structure apart in place.
    std::uint8_t* GetCursorPointer() const { return m_begin != nullptr ? m_begin + m_offset : nullptr; }
    // Seeking past the end raises the error flag and leaves the cursor where it was.
    void Seek(std::uint32_t offset);
    bool IsAtEnd() const { return m_offset == m_size; }
    bool IsWriting() const { return m_mode == ArchiveMode::Write || m_mode == ArchiveMode::WriteSwapped; }
    bool IsReading() const { return m_mode == ArchiveMode::Read || m_mode == ArchiveMode::ReadSwapped; }
    bool IsByteSwapped() const { return m_mode == ArchiveMode::WriteSwapped || m_mode == ArchiveMode::ReadSwapped; }
    bool HasError() const { return m_error; }

    // n bytes treated as one scalar: reversed in both swapped modes.
    void ReadBytes(void* dst, std::uint32_t n);
    void WriteBytes(const void* src, std::uint32_t n);
    // Writes in a write mode, reads otherwise; reversed only in the swapped mode of
    // that direction.
    void SerializeBytes(void* p, std::uint32_t n);
    void Skip(std::uint32_t n);
    // Zeros whatever the mode.
    void WriteZeros(std::uint32_t n);
    // Reserved bytes: zeros when writing, skipped when reading.
    void Pad(std::uint32_t n);

    // Moves the low `width` bytes (1, 2 or 4) of value in stored order; answers the
    // bytes moved, 0 after a refused transfer (the value then reads as 0).
    std::uint32_t SerializeScalar(std::uint32_t& value, std::uint32_t width);
    // n one-byte fields in a row (never reversed); answers the bytes moved.
    std::uint32_t SerializeByteRun(void* p, std::uint32_t n);

    // In the plain modes with n bytes left: the cursor, moved past them. Null in every
    // other case, with nothing moved and no flag raised.
    std::uint8_t* ClaimPlain(std::uint32_t n) {
        if (m_begin == nullptr || n > m_size - m_offset) return nullptr;
        if (m_mode != ArchiveMode::Write && m_mode != ArchiveMode::Read) return nullptr;
        std::uint8_t* at = m_begin + m_offset;
        m_offset += n;
        return at;
    }

    // One scalar of sizeof(U) bytes (U unsigned). The save image moves a few hundred
    // thousand of them, so the plain modes with room left move it here, inline; every
    // other case takes SerializeScalar's checked path with the same outcome.
    template <class U>
    std::uint32_t SerializeWord(U& bits) {
        static_assert(std::is_unsigned_v<U> && sizeof(U) <= 4);
        constexpr std::uint32_t width = sizeof(U);
        if (m_begin != nullptr && width <= m_size - m_offset) {
            std::uint8_t* at = m_begin + m_offset;
            if (m_mode == ArchiveMode::Write) {
                m_offset += width;
                for (std::uint32_t i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(bits >> 8 * i);
                return width;
            }
            if (m_mode == ArchiveMode::Read) {
                m_offset += width;
                std::uint32_t v = 0;
                for (std::uint32_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(at[i]) << 8 * i;
                bits = static_cast<U>(v);
                return width;
            }
        }
        std::uint32_t wide = bits;
        const std::uint32_t n = SerializeScalar(wide, width);
        bits = static_cast<U>(wide);
        return n;
    }

private:
    bool Take(std::uint32_t n); // reserves n bytes at the cursor or raises the flag
    bool Move(void* p, std::uint32_t n, bool write, bool reverse);

    std::uint8_t* m_begin = nullptr;
    std::uint32_t m_offset = 0;
    std::uint32_t m_size = 0;
    ArchiveMode m_mode = ArchiveMode::Closed;
    bool m_error = false;
};

// Typed transfers: answer the bytes moved (the type's width, or 0 when refused).
// Signed values move as their two's-complement bits.
inline std::uint32_t Serialize(CArchive& ar, std::uint8_t& v) { return ar.SerializeWord(v); }
inline std::uint32_t Serialize(CArchive& ar, std::uint16_t& v) { return ar.SerializeWord(v); }
inline std::uint32_t Serialize(CArchive& ar, std::uint32_t& v) { return ar.SerializeWord(v); }

inline std::uint32_t Serialize(CArchive& ar, std::int8_t& v) {
    auto bits = static_cast<std::uint8_t>(v);
    const std::uint32_t n = ar.SerializeWord(bits);
    v = static_cast<std::int8_t>(bits);
    return n;
}

inline std::uint32_t Serialize(CArchive& ar, std::int16_t& v) {
    auto bits = static_cast<std::uint16_t>(v);
    const std::uint32_t n = ar.SerializeWord(bits);
    v = static_cast<std::int16_t>(bits);
    return n;
}

inline std::uint32_t Serialize(CArchive& ar, std::int32_t& v) {
    auto bits = static_cast<std::uint32_t>(v);
    const std::uint32_t n = ar.SerializeWord(bits);
    v = static_cast<std::int32_t>(bits);
    return n;
}

// The bit pattern moves, never a conversion.
inline std::uint32_t Serialize(CArchive& ar, float& v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const std::uint32_t n = ar.SerializeWord(bits);
    std::memcpy(&v, &bits, 4);
    return n;
}

// Enumerations move as their underlying integer.
template <class E>
    requires std::is_enum_v<E>
std::uint32_t Serialize(CArchive& ar, E& v) {
    auto raw = static_cast<std::underlying_type_t<E>>(v);
    const std::uint32_t n = Serialize(ar, raw);
    v = static_cast<E>(raw);
    return n;
}

// Fixed arrays move element by element; byte arrays as one run.
template <class T, std::uint32_t N>
std::uint32_t Serialize(CArchive& ar, T (&values)[N]) {
    if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int8_t> || std::is_same_v<T, char>) {
        return ar.SerializeByteRun(values, N);
    } else {
        std::uint32_t n = 0;
        for (T& v : values) n += Serialize(ar, v);
        return n;
    }
}

namespace archive_detail {

template <class T>
constexpr bool kByteLike = std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int8_t> || std::is_same_v<T, char>;

// The stored width of a field whose Serialize above moves a fixed number of bytes in
// stored order; 0 for anything else (records with serializers of their own).
template <class T>
constexpr std::uint32_t FixedWidth() {
    if constexpr (std::is_enum_v<T>) {
        return FixedWidth<std::underlying_type_t<T>>();
    } else if constexpr (std::is_bounded_array_v<T>) {
        using E = std::remove_extent_t<T>;
        if constexpr (kByteLike<E>) return std::extent_v<T>;
        else return FixedWidth<E>() * std::extent_v<T>;
    } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int8_t> ||
                         std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::int16_t> ||
                         std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int32_t> ||
                         std::is_same_v<T, float>) {
        return sizeof(T);
    } else {
        return 0;
    }
}

// The unsigned word a scalar's bits travel in.
template <class T>
using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t, std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;

// Moves one fixed-width field at p (already claimed) the way Serialize would, little-
// endian, and steps p past it.
template <class T>
void MoveFixed(std::uint8_t*& p, T& v, bool write) {
    if constexpr (std::is_bounded_array_v<T>) {
        using E = std::remove_extent_t<T>;
        if constexpr (kByteLike<E>) {
            if (write) std::memcpy(p, v, std::extent_v<T>);
            else std::memcpy(v, p, std::extent_v<T>);
            p += std::extent_v<T>;
        } else {
            for (E& e : v) MoveFixed(p, e, write);
        }
    } else {
        using U = Bits<T>;
        constexpr std::uint32_t width = sizeof(T);
        if (write) {
            U bits;
            std::memcpy(&bits, &v, width);
            for (std::uint32_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(bits >> 8 * i);
        } else {
            std::uint32_t bits = 0;
            for (std::uint32_t i = 0; i < width; ++i) bits |= static_cast<std::uint32_t>(p[i]) << 8 * i;
            const auto narrow = static_cast<U>(bits);
            std::memcpy(&v, &narrow, width);
        }
        p += width;
    }
}

} // namespace archive_detail

// A record's serializer in one line: the fields in stored order. A record of fixed-
// width fields with room for all of it moves in one claim (the save image is mostly
// such small records); otherwise field by field, which also handles running short.
template <class... Fields>
std::uint32_t SerializeFields(CArchive& ar, Fields&... fields) {
    constexpr bool allFixed = (true && ... && (archive_detail::FixedWidth<Fields>() != 0));
    if constexpr (allFixed) {
        constexpr std::uint32_t total = (0u + ... + archive_detail::FixedWidth<Fields>());
        if (std::uint8_t* p = ar.ClaimPlain(total)) {
            const bool write = ar.GetMode() == ArchiveMode::Write;
            (archive_detail::MoveFixed(p, fields, write), ...);
            return total;
        }
    }
    return (0u + ... + Serialize(ar, fields));
}
