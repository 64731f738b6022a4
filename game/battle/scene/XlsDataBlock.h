#pragma once
// A small "XL" table kept by value: a fixed block holding a copy of the table and a
// reader attached to that block. Copies and assignments re-attach the reader to their
// own block, so a reader never points into another object's bytes.
#include "game/main/XLSBinary.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

template <std::size_t N>
class XlsDataBlock {
public:
    static constexpr std::size_t kSize = N;

    // The block is left as it is: nothing reads it while the reader is detached.
    XlsDataBlock() = default;
    // With bytes: a copy of at most N of them, read when they carry the table header.
    // Without: detached and zeroed.
    XlsDataBlock(const void* bytes, std::size_t size) {
        if (bytes == nullptr) {
            std::memset(m_block, 0, N);
            return;
        }
        std::memcpy(m_block, bytes, size < N ? size : N);
        AttachOwnBlock();
    }
    XlsDataBlock(const XlsDataBlock& other) { AssignXlsDataBlock(other); }
    XlsDataBlock& operator=(const XlsDataBlock& other) {
        AssignXlsDataBlock(other);
        return *this;
    }
    ~XlsDataBlock() { Detach(); }

    // All N bytes come over; the reader follows the source's state on the own block.
    void AssignXlsDataBlock(const XlsDataBlock& other) {
        if (&other == this) return;
        Detach();
        std::memcpy(m_block, other.m_block, N);
        if (other.m_reader.IsAttached()) AttachOwnBlock();
    }

    bool IsAttached() const { return m_reader.IsAttached(); }
    const std::uint8_t* GetBlock() const { return m_block; }
    std::uint32_t GetRowCount() const { return m_reader.IsAttached() ? m_reader.GetRowCount() : 0; }
    // Column 0 of the row; null when detached or empty.
    const char* GetRowName(std::uint32_t row) const {
        if (!m_reader.IsAttached()) return nullptr;
        const char* text = m_reader.GetString(row, 0);
        return text != nullptr && text[0] != '\0' ? text : nullptr;
    }
    // The table's one question, which no row answers yet.
    bool Query() const { return false; }

private:
    void Detach() {
        if (m_reader.IsAttached()) m_reader.Detach(false);
    }
    // Bytes that do not hold a well-formed table leave the reader detached.
    void AttachOwnBlock() {
        if (!m_reader.Attach(m_block, N)) m_reader.Detach(false);
    }

    alignas(16) std::uint8_t m_block[N];
    CXLSBinary m_reader;
};

using XlsDataBlock4096 = XlsDataBlock<4096>;
using XlsDataBlock1152 = XlsDataBlock<1152>;
