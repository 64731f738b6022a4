/*
 * Fills four global stage-map records from archive files and hands out pointers to them.
 * LoadStageMapRecordsFor resets all the records, then calls LoadStageMapRecord, which parses the
 * container into a record before it asks for the textures; ReadStageMapTables feeds the same
 * parser from bytes in memory. The records hold their texture pointers, so a record is cleared
 * only after its texture is released. The current index is shared state that a reset and a texture
 * release both put back to 0.
 */
#include "game/ui/hud/StageMapRecords.h"

#include "game/main/PackedContainer.h"
#include "game/main/XLSBinary.h"
#include "game/ui/prim/UIServices.h"

#include <cmath>

namespace {

SStageMapRecord g_stageMaps[kStageMapRecordCount];
std::uint32_t g_currentStageMap = 0;

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPi = 3.14159265f;
constexpr float kTurn = 6.2831855f;

bool PositiveFinite(float v) { return std::isfinite(v) && v > 0.0f; }

// Both tables read into a copy; the record takes it only when the picture can be placed.
bool ReadStageMapContainer(SStageMapRecord& record, const CPackedContainer& container) {
    if (container.GetCountHeld() < 2) return false;
    CXLSBinary numbers, pieces;
    if (!numbers.Attach(container.GetItem(0), container.GetItemSize(0)) ||
        !pieces.Attach(container.GetItem(1), container.GetItemSize(1)) || numbers.GetRowCount() < 1)
        return false;
    // Starting from a copy of the record keeps its mapNumber, textures and loaded flag through the
    // final assignment.
    SStageMapRecord read = record;
    for (std::uint32_t c = 0; c < 10; ++c) read.d[c] = numbers.GetFloat(0, c);
    const std::uint32_t tiles = numbers.GetUInt32(0, 10);
    read.tileCount = tiles < SStageMapRecord::kTiles ? tiles : SStageMapRecord::kTiles;
    for (std::uint32_t c = 0; c < 4; ++c) read.e[c] = numbers.GetFloat(0, 11 + c);
    // All 51 rows are read whatever tileCount says. Row 0 is the whole picture, so the tiles begin
    // at row 1.
    for (std::uint32_t r = 0; r < SStageMapRecord::kRows; ++r) {
        std::uint16_t w[10];
        for (std::uint32_t c = 0; c < 10; ++c) w[c] = pieces.GetUInt16(r, c);
        read.rows[r] = SStageMapRow{w[0], w[1], SpriteDef{w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]}};
    }
    // The layout divides by the picture's size and scales by the cell factors; the
    // picture row's size places every tile.
    const SpriteDef& whole = read.rows[0].sprite;
    // The product d8 * d9 has its own test because two positive finite floats can still multiply
    // to infinity or to 0, as 1e-30 times 1e-30 does.
    if (!PositiveFinite(read.d[6]) || !PositiveFinite(read.d[7]) || !PositiveFinite(read.d[8]) ||
        !PositiveFinite(read.d[9]) || !PositiveFinite(read.d[8] * read.d[9]) || !std::isfinite(read.d[2]) ||
        !std::isfinite(read.d[3]) || !std::isfinite(read.e[0]) || whole.w == 0 || whole.h == 0 ||
        whole.sheetWidth == 0 || whole.sheetHeight == 0)
        return false;
    read.rotation = StageMapRotation(read.e[0]);
    record = read;
    return true;
}

} // namespace

float StageMapRotation(float degrees) {
    // 270 degrees becomes 4.712, which is above pi, and ends as -1.571. An input beyond one and a
    // half turns stays outside the range.
    float a = degrees * kDegreesToRadians;
    if (a > kPi) a -= kTurn;
    else if (a <= -kPi) a += kTurn;
    return a;
}

bool ReadStageMapTables(SStageMapRecord& record, const std::uint8_t* bytes, std::size_t length) {
    if (!bytes || length == 0) return false;
    CPackedContainer container;
    // The view only reads through the pointer it is given.
    container.Attach(0, const_cast<std::uint8_t*>(bytes), length);
    // The result waits in a local so that the container is released on success and on failure
    // alike.
    const bool read = ReadStageMapContainer(record, container);
    container.Release();
    return read;
}

void ResetStageMapRecords() {
    g_currentStageMap = 0;
    for (SStageMapRecord& record : g_stageMaps) {
        // Released before the assignment, which would overwrite the pointer while the texture is
        // still held.
        ReleaseTexture(&record.textures);
        record = SStageMapRecord{};
    }
}

void LoadStageMapRecord(std::uint32_t index, std::int32_t mapNumber) {
    SStageMapRecord* record = GetStageMapRecord(index);
    if (!record) return;
    ReleaseTexture(&record->textures);
    *record = SStageMapRecord{};
    // Stored before the range test, so a record asked for map 150 remembers the number though
    // nothing is loaded.
    record->mapNumber = mapNumber;
    if (mapNumber < 0 || mapNumber >= kStageMapNumbers) return;
    CPackedContainer container;
    const bool read = container.LoadFile(0, kStageMapFirstFileId + static_cast<std::uint32_t>(mapNumber)) &&
                      ReadStageMapContainer(*record, container);
    container.Release();
    if (!read) return;
    record->textures = LoadTextureById(kStageMapTextureFirstId + static_cast<std::uint32_t>(mapNumber));
    record->loaded = 1;
}

void LoadStageMapRecordsFor(std::int32_t mapNumber) {
    ResetStageMapRecords();
    if (mapNumber == kFourPartMapNumber) {
        // Index 2 loads map 80, which is file 5374 with texture set 5524.
        for (std::uint32_t i = 0; i < kStageMapRecordCount; ++i)
            LoadStageMapRecord(i, kFourPartMapNumber + static_cast<std::int32_t>(i));
    } else {
        LoadStageMapRecord(0, mapNumber);
    }
}

void ReleaseStageMapTextures() {
    // The loaded flag is not cleared here, so a set flag does not prove that a texture is held.
    for (SStageMapRecord& record : g_stageMaps) ReleaseTexture(&record.textures);
    g_currentStageMap = 0;
}

SStageMapRecord* GetStageMapRecord(std::uint32_t index) {
    return index < kStageMapRecordCount ? &g_stageMaps[index] : nullptr;
}
SStageMapRecord* GetCurrentStageMapRecord() { return GetStageMapRecord(g_currentStageMap); }
std::uint32_t GetCurrentStageMapIndex() { return g_currentStageMap; }
// Stored without a range test; with an index of 4 or more GetCurrentStageMapRecord returns null.
void SetCurrentStageMapIndex(std::uint32_t index) { g_currentStageMap = index; }
