// The world-map sheet's drawn cells: each icon, mark and plate is a picture (not one
// flat colour), visible (not hidden by its alpha), inside its own rectangle with the
// clear edge the map's blended sprites fade out on, and pointing where the map turns
// it from; each place's icon shows its kind and its highlighted form is that picture
// lit; the name plates letter their names on the fill, inside the border.
#include "game/ui/camp/WorldMapTables.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/WorldMapArt.h"
#include "tools/datagen/WorldMapPanels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct WorldMapArtSheet {
    datagen::SheetLayout layout;
    std::uint32_t sheet = 0;
};

const WorldMapArtSheet& ArtSheet() {
    static const WorldMapArtSheet kSheet = [] {
        WorldMapArtSheet s;
        std::string error;
        EXPECT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/worldmap.txt", false, &s.layout, error))
            << error;
        while (s.sheet < std::size(datagen::kMenuSheetFiles) && std::string(datagen::kMenuSheetFiles[s.sheet].layout) != "worldmap.txt")
            ++s.sheet;
        return s;
    }();
    return kSheet;
}

// A texture of the sheet (0: the map picture and most name plates, 1: the other drawn
// cells) in a language.
const std::vector<std::uint8_t>& ArtPixels(std::uint32_t language = 0, std::uint32_t texture = 1) {
    static std::vector<std::uint8_t> painted[2][7];
    std::vector<std::uint8_t>& p = painted[texture][language];
    if (p.empty()) p = datagen::MenuSheetPixels(ArtSheet().layout, ArtSheet().sheet, texture, language);
    return p;
}

// Texel (u, v) of the cell in the pixels of the cell's texture.
const std::uint8_t* ArtTexel(const std::vector<std::uint8_t>& pixels, const datagen::SheetCell& cell, std::uint32_t u, std::uint32_t v) {
    return &pixels[(std::size_t{cell.y + v} * ArtSheet().layout.width[cell.texture] + cell.x + u) * 4];
}

const datagen::SheetCell& ArtCell(std::uint32_t number) {
    for (const datagen::SheetCell& c : ArtSheet().layout.cells) {
        if (c.number == number) return c;
    }
    ADD_FAILURE() << "no cell " << number;
    return ArtSheet().layout.cells.front();
}

int Luma(const std::uint8_t* p) { return (p[0] * 3 + p[1] * 6 + p[2]) / 10; }

TEST(WorldMapArt, EveryDrawnCellIsAVisiblePictureInsideItsOwnRectangle) {
    const datagen::SheetLayout& layout = ArtSheet().layout;
    ASSERT_LT(ArtSheet().sheet, std::size(datagen::kMenuSheetFiles));
    // Painted again, the same texels.
    EXPECT_EQ(ArtPixels(), datagen::MenuSheetPixels(layout, ArtSheet().sheet, 1, 0));
    std::uint32_t cells = 0;
    for (std::uint32_t texture = 0; texture < 2; ++texture) {
        const std::vector<std::uint8_t>& pixels = ArtPixels(0, texture);
        const std::uint32_t width = layout.width[texture];
        std::vector<std::uint8_t> inside(std::size_t{width} * layout.height[texture], 0);
        for (const datagen::SheetCell& whole : layout.cells) {
            if (whole.texture != texture) continue;
            for (std::uint32_t v = 0; v < whole.h; ++v)
                std::fill_n(&inside[std::size_t{whole.y + v} * width + whole.x], whole.w, std::uint8_t{1});
            if (whole.art == "map") continue;
            ++cells;
            SCOPED_TRACE("cell " + std::to_string(whole.number) + " (" + whole.art + ")");
            EXPECT_TRUE(datagen::IsWorldMapArt(whole.art)) << "a cell left a flat block";
            // A name plate's picture is its band at the foot of its cell; above it the
            // cell is clear.
            const bool plate = whole.art == "nameplate";
            const datagen::SheetCell cell = plate ? datagen::WmNamePlateBand(whole) : whole;
            if (plate) {
                EXPECT_GT(whole.h, cell.h);
                std::uint32_t above = 0;
                for (std::uint32_t v = 0; v < whole.h - cell.h; ++v)
                    for (std::uint32_t u = 0; u < whole.w; ++u) above += ArtTexel(pixels, whole, u, v)[3] != 0 ? 1u : 0u;
                EXPECT_EQ(above, 0u) << "drawn above the band";
            }
            std::uint32_t opaque = 0, edgeSeen = 0;
            std::set<std::uint32_t> colours;
            int darkest = 255, lightest = 0;
            std::uint32_t box[4] = {cell.w, cell.h, 0, 0};
            for (std::uint32_t v = 0; v < cell.h; ++v) {
                for (std::uint32_t u = 0; u < cell.w; ++u) {
                    const std::uint8_t* p = ArtTexel(pixels, cell, u, v);
                    const bool edge = u == 0 || v == 0 || u + 1 == cell.w || v + 1 == cell.h;
                    edgeSeen += edge && p[3] != 0 ? 1u : 0u;
                    if (p[3] < 128) continue;
                    ++opaque;
                    colours.insert(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
                    darkest = std::min(darkest, Luma(p)), lightest = std::max(lightest, Luma(p));
                    box[0] = std::min(box[0], u), box[1] = std::min(box[1], v), box[2] = std::max(box[2], u), box[3] = std::max(box[3], v);
                }
            }
            const std::uint32_t area = cell.w * cell.h;
            EXPECT_GE(opaque * 8, area) << "hidden by its alpha: " << opaque << " of " << area << " texels show";
            EXPECT_GE(colours.size(), 6u) << "one flat colour";
            EXPECT_GE(lightest - darkest, 30) << "no shading or outline";
            if (cell.art.compare(0, 6, "frame:") == 0) {
                // Stretched to the screen's edges: opaque to its own edges, or the frame
                // would show a gap at every joint.
                EXPECT_EQ(opaque, area);
            } else {
                EXPECT_EQ(edgeSeen, 0u) << "the clear edge the filter fades out on is drawn over";
                // The picture fills its cell about its middle (within an eighth of it): a
                // picture drawn off its rectangle leaves one side empty.
                const int middle[2] = {static_cast<int>(box[0] + box[2]), static_cast<int>(box[1] + box[3])};
                EXPECT_LE(std::abs(middle[0] - static_cast<int>(cell.w)), static_cast<int>(cell.w) / 4) << "off centre across";
                EXPECT_LE(std::abs(middle[1] - static_cast<int>(cell.h)), static_cast<int>(cell.h) / 4) << "off centre down";
                const float span[2] = {static_cast<float>(box[2] - box[0] + 1) / static_cast<float>(cell.w),
                                       static_cast<float>(box[3] - box[1] + 1) / static_cast<float>(cell.h)};
                EXPECT_GE(std::max(span[0], span[1]), 0.6f) << "a speck in its cell";
                EXPECT_GE(std::min(span[0], span[1]), 0.35f) << "a sliver in its cell";
            }
        }
        // Nothing is drawn between the cells.
        std::uint32_t stray = 0;
        for (std::size_t i = 0; i < inside.size(); ++i) stray += inside[i] == 0 && pixels[i * 4 + 3] != 0 ? 1u : 0u;
        EXPECT_EQ(stray, 0u) << "texture " << texture;
    }
    EXPECT_EQ(cells, 93u);
}

// A plate is centred on its label point, and the icon and the badge row under it are
// centred on the icon point (the same point for all but two places): the lettered band
// must lie below the row, which reaches 52 px under the point, or the badges hide the
// name. The corner's star icon is drawn 72 x 72, so its cell is square.
TEST(WorldMapArt, TheCellsFitTheSizesTheMapDrawsThemAt) {
    for (const datagen::SheetCell& cell : ArtSheet().layout.cells) {
        if (cell.art != "nameplate") continue;
        SCOPED_TRACE("plate " + std::to_string(cell.number));
        const datagen::SheetCell band = datagen::WmNamePlateBand(cell);
        EXPECT_EQ(cell.h % 2, 0u);
        EXPECT_GE(static_cast<int>(band.y - cell.y) - static_cast<int>(cell.h / 2), 52) << "the band's top below the badges";
    }
    const datagen::SheetCell& star = ArtCell(90);
    EXPECT_EQ(star.art, "staricon");
    EXPECT_EQ(star.w, 72u);
    EXPECT_EQ(star.h, 72u);
}

// The map sets the cursor on its point and turns the arrows from the way they point.
// The frame's eight pieces (the corners, then the top, bottom, left and right edges)
// each turn a dark outline to the map and their lit moulding to the screen's edge; the
// light falls from the upper left, so the top and left edges are the lighter ones.
TEST(WorldMapArt, EachFramePieceFacesItsOwnSideOfTheScreen) {
    struct Piece {
        std::uint32_t number;
        int inward[2]; // towards the screen's middle
    };
    constexpr Piece kPieces[] = {{91, {1, 1}}, {92, {-1, 1}}, {93, {1, -1}}, {94, {-1, -1}},
                                 {95, {0, 1}}, {96, {0, -1}}, {97, {1, 0}},  {98, {-1, 0}}};
    int middle[8] = {};
    for (std::uint32_t i = 0; i < std::size(kPieces); ++i) {
        const Piece& piece = kPieces[i];
        const datagen::SheetCell& cell = ArtCell(piece.number);
        SCOPED_TRACE("piece " + std::to_string(piece.number) + " (" + cell.art + ")");
        for (int axis = 0; axis < 2; ++axis) {
            if (piece.inward[axis] == 0) continue;
            const std::uint32_t last = (axis == 0 ? cell.w : cell.h) - 1;
            const std::uint32_t inner = piece.inward[axis] > 0 ? last : 0, outer = last - inner;
            const std::uint32_t across = (axis == 0 ? cell.h : cell.w) / 2;
            const std::uint8_t* in = axis == 0 ? ArtTexel(ArtPixels(), cell, inner, across) : ArtTexel(ArtPixels(), cell, across, inner);
            const std::uint8_t* out = axis == 0 ? ArtTexel(ArtPixels(), cell, outer, across) : ArtTexel(ArtPixels(), cell, across, outer);
            EXPECT_LT(Luma(in), 25) << "the outline towards the map, axis " << axis;
            EXPECT_GT(Luma(out), 45) << "the moulding at the screen's edge, axis " << axis;
        }
        middle[i] = Luma(ArtTexel(ArtPixels(), cell, cell.w / 2, cell.h / 2));
    }
    EXPECT_GT(middle[4], middle[5] + 15) << "top edge against bottom edge";
    EXPECT_GT(middle[6], middle[7] + 8) << "left edge against right edge";
}

TEST(WorldMapArt, TheMarksPointWhereTheMapTurnsThemFrom) {
    const std::vector<std::uint8_t>& pixels = ArtPixels();
    const auto opaque = [&](const datagen::SheetCell& c, std::uint32_t u, std::uint32_t v) { return ArtTexel(pixels, c, u, v)[3] >= 128; };
    // The pin (4) stands on its tip at the bottom middle of its cell.
    const datagen::SheetCell& pin = ArtCell(4);
    std::uint32_t lowest = 0, sum = 0, count = 0;
    for (std::uint32_t v = 0; v < pin.h; ++v)
        for (std::uint32_t u = 0; u < pin.w; ++u)
            if (opaque(pin, u, v)) lowest = v;
    for (std::uint32_t u = 0; u < pin.w; ++u)
        if (opaque(pin, u, lowest)) sum += u, ++count;
    EXPECT_GE(lowest + 5, pin.h) << "the pin's tip";
    ASSERT_GT(count, 0u);
    EXPECT_NEAR(static_cast<float>(sum) / static_cast<float>(count) + 0.5f, pin.w / 2.0f, 1.5f);
    // The edge arrow (27) points left: its leftmost texels are its tip, at mid height.
    const datagen::SheetCell& arrow = ArtCell(27);
    std::uint32_t leftmost = arrow.w;
    sum = count = 0;
    for (std::uint32_t u = 0; u < arrow.w && leftmost == arrow.w; ++u)
        for (std::uint32_t v = 0; v < arrow.h; ++v)
            if (opaque(arrow, u, v)) leftmost = u, sum += v, ++count;
    ASSERT_GT(count, 0u);
    EXPECT_LT(leftmost, arrow.w / 4);
    EXPECT_NEAR(static_cast<float>(sum) / static_cast<float>(count) + 0.5f, arrow.h / 2.0f, 2.0f);
    // The star battle's arrow (43) points at 45 degrees, down and right: across the
    // diagonal a fifth of the cell below and right of its middle it is its broad head,
    // as far above and left of it its narrow shaft.
    const datagen::SheetCell& pointer = ArtCell(43);
    std::uint32_t head = 0, shaft = 0;
    const int reach = static_cast<int>(pointer.w) / 5;
    for (std::uint32_t v = 0; v < pointer.h; ++v) {
        for (std::uint32_t u = 0; u < pointer.w; ++u) {
            if (!opaque(pointer, u, v)) continue;
            const int along = static_cast<int>(u + v) - static_cast<int>(pointer.w);
            if (std::abs(along - reach) <= 2) ++head;
            if (std::abs(along + reach) <= 2) ++shaft;
        }
    }
    EXPECT_GT(head, shaft * 2);
    // The notice ring (44) keeps its middle clear: it flashes round the place's icon.
    const datagen::SheetCell& ring = ArtCell(44);
    EXPECT_EQ(ArtTexel(pixels, ring, ring.w / 2, ring.h / 2)[3], 0);
}

// Each place's icon is the picture of its kind; its highlighted form (number + 1) the
// same picture, lit.
TEST(WorldMapArt, EachPlaceShowsItsKindAndItsHighlightIsThatPictureLit) {
    const std::vector<std::uint8_t>& pixels = ArtPixels();
    std::vector<const datagen::SheetCell*> kinds;
    for (std::int32_t l = 0; l < worldmap::kPointLocations; ++l) {
        if (!worldmap::HasIconPoint(l)) continue;
        SCOPED_TRACE("location " + std::to_string(l));
        const std::int32_t icon = worldmap::GetLocationPoint(l).icon;
        const datagen::SheetCell& plain = ArtCell(static_cast<std::uint32_t>(icon));
        const datagen::SheetCell& lit = ArtCell(static_cast<std::uint32_t>(icon + 1));
        ASSERT_EQ(plain.art.compare(0, 5, "site:"), 0);
        EXPECT_EQ(lit.art, plain.art + ":lit");
        ASSERT_EQ(plain.w, lit.w);
        ASSERT_EQ(plain.h, lit.h);
        // Every texel of the plain picture shows in the lit one, lighter.
        std::uint64_t plainLight = 0, litLight = 0;
        std::uint32_t lost = 0;
        for (std::uint32_t v = 0; v < plain.h; ++v) {
            for (std::uint32_t u = 0; u < plain.w; ++u) {
                const std::uint8_t* a = ArtTexel(pixels, plain, u, v);
                const std::uint8_t* b = ArtTexel(pixels, lit, u, v);
                if (a[3] < 250) continue;
                lost += b[3] < 250 ? 1u : 0u;
                plainLight += static_cast<std::uint64_t>(Luma(a)), litLight += static_cast<std::uint64_t>(Luma(b));
            }
        }
        EXPECT_EQ(lost, 0u);
        EXPECT_GT(litLight, plainLight + plainLight / 40);
        if (std::none_of(kinds.begin(), kinds.end(), [&](const datagen::SheetCell* k) { return k->art == plain.art; }))
            kinds.push_back(&plain);
    }
    // The kinds are different pictures: their shapes differ in a fifth of the cell at least.
    EXPECT_EQ(kinds.size(), 8u);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        for (std::size_t j = i + 1; j < kinds.size(); ++j) {
            std::uint32_t differ = 0;
            for (std::uint32_t v = 0; v < kinds[i]->h; ++v)
                for (std::uint32_t u = 0; u < kinds[i]->w; ++u)
                    differ += (ArtTexel(pixels, *kinds[i], u, v)[3] >= 128) != (ArtTexel(pixels, *kinds[j], u, v)[3] >= 128) ? 1u : 0u;
            EXPECT_GE(differ * 5, kinds[i]->w * kinds[i]->h / 4) << kinds[i]->art << " and " << kinds[j]->art;
        }
    }
}

// A plate's name stands in light letters on the fill, inside the border; a place the
// game text does not name keeps the plain plate; each script letters its own name.
TEST(WorldMapArt, NamePlatesLetterTheirNamesOnTheFillInsideTheBorder) {
    // Plate 33, which every place from 13 on shares, is the one left blank.
    const datagen::SheetCell named = datagen::WmNamePlateBand(ArtCell(29));
    const datagen::SheetCell blank = datagen::WmNamePlateBand(ArtCell(33));
    ASSERT_EQ(named.texture, blank.texture);
    const std::vector<std::uint8_t>& pixels = ArtPixels(0, named.texture);
    ASSERT_FALSE(ArtCell(29).words.empty());
    ASSERT_TRUE(ArtCell(33).words.empty());
    ASSERT_EQ(named.w, blank.w);
    const std::uint8_t* fill = ArtTexel(pixels, blank, blank.w / 2, blank.h / 2);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(fill[i], datagen::kWmPanelFill[i], 2) << "the blank plate's middle";
    EXPECT_GE(fill[3], 180) << "the fill lets the map through only a little";
    EXPECT_LT(fill[3], 255);
    std::uint32_t letters = 0, changed = 0, onBorder = 0;
    for (std::uint32_t v = 0; v < named.h; ++v) {
        for (std::uint32_t u = 0; u < named.w; ++u) {
            const std::uint8_t* a = ArtTexel(pixels, named, u, v);
            const std::uint8_t* b = ArtTexel(pixels, blank, u, v);
            if (std::equal(a, a + 4, b)) continue;
            ++changed;
            // The border is the plate's outer seven texels.
            onBorder += std::min({u, v, named.w - 1 - u, named.h - 1 - v}) < 7 ? 1u : 0u;
            letters += Luma(a) >= Luma(fill) + 150 ? 1u : 0u;
        }
    }
    EXPECT_GT(letters, 150u) << "light letters on the dark fill";
    EXPECT_EQ(onBorder, 0u) << "of " << changed << " lettered texels";
    // Korean and Traditional Chinese letter their own names over the same plate.
    const auto plate = [&](std::uint32_t language) {
        std::vector<std::uint8_t> texels;
        const std::vector<std::uint8_t>& p = ArtPixels(language, named.texture);
        for (std::uint32_t v = 0; v < named.h; ++v) texels.insert(texels.end(), ArtTexel(p, named, 0, v), ArtTexel(p, named, named.w, v));
        return texels;
    };
    EXPECT_NE(plate(0), plate(4));
    EXPECT_NE(plate(4), plate(6));
    EXPECT_EQ(plate(0), plate(1)) << "the Latin-script languages share the name";
}

} // namespace
