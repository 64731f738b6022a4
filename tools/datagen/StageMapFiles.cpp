/*
 * Generates the mini-map entries of the generated fields: for each listed map, a container
 * describing the map and its tiles, and a painted texture sheet. The container's pieces and the
 * painting code must agree on the sheet rectangles, since one names the areas that the other
 * fills. Map 0 gets this by reading one tile table in both places; the quarters repeat the same
 * numbers by hand.
 */
#include "tools/datagen/StageMapFiles.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FlatCanvas.h"

namespace datagen {

namespace {

constexpr std::uint32_t kStageMapSheet = 256;
// The map number is added to each base, so map 78 gives entries 5372 and 5522.
constexpr std::uint32_t kStageMapContainerBase = 5294, kStageMapTextureBase = 5444;

// Map 0: 160 x 120 source pixels, 10 per 500-unit cell, from cell (58, 60): the test
// battle's ground from x 29,000 and z 30,000. Its tiles lie on the sheet's lower half.
struct GeneratedTile {
    // x and y place the tile on the map, u and v on the sheet; w and h serve both.
    std::uint16_t x, y, u, v, w, h;
    std::uint8_t colour[4];
};
constexpr GeneratedTile kFieldTiles[] = {
    {20, 20, 0, 128, 40, 30, {200, 90, 40, 255}},   // shares its corner with the next
    {20, 20, 48, 128, 24, 24, {240, 220, 60, 160}},
    {96, 56, 80, 128, 48, 40, {60, 140, 210, 255}},
    {40, 80, 136, 128, 56, 28, {150, 60, 170, 255}},
};

// Quarter q of the four-part field: 135 source pixels, 5 per cell, 27 cells a side.
constexpr std::uint8_t kQuarterColours[4][4] = {
    {70, 120, 60, 255}, {110, 100, 70, 255}, {60, 90, 120, 255}, {120, 80, 90, 255}};

} // namespace

// Expects 0 or 78 to 81; every value but 0 takes the quarter path.
fixtures::StageMapSource GeneratedStageMapSource(std::uint32_t map) {
    if (map == 0) {
        fixtures::StageMapSource s = fixtures::MakeStageMapSource(58.0f, 60.0f, 160, 120, 10.0f, 30.0f,
                                                                  kStageMapSheet, kStageMapSheet);
        for (const GeneratedTile& t : kFieldTiles) {
            fixtures::StageMapPiece piece;
            piece.x = t.x, piece.y = t.y, piece.u = t.u, piece.v = t.v, piece.w = t.w, piece.h = t.h;
            piece.sheetWidth = piece.sheetHeight = kStageMapSheet;
            s.rows.push_back(piece);
        }
        s.tileCount = static_cast<std::uint32_t>(std::size(kFieldTiles));
        return s;
    }
    // Quarters run along x first: map 80 gives q = 2, so it starts at cell (0, 27).
    const std::uint32_t q = map - 78;
    fixtures::StageMapSource s = fixtures::MakeStageMapSource(static_cast<float>(q % 2 * 27),
                                                              static_cast<float>(q / 2 * 27), 135, 135, 5.0f, 0.0f,
                                                              kStageMapSheet, kStageMapSheet);
    fixtures::StageMapPiece tile;
    tile.x = tile.y = 50;
    // This rectangle must match the last fill of the quarter's texture; v = 160 keeps it clear of
    // the 135-pixel map.
    tile.u = 0, tile.v = 160, tile.w = tile.h = 32;
    tile.sheetWidth = tile.sheetHeight = kStageMapSheet;
    s.rows.push_back(tile);
    s.tileCount = 1;
    return s;
}

std::vector<std::uint8_t> GeneratedStageMapTexture(std::uint32_t map) {
    FlatCanvas canvas(kStageMapSheet, kStageMapSheet);
    const std::uint8_t road[4] = {190, 180, 140, 255}, edge[4] = {30, 40, 30, 255};
    if (map == 0) {
        const std::uint8_t ground[4] = {80, 130, 70, 255};
        canvas.Fill(0, 0, 160, 120, edge);
        // Inset by 2 on each side (160 - 4 = 156), so the edge colour stays as a border, which the
        // roads then cross.
        canvas.Fill(2, 2, 156, 116, ground);
        canvas.Fill(0, 56, 160, 8, road);  // the road the battle's units stand on
        canvas.Fill(76, 0, 8, 120, road);
        for (const GeneratedTile& t : kFieldTiles) canvas.Fill(t.u, t.v, t.w, t.h, t.colour);
    } else {
        // The modulo keeps the row within the four colours.
        const std::uint8_t* colour = kQuarterColours[(map - 78) % 4];
        canvas.Fill(0, 0, 135, 135, edge);
        canvas.Fill(2, 2, 131, 131, colour);
        canvas.Disc(40, 40, 56, 56, 20.0f, road);
        canvas.Fill(0, 160, 32, 32, road);
    }
    return FlatTextureFile(canvas);
}

bool WriteStageMaps(EntrySink& sink) {
    for (std::uint32_t map : kGeneratedStageMaps) {
        // The first refused entry ends the run, so a map's texture is put only after its container
        // succeeded.
        if (!sink.PutCompressed(Writer::StageMaps, kStageMapContainerBase + map,
                                fixtures::BuildStageMapContainer(GeneratedStageMapSource(map))) ||
            !sink.PutCompressed(Writer::StageMaps, kStageMapTextureBase + map, GeneratedStageMapTexture(map)))
            return false;
    }
    return true;
}

} // namespace datagen
