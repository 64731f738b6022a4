/*
 * Finds typed cells inside a table that stays in its packed byte form. Attach stores the pointer
 * and length, and the typed getters then go through Cell, which checks row, column and type and
 * computes the address; Load or ReadLe assembles the value from it. A stored length of 0 switches
 * off the length checks, so only the Attach overload with a length bounds the reads. A failed
 * Attach with a non-null table still leaves that table attached.
 */
#include "game/main/XLSBinary.h"

#include "source/system/SystemHeap.h"

#include <cstring>

namespace {

const char kEmptyString[1] = "";

std::uint32_t ReadLe(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    // Starts at the highest byte: 58 4C becomes 0x4C58.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

} // namespace

bool CXLSBinary::IsValidHeader(const void* header) {
    const auto* p = static_cast<const std::uint8_t*>(header);
    return p && ReadLe(p, 2) == kMagic && ReadLe(p + 2, 2) == kVersion;
}

void CXLSBinary::InitHeader(void* header) {
    auto* p = static_cast<std::uint8_t*>(header);
    std::memset(p, 0, kHeaderSize);
    p[0] = static_cast<std::uint8_t>(kMagic);
    p[1] = static_cast<std::uint8_t>(kMagic >> 8);
    // Version 19 fits one byte; its high byte, p[3], stays 0 from the memset.
    p[2] = static_cast<std::uint8_t>(kVersion);
}

std::uint32_t CXLSBinary::CellWidth(std::uint32_t type) {
    // Indexed by ColumnType: a string cell is 4 bytes wide because it holds an offset, not text.
    static const std::uint8_t kWidths[8] = {4, 4, 2, 1, 4, 2, 1, 4};
    return type < 8 ? kWidths[type] : 0;
}

bool CXLSBinary::Attach(const void* table) {
    if (!table) return false;
    m_table = static_cast<const std::uint8_t*>(table);
    m_length = 0;
    return IsValidHeader(m_table);
}

bool CXLSBinary::Attach(const void* table, std::size_t length) {
    if (!table) return false;
    m_table = static_cast<const std::uint8_t*>(table);
    // A table too short for its header is kept with a length that fails every getter.
    m_length = length ? length : 1;
    if (length < kHeaderSize || !IsValidHeader(m_table)) return false;

    const std::uint64_t columns = Field16(6);
    const std::uint64_t rows = Field16(8);
    const std::uint64_t rowSize = Field16(10);
    const std::uint64_t rowData = RowDataOffset();
    // The type bytes lie between header and rows: 3 columns put the rows at 19 or later. The upper
    // bound keeps length - rowData below from wrapping.
    if (rowData < kHeaderSize + columns || rowData > length) return false;
    std::uint64_t widths = 0;
    // Unknown type bytes add 0, so they do not fail the check.
    for (std::uint64_t c = 0; c < columns; ++c) widths += CellWidth(m_table[kHeaderSize + c]);
    return widths <= rowSize && rows * rowSize <= length - rowData;
}

void CXLSBinary::Detach(bool freeTable) {
    if (freeTable && m_table) SystemHeapFree(const_cast<std::uint8_t*>(m_table));
    m_table = nullptr;
    m_length = 0;
}

std::uint32_t CXLSBinary::Field16(std::size_t at) const {
    if (!m_table || (m_length && m_length < kHeaderSize)) return 0;
    return ReadLe(m_table + at, 2);
}

std::uint32_t CXLSBinary::RowDataOffset() const {
    if (!m_table || (m_length && m_length < kHeaderSize)) return 0;
    return ReadLe(m_table + 12, 4);
}

std::uint32_t CXLSBinary::GetRowCount() const { return Field16(8); }

std::uint32_t CXLSBinary::GetColumnCount() const { return Field16(6); }

// Two 16-bit factors give at most 4294836225, which still fits 32 bits.
std::uint32_t CXLSBinary::GetDataSize() const { return Field16(10) * Field16(8); }

std::uint32_t CXLSBinary::GetColumnType(std::uint32_t column) const {
    if (!m_table || column >= GetColumnCount()) return 0xFFFFFFFFu;
    if (m_length && kHeaderSize + column >= m_length) return 0xFFFFFFFFu;
    return m_table[kHeaderSize + column];
}

const std::uint8_t* CXLSBinary::Cell(std::uint32_t row, std::uint32_t column, int type, std::uint32_t width) const {
    if (row >= GetRowCount()) return nullptr;
    const std::uint32_t columnType = GetColumnType(column);
    if (columnType == 0xFFFFFFFFu || (type >= 0 && columnType != static_cast<std::uint32_t>(type))) return nullptr;
    // With rows at 32, row size 7 and an int32 first column, row 2, column 1 is at 32 + 2 * 7 + 4
    // = 50.
    std::uint64_t at = static_cast<std::uint64_t>(RowDataOffset()) + static_cast<std::uint64_t>(row) * Field16(10);
    for (std::uint32_t c = 0; c < column; ++c) at += CellWidth(m_table[kHeaderSize + c]);
    // Compared by subtraction once at is known to be inside, so neither side can wrap.
    if (m_length && (at > m_length || width > m_length - at)) return nullptr;
    return m_table + at;
}

const std::uint8_t* CXLSBinary::GetCellPointer(std::uint32_t row, std::uint32_t column) const {
    // A column out of range gives width 0 here, and Cell then answers null.
    return Cell(row, column, -1, CellWidth(GetColumnType(column)));
}

const char* CXLSBinary::GetString(std::uint32_t row, std::uint32_t column) const {
    const std::uint8_t* cell = Cell(row, column, kString, 4);
    if (!cell) return kEmptyString;
    // The cell holds an offset counted from the row data, not from the table start: rows at 32 and
    // a cell of 40 give byte 72.
    const std::uint64_t at = static_cast<std::uint64_t>(RowDataOffset()) + ReadLe(cell, 4);
    // The terminator must also lie inside the length, or a caller reading the string would run
    // past the table.
    if (m_length && (at >= m_length || !std::memchr(m_table + at, 0, m_length - at))) return kEmptyString;
    return reinterpret_cast<const char*>(m_table + at);
}

namespace {

// Cells are unaligned and little-endian: assembled byte by byte, then reinterpreted.
template <typename T>
T Load(const std::uint8_t* cell) {
    if (!cell) return T{};
    const std::uint32_t bits = ReadLe(cell, static_cast<int>(sizeof(T)));
    if constexpr (sizeof(T) == 4) {
        T v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    } else {
        return static_cast<T>(bits);
    }
}

} // namespace

std::int32_t CXLSBinary::GetInt32(std::uint32_t row, std::uint32_t column) const {
    return Load<std::int32_t>(Cell(row, column, kInt32, 4));
}

std::int16_t CXLSBinary::GetInt16(std::uint32_t row, std::uint32_t column) const {
    return Load<std::int16_t>(Cell(row, column, kInt16, 2));
}

std::int8_t CXLSBinary::GetInt8(std::uint32_t row, std::uint32_t column) const {
    return Load<std::int8_t>(Cell(row, column, kInt8, 1));
}

std::uint32_t CXLSBinary::GetUInt32(std::uint32_t row, std::uint32_t column) const {
    return Load<std::uint32_t>(Cell(row, column, kUInt32, 4));
}

std::uint16_t CXLSBinary::GetUInt16(std::uint32_t row, std::uint32_t column) const {
    return Load<std::uint16_t>(Cell(row, column, kUInt16, 2));
}

std::uint8_t CXLSBinary::GetUInt8(std::uint32_t row, std::uint32_t column) const {
    return Load<std::uint8_t>(Cell(row, column, kUInt8, 1));
}

float CXLSBinary::GetFloat(std::uint32_t row, std::uint32_t column) const {
    return Load<float>(Cell(row, column, kFloat, 4));
}

std::uint32_t CXLSBinary::GetUInt32Unaligned(std::uint32_t row, std::uint32_t column) const {
    // Four bytes are checked and read even for a narrower column, so the following cells' bytes
    // can be part of the value.
    const std::uint8_t* cell = Cell(row, column, -1, 4);
    return cell ? ReadLe(cell, 4) : 0;
}
