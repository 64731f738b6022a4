#pragma once
// The one serialization cursor of the game. A record's serializer moves its fields
// through it in the archive's direction, so one function both loads and stores.
// The archive walks a buffer its caller owns and never frees it.
//
// Every transfer is bounded: one that would pass the end of the buffer (or is made
// without a buffer, or in the closed mode) moves nothing, zeroes what it would have
// read into and raises a sticky error flag that stays up until the next Open.
#include <cstdint>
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
std::uint32_t Serialize(CArchive& ar, std::uint8_t& v);
std::uint32_t Serialize(CArchive& ar, std::int8_t& v);
std::uint32_t Serialize(CArchive& ar, std::uint16_t& v);
std::uint32_t Serialize(CArchive& ar, std::int16_t& v);
std::uint32_t Serialize(CArchive& ar, std::uint32_t& v);
std::uint32_t Serialize(CArchive& ar, std::int32_t& v);
// The bit pattern moves, never a conversion.
std::uint32_t Serialize(CArchive& ar, float& v);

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

// A record's serializer in one line: the fields in stored order.
template <class... Fields>
std::uint32_t SerializeFields(CArchive& ar, Fields&... fields) {
    return (0u + ... + Serialize(ar, fields));
}
