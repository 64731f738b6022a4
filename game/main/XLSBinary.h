#pragma once
// Read-only view of an "XL" table in memory: a 16-byte header (magic "XL", version 19,
// total size, column count, row count, row size, row-data offset), one type byte per
// column, fixed-size rows whose cells follow each other unaligned, and a string area.
// Nothing is copied or converted; the caller keeps the bytes alive.
//
// Tables from files are attached with their length: the structure is then checked and
// every getter stays inside the length. Getters never fail: a missing table, a row or
// column out of range or a column of another type gives 0, 0.0 or the shared empty
// string.
#include <cstddef>
#include <cstdint>

class CXLSBinary {
public:
    enum ColumnType : std::uint8_t {
        kString = 0,
        kInt32 = 1,
        kInt16 = 2,
        kInt8 = 3,
        kUInt32 = 4,
        kUInt16 = 5,
        kUInt8 = 6,
        kFloat = 7,
    };
    static constexpr std::uint16_t kMagic = 0x4C58; // "XL"
    static constexpr std::uint16_t kVersion = 19;
    static constexpr std::size_t kHeaderSize = 16;

    CXLSBinary() = default;
    virtual ~CXLSBinary() = default;

    // A table the program itself carries: true for the right magic and version. A table
    // with another header stays attached (callers check the result). Null changes nothing.
    bool Attach(const void* table);
    // A table of `length` bytes from outside: also true only when the column types, the
    // row size (at least the cells' widths) and the rows lie inside the length.
    bool Attach(const void* table, std::size_t length);
    // Forgets the table; with freeTable set it is first given back to the system heap.
    void Detach(bool freeTable);
    bool IsAttached() const { return m_table != nullptr; }

    static bool IsValidHeader(const void* header);
    static void InitHeader(void* header);
    static std::uint32_t CellWidth(std::uint32_t type);

    std::uint32_t GetRowCount() const;
    std::uint32_t GetColumnCount() const;
    std::uint32_t GetDataSize() const;
    // The type byte, 0xFFFFFFFF without a table or for a column out of range.
    std::uint32_t GetColumnType(std::uint32_t column) const;
    // Null when the cell is out of range.
    const std::uint8_t* GetCellPointer(std::uint32_t row, std::uint32_t column) const;

    const char* GetString(std::uint32_t row, std::uint32_t column) const;
    std::int32_t GetInt32(std::uint32_t row, std::uint32_t column) const;
    std::int16_t GetInt16(std::uint32_t row, std::uint32_t column) const;
    std::int8_t GetInt8(std::uint32_t row, std::uint32_t column) const;
    std::uint32_t GetUInt32(std::uint32_t row, std::uint32_t column) const;
    std::uint16_t GetUInt16(std::uint32_t row, std::uint32_t column) const;
    std::uint8_t GetUInt8(std::uint32_t row, std::uint32_t column) const;
    float GetFloat(std::uint32_t row, std::uint32_t column) const;
    // The cell's four bytes little-endian, whatever the column's type.
    std::uint32_t GetUInt32Unaligned(std::uint32_t row, std::uint32_t column) const;

private:
    // The cell's address when it is in range, of `type` (any type for -1) and its
    // `width` bytes are inside the table.
    const std::uint8_t* Cell(std::uint32_t row, std::uint32_t column, int type, std::uint32_t width) const;
    std::uint32_t Field16(std::size_t at) const;
    std::uint32_t RowDataOffset() const;

    const std::uint8_t* m_table = nullptr;
    std::size_t m_length = 0; // 0: a table of the program's own, trusted
};
