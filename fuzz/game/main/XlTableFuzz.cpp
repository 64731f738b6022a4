// Input: an XL table attached with its length. Every getter is called on every cell in
// range and just past it; strings are read to their terminator.
#include "fuzz/FuzzTarget.h"
#include "game/main/XLSBinary.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <cstring>
#include <string>

namespace {

volatile std::size_t g_sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CXLSBinary xl;
    xl.Attach(data, size);
    // A small table is asked for one row and one column past its end: with 3 rows, r runs from 0
    // to 3. The caps hold a run to 800 cells, so a table of 40 or more rows is not asked past its
    // last row.
    const std::uint32_t rows = xl.GetRowCount() < 40 ? xl.GetRowCount() + 1 : 40;
    const std::uint32_t columns = xl.GetColumnCount() < 20 ? xl.GetColumnCount() + 1 : 20;
    std::size_t sum = xl.GetDataSize();
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < columns; ++c) {
            sum += std::strlen(xl.GetString(r, c));
            sum += static_cast<std::size_t>(xl.GetInt32(r, c) + xl.GetInt16(r, c) + xl.GetInt8(r, c));
            sum += xl.GetUInt32(r, c) + xl.GetUInt16(r, c) + xl.GetUInt8(r, c);
            // Comparing the float instead of casting it keeps a NaN or a huge value defined:
            // converting one to an integer type is undefined in C++.
            sum += static_cast<std::size_t>(xl.GetFloat(r, c) != 0.0f);
            sum += xl.GetUInt32Unaligned(r, c) + xl.GetColumnType(c);
            if (const std::uint8_t* cell = xl.GetCellPointer(r, c)) {
                // The whole width is read, so a cell that starts inside the table but ends past it
                // is caught too.
                const std::uint32_t width = CXLSBinary::CellWidth(xl.GetColumnType(c));
                for (std::uint32_t i = 0; i < width; ++i) sum += cell[i];
            }
        }
    }
    // The volatile store keeps the compiler from dropping the reads above.
    g_sink = sum;
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    using namespace fixtures;
    seeds.push_back(XlTableBuilder({kXlString, kXlInt32, kXlInt16, kXlInt8, kXlUInt32, kXlUInt16, kXlUInt8, kXlFloat})
                        .AddRow({"alpha", -1, -2, -3, 4, 5, 6, 7.5})
                        .AddRow({"", 1, 2, 3, 4, 5, 6, 0.0})
                        .Build());
    XlTableBuilder text({kXlString, kXlString});
    for (int i = 0; i < 12; ++i) text.AddRow({"key" + std::to_string(i), "\xEA\xB0\x80 value"});
    seeds.push_back(text.Build());
    seeds.push_back(XlTableBuilder({kXlUInt8, 9, kXlFloat}).RowSize(12).AddRow({1, 2, 3.0}).Build());
}
