/*
 * Paints each manual page as flat BC1 blocks and hands it, compressed, to the sink.
 * WriteManualPages walks every picture and language; ManualPageFile looks up the page and chapter,
 * paints a BlockPage from back to front and wraps its bytes as a texture file. Painting works on
 * whole 4 x 4 blocks, so coordinates and sizes must be multiples of 4. One chunk cache lives
 * across the whole run.
 */
#include "tools/datagen/ManualPageWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/G1tWriter.h"

#include <bit>
#include <cstring>

namespace datagen {

namespace {

constexpr std::uint32_t kBc1Code = 6;
constexpr std::uint32_t kLog2Size = 11; // 2048 x 2048
constexpr std::uint32_t kSize = 1u << kLog2Size;
constexpr std::uint32_t kBlocks = kSize / 4;
constexpr std::uint32_t kPageWidth = 1920, kPageHeight = 1080;
constexpr std::uint32_t kDigitGap = 32, kStroke = 32;

// Each channel survives the cut to 5:6:5 and back: 41 >> 3 is 5, which expands to 5 << 3 | 5 >> 2
// = 41.
constexpr std::uint8_t kFields[6][4] = {{41, 89, 148, 255}, {49, 125, 74, 255},  {165, 56, 41, 255},
                                        {107, 65, 156, 255}, {173, 121, 16, 255}, {24, 121, 123, 255}};
// Page indices from 0. The last entry is the page count; the chapter search stops before reading
// it.
constexpr std::uint32_t kChapterFirstPage[7] = {0, 10, 12, 23, 29, 33, 43};

// The page each picture belongs to: pages 8-11 and 18-21 show theirs in swapped pairs.
constexpr std::uint8_t kPictureOfPage[kManualPictures] = {1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 9,
                                                          10, 13, 14, 15, 16, 17, 18, 21, 22, 19, 20,
                                                          23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                                          34, 35, 36, 37, 38, 39, 40, 41, 42, 43};

// Segments a..g of the digits 0..9 (bit 0 = a, the top, round to g, the middle).
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// One BC1 block of a single colour: both end points the colour, every index 0.
std::uint64_t FlatBlock(const std::uint8_t c[4]) {
    // Alpha is dropped. {41, 89, 148} gives 5, 22 and 18, packed as 0x2AD2; the upper 32 bits stay
    // zero and are the indices.
    const std::uint32_t c565 = (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3;
    return static_cast<std::uint64_t>(c565) | static_cast<std::uint64_t>(c565) << 16;
}

struct BlockPage {
    // A zero block decodes to black, which is what remains outside the page area.
    std::vector<std::uint64_t> blocks = std::vector<std::uint64_t>(kBlocks * kBlocks, 0);
    // A rectangle in pixels, every edge on the 4-pixel grid.
    void Fill(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, const std::uint8_t c[4]) {
        const std::uint64_t block = FlatBlock(c);
        // Edges off the grid round down, and blocks past the texture are clipped.
        for (std::uint32_t by = y / 4; by < (y + h) / 4 && by < kBlocks; ++by)
            for (std::uint32_t bx = x / 4; bx < (x + w) / 4 && bx < kBlocks; ++bx) blocks[by * kBlocks + bx] = block;
    }
    // Upright strokes are half the height and meet in the middle; the middle bar straddles that
    // line, at rows 128 to 159 of 288. A 1 lights only the two right strokes, so it sits at the
    // right of its box.
    void Digit(std::uint32_t x, std::uint32_t y, std::uint32_t digit, const std::uint8_t c[4]) {
        const std::uint32_t w = kManualDigitWidth, h = kManualDigitHeight, half = h / 2, t = kStroke;
        const std::uint8_t on = kSegments[digit % 10];
        if (on & 0x01) Fill(x, y, w, t, c);
        if (on & 0x02) Fill(x + w - t, y, t, half, c);
        if (on & 0x04) Fill(x + w - t, y + half, t, half, c);
        if (on & 0x08) Fill(x, y + h - t, w, t, c);
        if (on & 0x10) Fill(x, y + half, t, half, c);
        if (on & 0x20) Fill(x, y, t, half, c);
        if (on & 0x40) Fill(x, y + half - t / 2, w, t, c);
    }
    // The blocks as the file stores them, little-endian.
    std::vector<std::uint8_t> Bytes() const {
        // The copy below takes the blocks' memory order as the file's byte order.
        static_assert(std::endian::native == std::endian::little);
        std::vector<std::uint8_t> out(blocks.size() * 8);
        std::memcpy(out.data(), blocks.data(), out.size());
        return out;
    }
};

} // namespace

// A chapter past 5 gets chapter 0's colour.
void ManualFieldColor(std::uint32_t chapter, std::uint8_t out[4]) {
    std::memcpy(out, kFields[chapter < 6 ? chapter : 0], 4);
}

// Inverts the table by search: picture 11 stands at index 8, so its page prints 9. An unlisted
// picture yields page 0.
std::uint32_t ManualPageOfPicture(std::uint32_t picture) {
    for (std::uint32_t page = 0; page < kManualPictures; ++page)
        if (kPictureOfPage[page] == picture) return page;
    return 0;
}

std::vector<std::uint8_t> ManualPageFile(std::uint32_t picture, std::uint32_t language) {
    const std::uint32_t page = ManualPageOfPicture(picture);
    // Takes the last chapter starting at or before the page: page 11 is chapter 1, page 12 chapter
    // 2.
    std::uint32_t chapter = 0;
    while (chapter + 1 < 6 && page >= kChapterFirstPage[chapter + 1]) ++chapter;
    BlockPage canvas;
    std::uint8_t field[4];
    ManualFieldColor(chapter, field);
    canvas.Fill(0, 0, kPageWidth, kPageHeight, field);
    canvas.Fill(0, 0, kPageWidth, kManualBandHeight, kManualBandColor);
    // Must follow the band, which would cover the squares. Language 6 draws seven, the last ending
    // at x = 704.
    for (std::uint32_t i = 0; i <= language; ++i) canvas.Fill(64 + 96 * i, 48, 64, 64, kManualMarkColor);
    const std::uint32_t number = page + 1;
    const std::uint32_t digits = number >= 10 ? 2 : 1;
    const std::uint32_t width = digits * kManualDigitWidth + (digits - 1) * kDigitGap;
    // Rounded down to the block grid. Two digits are 352 wide and start at 784; one starts at 880.
    const std::uint32_t left = (kPageWidth - width) / 2 / 4 * 4;
    if (digits == 2) canvas.Digit(left, kManualDigitTop, number / 10, kManualDigitColor);
    canvas.Digit(left + (digits - 1) * (kManualDigitWidth + kDigitGap), kManualDigitTop, number % 10,
                 kManualDigitColor);
    fixtures::G1tFile file;
    fixtures::G1tTexture texture = fixtures::G1tPlainTexture(kBc1Code, kLog2Size, kLog2Size, 1);
    texture.pixels = canvas.Bytes();
    texture.extended = true;
    texture.srgb = true;
    file.textures.push_back(std::move(texture));
    return fixtures::WriteG1t(file);
}

bool WriteManualPages(EntrySink& sink) {
    // The pages share most of their chunks (the plain field, the band), each of which
    // is compressed once.
    fixtures::ChunkCache cache;
    for (std::uint32_t picture = 1; picture <= kManualPictures; ++picture) {
        for (std::uint32_t language = 0; language < kManualLanguages; ++language) {
            // Ids follow the picture number, not the page order: picture 43 in language 6 gets
            // 6023.
            const std::uint32_t id = kManualPageFirstId + (picture - 1) * kManualLanguages + language;
            const std::vector<std::uint8_t> file = ManualPageFile(picture, language);
            std::vector<std::uint8_t> stored = fixtures::BuildChunkedZlib(file.data(), file.size(), kEntryChunkSize,
                                                                          fixtures::ChunkMode::Compress, &cache);
            // The size passed is that of the uncompressed file. The first refusal ends the run.
            if (!sink.PutStored(Writer::ManualPages, id, std::move(stored), static_cast<std::uint32_t>(file.size())))
                return false;
        }
    }
    return true;
}

} // namespace datagen
