#pragma once
// The mini-map's pictures of the current field: four global stage-map records, each
// read from archive file 5294 + n (a packed container of two "XL" tables: the map's
// numbers in table 0, the whole picture and its tiles in table 1) with the texture set
// of file 5444 + n. A field numbered 78 is drawn from four records, maps 78..81, one
// per quadrant of the field; every other field uses record 0.
#include "game/ui/prim/Prim.h"

#include <cstddef>
#include <cstdint>

// One row of the picture table: where the piece lies on the whole picture (source
// pixels) and which sprite of the record's texture set shows it.
struct SStageMapRow {
    std::uint16_t x, y;
    SpriteDef sprite;
};

struct SStageMapRecord {
    static constexpr std::uint32_t kTiles = 50;
    static constexpr std::uint32_t kRows = kTiles + 1;

    std::int32_t mapNumber = -1;
    TextureList* textures = nullptr;
    // Table 0, row 0: d2, d3 the cell offset of the picture's left and top edge; d6,
    // d7 its size in source pixels; d8 x d9 source pixels per 500-unit cell; e0 the
    // rotation in degrees. The other columns are kept as read.
    float d[10] = {};
    std::uint32_t tileCount = 0; // at most kTiles
    float e[4] = {};
    SStageMapRow rows[kRows] = {};
    float rotation = 0.0f; // radians in (-pi, pi]
    std::uint8_t loaded = 0;
};

constexpr std::uint32_t kStageMapRecordCount = 4;
constexpr std::uint32_t kStageMapFirstFileId = 5294;
constexpr std::uint32_t kStageMapTextureFirstId = 5444;
// Map numbers 0..149 name files; anything else (the scenario's none, 0xFFFF, reads -1)
// leaves the record empty.
constexpr std::int32_t kStageMapNumbers = 150;
constexpr std::int32_t kFourPartMapNumber = 78;

// e0 in degrees to radians, wrapped into (-pi, pi] by one turn at most.
float StageMapRotation(float degrees);

// Fills the record's tables from the bytes of a stage-map container; false, leaving the
// record as it was, for a container that does not hold two readable tables or whose
// numbers could not place a picture (a scale or size that is not positive and finite,
// a whole-picture row without a size). A tile count above 50 is held to 50.
bool ReadStageMapTables(SStageMapRecord& record, const std::uint8_t* bytes, std::size_t length);

// Every record back to none (map -1, no texture, zero tables) and the current index 0.
// Textures still held are released.
void ResetStageMapRecords();
// Stores n; for 0..149 reads the container and then the texture set (loaded even when
// the texture set is missing). A container that does not read leaves the record
// without tables, texture and loaded flag.
void LoadStageMapRecord(std::uint32_t record, std::int32_t mapNumber);
// The records a scenario's map number asks for: maps 78..81 into records 0..3 for 78,
// else the number into record 0. Resets first.
void LoadStageMapRecordsFor(std::int32_t mapNumber);
// The textures released and the current index 0; the numbers stay.
void ReleaseStageMapTextures();

SStageMapRecord* GetStageMapRecord(std::uint32_t index);
SStageMapRecord* GetCurrentStageMapRecord();
std::uint32_t GetCurrentStageMapIndex();
void SetCurrentStageMapIndex(std::uint32_t index);
