/*
 * Runs small programs of operation and argument pairs on hand-built element images and compares
 * the particle's bytes with values worked out by hand. InitParticleAttributes goes through the
 * entries forwards and fills the particle from the template, the spawn frame and position, and the
 * parent link. FinishParticleAttributes goes backwards and writes results back.
 * VerifyAttributeProgram is tested apart from these two, on images it must accept or refuse.
 * Attribute lists pair a number with a byte offset, so the raw offsets in the checks come from
 * those lists or from the fixed layouts of operation 0.
 */
#include "engine/effect/element/AttributeProgram.h"

#include "tests/engine/effect/element/ElementTestRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace fzgl {
namespace {

using elementtest::MakeElement;

// Operation 6 copies attribute 33 from the template, 4 stores the parent link at attribute 27 and
// raises its count, and 10 spreads the packed colour of attribute 1 over attributes 36 to 39, one
// channel per argument. The finish packs the floats into the same four bytes again.
TEST(AttributeProgram, OperationsFillAndWriteBack) {
    // Attribute 33 lies above the split, so the template holds it 16 bytes earlier.
    auto image = MakeElement(0, 256,
                             {{1, 48}, {33, 200}, {27, 120}, {36, 140}, {37, 144}, {38, 148}, {39, 152}},
                             {{6, 1}, {4, 0}, {10, 0}, {10, 1}, {10, 2}, {10, 3}}, 100, 16);
    // Offset 200 exceeds the split of 100, so the template is read at 200 - 16 = 184. The 9 at 200
    // is a decoy that would arrive if the shift were left out.
    SetEffectF32(image.Template() + 184, 3.0f);
    SetEffectF32(image.Template() + 200, 9.0f);
    std::uint8_t particle[256] = {};
    const std::uint8_t colour[4] = {128, 0, 255, 1}; // B, G, R, A
    std::memcpy(particle + 48, colour, 4);
    std::uint8_t parentLink[80] = {};
    // The link's count is at byte 8. Starting from 1 lets the check tell an increment, which gives
    // 2, from a plain store of 1.
    SetEffectU32(parentLink + 8, 1);

    InitParticleAttributes(image.Program(), image.Element(), particle, nullptr, nullptr, nullptr, parentLink);
    EXPECT_EQ(EffectF32(particle + 200), 3.0f);
    EXPECT_EQ(EffectU32(parentLink + 8), 2u);
    std::uint8_t* linked = nullptr;
    std::memcpy(&linked, particle + 120, sizeof(linked));
    EXPECT_EQ(linked, parentLink);
    // Bytes become 4096ths with the division rounded up: 255 gives (255 x 4096 + 254) / 255 =
    // 4096, exactly 1.0, and 1 gives 4350 / 255 = 17, where rounding down would give 16.
    EXPECT_EQ(EffectF32(particle + 140), 1.0f);                   // R 255
    EXPECT_EQ(EffectF32(particle + 144), 0.0f);                   // G 0
    EXPECT_EQ(EffectF32(particle + 148), 2057.0f / 4096.0f);      // B 128: (128 x 4096 + 254) / 255
    EXPECT_EQ(EffectF32(particle + 152), 17.0f / 4096.0f);        // A 1

    // 0.9981 x 255 is about 254.52, which truncation alone would store as 254; with 0.5 added it
    // reaches 255. The values -0.1 and 7 lie outside 0 to 1 and exercise the two clamps.
    SetEffectF32(particle + 140, 0.9981f);
    SetEffectF32(particle + 144, -0.1f);
    SetEffectF32(particle + 148, 1.0f);
    SetEffectF32(particle + 152, 7.0f);
    FinishParticleAttributes(image.Program(), image.Element(), particle);
    EXPECT_EQ(particle[50], 255); // R: 0.5 added before truncation
    EXPECT_EQ(particle[49], 0);   // G: negative gives 0
    EXPECT_EQ(particle[48], 255); // B
    EXPECT_EQ(particle[51], 255); // A: above 1 clamps
    EXPECT_EQ(EffectU32(parentLink + 8), 2u); // the finish gives no count back
}

// Operations 13 and 14 copy between an attribute and its twin. Going backwards, the finish first
// copies the 16 bytes of 0x22 from 112 to 200, then the 64 bytes of 0x11 from 128 to 192, which
// cover byte 200 again. Forward order would leave 0x22 there.
TEST(AttributeProgram, FinishRunsTheLastEntryFirst) {
    // 20 (twin of 9) overlaps 19 (twin of 7): whichever copy runs last wins.
    auto image = MakeElement(0, 256, {{7, 128}, {19, 192}, {9, 112}, {20, 200}}, {{13, 7}, {14, 9}});
    std::uint8_t particle[256] = {};
    std::memset(particle + 128, 0x11, 64);
    std::memset(particle + 112, 0x22, 16);
    FinishParticleAttributes(image.Program(), image.Element(), particle);
    EXPECT_EQ(particle[200], 0x11);
    EXPECT_EQ(particle[192], 0x11);

    // Forwards the twins copy the other way.
    InitParticleAttributes(image.Program(), image.Element(), particle, nullptr, nullptr, nullptr, nullptr);
    // Attribute 20 lies inside the range that 19 has overwritten, so copying it back gives
    // attribute 9 the value 0x11 in place of its former 0x22.
    EXPECT_EQ(particle[112], 0x11);
}

TEST(AttributeProgram, EmptyProgramAndSpriteHeader) {
    auto empty = MakeElement(0, 128, {}, {});
    std::uint8_t particle[128];
    std::memset(particle, 0x5A, sizeof(particle));
    InitParticleAttributes(empty.Program(), empty.Element(), particle, nullptr, nullptr, nullptr, nullptr);
    for (std::uint8_t b : particle) ASSERT_EQ(b, 0x5A);

    // Layout 0 copies the material state, the colour and the template size word; width
    // and height are the program's to set.
    auto sprite = MakeElement(0, 128, {}, {{0, 0}});
    // Each template byte holds its own offset, so a copy from the wrong place fails the
    // comparison. Bytes 34 to 51 and 60 to 63 must arrive, while the word at 52 must keep the zero
    // set beforehand.
    for (int k = 32; k < 64; ++k) sprite.Template()[k] = static_cast<std::uint8_t>(k);
    SetEffectU16(sprite.Template() + 32, 0);
    std::memset(particle, 0, sizeof(particle));
    InitParticleAttributes(sprite.Program(), sprite.Element(), particle, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(particle + 34, sprite.Template() + 34, 18), 0);
    EXPECT_EQ(std::memcmp(particle + 60, sprite.Template() + 60, 4), 0);
    EXPECT_EQ(EffectU32(particle + 52), 0u);
}

// Spawn frame M: a quarter turn about z, then 10 along x. Parent W: x doubled, then 5 up.
constexpr float kSpawnMatrix[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
// Points are row vectors and the translation is the matrix's last row. Taking (1, 2, 3) into the
// spawn frame subtracts 10 from x, giving (-9, 2, 3); dot products with the three axis rows then
// give (2, 9, 3), the local position expected of member 6.
constexpr float kSpawnPosition[4] = {1, 2, 3, 1};

// Vector equality compares floats with ==, so a -0 from a negated axis still matches an expected
// 0, while a rounding difference fails.
std::vector<float> ReadFloats(const std::uint8_t* at, int count) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) v[static_cast<std::size_t>(k)] = EffectF32(at + 4 * k);
    return v;
}

// Operation 1 places the particle, and its argument selects how spawn frame, position and parent
// take part. Attribute 6 receives the world position, 9 the local one and 12 a 64-byte frame,
// whose last row therefore starts at 96 + 48 = 144.
TEST(AttributeProgram, SpawnTransformsAndDerivedAttributes) {
    std::uint8_t parentLink[80] = {};
    const float w[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    for (int k = 0; k < 16; ++k) SetEffectF32(parentLink + 16 + 4 * k, w[k]);
    // With a parent the position goes through W: (1, 2, 3) becomes (2, 2, 8). Member 6 uses the
    // inverse of the full spawn frame; 7 uses its rotation alone, giving (2, -1, 3), and a frame
    // without translation. Members 5 and 2 put the world position in the frame's last row, so the
    // local position is the origin. Empty frame rows mean the frame is not checked.
    struct Case {
        std::uint16_t member;
        bool parent;
        std::vector<float> world, local, frameRow0, frameRow3;
    } const cases[] = {
        {1, true, {2, 2, 8, 1}, {1, 2, 3, 1}, {}, {}},
        {5, false, {1, 2, 3, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, {1, 2, 3, 1}},
        {6, false, {1, 2, 3, 1}, {2, 9, 3, 1}, {0, 1, 0, 0}, {10, 0, 0, 1}},
        {7, false, {1, 2, 3, 1}, {2, -1, 3, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}},
        {2, true, {2, 2, 8, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, {2, 2, 8, 1}},
    };
    for (const Case& c : cases) {
        auto image = MakeElement(0, 256, {{6, 64}, {9, 80}, {12, 96}}, {{1, c.member}});
        std::uint8_t particle[256] = {};
        InitParticleAttributes(image.Program(), image.Element(), particle, nullptr, kSpawnMatrix, kSpawnPosition,
                               c.parent ? parentLink : nullptr);
        EXPECT_EQ(ReadFloats(particle + 64, 4), c.world) << c.member;
        EXPECT_EQ(ReadFloats(particle + 80, 4), c.local) << c.member;
        if (!c.frameRow0.empty()) {
            EXPECT_EQ(ReadFloats(particle + 96, 4), c.frameRow0) << c.member;
            EXPECT_EQ(ReadFloats(particle + 144, 4), c.frameRow3) << c.member;
        }
    }

    // Sizes inherited through the parent's axis lengths, then copied from the scaled sizes.
    auto sizes = MakeElement(0, 256, {{61, 64}, {62, 68}, {33, 72}, {34, 76}}, {{18, 1}});
    std::uint8_t particle[256] = {};
    // The parent's x axis has length 2 and its y axis length 1, so equal sizes of 3 become 6 and
    // 3, which shows which size follows which axis.
    SetEffectF32(particle + 64, 3.0f);
    SetEffectF32(particle + 68, 3.0f);
    SetEffectF32(particle + 72, 7.0f);
    SetEffectF32(particle + 76, 8.0f);
    InitParticleAttributes(sizes.Program(), sizes.Element(), particle, nullptr, kSpawnMatrix, kSpawnPosition,
                           parentLink);
    EXPECT_EQ(ReadFloats(particle + 64, 2), (std::vector<float>{6, 3}));
    // A program starts with four bytes, then each entry holds a 16-bit operation and a 16-bit
    // argument, so byte 6 is the first entry's argument and byte 10 the second's. Argument 3
    // copies attributes 33 and 34 instead of scaling.
    SetEffectU16(sizes.Program() + 6, 3);
    InitParticleAttributes(sizes.Program(), sizes.Element(), particle, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(ReadFloats(particle + 64, 2), (std::vector<float>{7, 8}));

    // The rigid inverse of the twin frame, and the restart markers of operation 16.
    auto inverse = MakeElement(0, 400, {{7, 176}, {8, 300}}, {{12, 8}, {16, 0}, {16, 1}});
    std::uint8_t big[400] = {};
    for (int k = 0; k < 16; ++k) SetEffectF32(big + 176 + 4 * k, kSpawnMatrix[k]);
    SetEffectU16(big + 80, 9);
    InitParticleAttributes(inverse.Program(), inverse.Element(), big, nullptr, nullptr, nullptr, nullptr);
    // The rigid inverse transposes the axes and turns the negated translation by them: (-10, 0, 0)
    // times the new first row (0, -1, 0) gives (0, 10, 0).
    EXPECT_EQ(ReadFloats(big + 300, 16),
              (std::vector<float>{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1}));
    EXPECT_EQ(EffectU16(big + 80), 0u);
    EXPECT_EQ(EffectF32(big + 160), -1.0f);
    EXPECT_EQ(EffectF32(big + 272), -1.0f);
}

TEST(AttributeProgram, OrientedSpawnsAndOrientation) {
    std::uint8_t parentLink[80] = {};
    const float w[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    for (int k = 0; k < 16; ++k) SetEffectF32(parentLink + 16 + 4 * k, w[k]);
    // The spawn frame's axes with the spawn position as last row, replacing the frame's own
    // translation of 10.
    const std::vector<float> turnedAt{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // Member 13: the world frame goes through the parent, the spawn frame does not.
    auto image = MakeElement(0, 400, {{5, 64}, {9, 128}, {12, 144}, {18, 208}}, {{1, 13}, {19, 0}});
    std::uint8_t particle[400] = {};
    InitParticleAttributes(image.Program(), image.Element(), particle, nullptr, kSpawnMatrix, kSpawnPosition,
                           parentLink);
    // W stretches the second axis from (-1, 0, 0) to (-2, 0, 0) and moves the position to (2, 2,
    // 8). The orientation at 208 nevertheless keeps axes of unit length.
    EXPECT_EQ(ReadFloats(particle + 64, 16),
              (std::vector<float>{0, 1, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 2, 2, 8, 1}));
    EXPECT_EQ(ReadFloats(particle + 144, 16), turnedAt);
    EXPECT_EQ(ReadFloats(particle + 208, 16), (std::vector<float>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // Member 15: the spawn frame without its translation, the position brought into
    // the full frame; orientation 1 is the transposed unit frame.
    SetEffectU16(image.Program() + 6, 15);
    SetEffectU16(image.Program() + 10, 1);
    InitParticleAttributes(image.Program(), image.Element(), particle, nullptr, kSpawnMatrix, kSpawnPosition,
                           nullptr);
    EXPECT_EQ(ReadFloats(particle + 128, 4), (std::vector<float>{2, 9, 3, 1}));
    EXPECT_EQ(ReadFloats(particle + 144, 16), (std::vector<float>{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ReadFloats(particle + 208, 16), (std::vector<float>{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // Member 11 is 14 with the spawn frame through the parent.
    SetEffectU16(image.Program() + 6, 11);
    InitParticleAttributes(image.Program(), image.Element(), particle, nullptr, kSpawnMatrix, kSpawnPosition,
                           parentLink);
    // Here the full spawn frame is multiplied by W, so its own translation (10, 0, 0) becomes (20,
    // 0, 5) and the spawn position does not appear.
    EXPECT_EQ(ReadFloats(particle + 144, 16),
              (std::vector<float>{0, 1, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 20, 0, 5, 1}));
    // Without a source there is no velocity or spin to sample: the attributes are zeroed.
    auto motion = MakeElement(0, 160, {{10, 64}, {11, 80}}, {{2, 0}, {3, 0}});
    std::uint8_t moving[160];
    // Four 0xFF bytes read as a NaN, which equals nothing, so a float left unwritten fails the
    // comparison below.
    std::memset(moving, 0xFF, sizeof(moving));
    InitParticleAttributes(motion.Program(), motion.Element(), moving, nullptr, kSpawnMatrix, kSpawnPosition,
                           parentLink);
    EXPECT_EQ(ReadFloats(moving + 64, 8), std::vector<float>(8, 0.0f));
}

// Operation 0 starts one of several fixed layouts, chosen by its argument. The attribute lists
// stay empty because each layout brings its own offsets.
TEST(AttributeProgram, LayoutsOfTheTrailMeshAndGroupKinds) {
    // Layout 2: each segment starts at the template's start; the trail frames restart.
    auto trail = MakeElement(3, 400, {}, {{0, 2}});
    // The count at 328 is followed by segments of three words. The template supplies the first
    // word of each, 5 and 7; the start copies it into the second word and clears the third.
    SetEffectU32(trail.Template() + 328, 2);
    SetEffectU32(trail.Template() + 332, 5);
    SetEffectU32(trail.Template() + 344, 7);
    std::uint8_t particle[400];
    std::memset(particle, 0xAB, sizeof(particle));
    InitParticleAttributes(trail.Program(), trail.Element(), particle, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(EffectU32(particle + 328), 2u);
    EXPECT_EQ(std::vector<std::uint32_t>({EffectU32(particle + 332), EffectU32(particle + 336), EffectU32(particle + 340),
                                          EffectU32(particle + 344), EffectU32(particle + 348), EffectU32(particle + 352)}),
              (std::vector<std::uint32_t>{5, 5, 0, 7, 7, 0}));
    EXPECT_EQ(EffectU32(particle + 96), 224u);
    EXPECT_EQ(EffectF32(particle + 112), 1.0f);
    EXPECT_EQ(EffectF32(particle + 116), 0.0f);
    EXPECT_EQ(EffectF32(particle + 320), 0.0f);
    SetEffectU32(particle + 336, 40); // the segment ran on
    // A scale of 2 tells the inverses apart: transposing would keep 2.0 on the diagonal, while the
    // general inverse gives 0.5. The finish copies this frame from 32 to 112 and puts the inverse
    // at 176.
    for (int k = 0; k < 16; ++k) SetEffectF32(particle + 32 + 4 * k, (k % 5 == 0) ? 2.0f : 0.0f); // start frame: x2
    FinishParticleAttributes(trail.Program(), trail.Element(), particle);
    EXPECT_EQ(EffectU32(particle + 336), 5u);
    EXPECT_EQ(EffectF32(particle + 112), 2.0f);
    EXPECT_EQ(EffectF32(particle + 176), 0.5f); // the general inverse, not the rigid one

    // Layout 3: header and colour from the template, a fresh elapsed time; the finish
    // empties the history and restarts the second frame.
    auto ribbon = MakeElement(4, 208, {}, {{0, 3}});
    SetEffectU32(ribbon.Template() + 60, 0x12345678);
    SetEffectU32(ribbon.Template() + 84, 0x80FF2010);
    std::uint8_t r[208] = {};
    SetEffectF32(r + 108, 3.0f);
    InitParticleAttributes(ribbon.Program(), ribbon.Element(), r, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(EffectU32(r + 60), 0x12345678u);
    EXPECT_EQ(EffectU32(r + 84), 0x80FF2010u);
    EXPECT_EQ(EffectF32(r + 108), 0.0f);
    // The finish must replace the 9 in byte 83 with the 3 from byte 82, and the integer 2 at 96
    // must appear as the float 2.0 at 100.
    r[82] = 3;
    r[83] = 9;
    SetEffectU32(r + 96, 2);
    SetEffectU16(r + 80, 0x0504);
    FinishParticleAttributes(ribbon.Program(), ribbon.Element(), r);
    EXPECT_EQ(r[83], 3u);
    EXPECT_EQ(EffectU16(r + 80), 0u);
    EXPECT_EQ(EffectF32(r + 160), -1.0f);
    EXPECT_EQ(EffectF32(r + 100), 2.0f);

    // Layout 6: a sized type stores its size as mantissa byte and exponent; the cell
    // is drawn by the weights, walked from the last.
    auto mesh = MakeElement(7, 176, {}, {{0, 6}});
    mesh.Template()[42] = 150;
    SetEffectF32(mesh.Template() + 172, 3.0f);
    // The weights are appended to the image, so their offset is its size before the resize.
    // Growing the vector can move its bytes, which makes earlier pointers into it invalid. The
    // word at 580 holds the distance from itself to the weights, hence the subtraction of 580.
    const std::uint32_t weightsAt = static_cast<std::uint32_t>(mesh.bytes.size());
    mesh.bytes.resize(weightsAt + 12, 0);
    SetEffectF32(mesh.bytes.data() + weightsAt + 8, 1.5f);
    SetEffectU16(mesh.Element() + 576, 1);
    SetEffectU16(mesh.Element() + 578, 3);
    SetEffectU32(mesh.Element() + 580, weightsAt - 580);
    std::uint8_t m[176] = {};
    InitParticleAttributes(mesh.Program(), mesh.Element(), m, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(m[47], 127u); // 3 = 0.75 x 2^2: (1.5 - 1) x 255
    EXPECT_EQ(EffectU32(m + 152), 130u);
    EXPECT_EQ(EffectU32(m + 156), 2u);
    SetEffectF32(mesh.bytes.data() + weightsAt + 8, 0.0f); // no weight wins: the last cell
    mesh.Template()[42] = 149;                               // unsized: the word is copied
    InitParticleAttributes(mesh.Program(), mesh.Element(), m, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(EffectU32(m + 156), 2u);
    EXPECT_EQ(EffectF32(m + 152), 3.0f);

    // Layout 7: the group particle's tracker starts over, its two times from the template.
    auto group = MakeElement(8, 384, {}, {{0, 7}});
    SetEffectF32(group.Template() + 368, 4.0f);
    std::uint8_t g[384];
    // The fill makes a field that the layout leaves unwritten visible. Both times, at 368 and 372,
    // must equal the template's single value at 368.
    std::memset(g, 0xCD, sizeof(g));
    InitParticleAttributes(group.Program(), group.Element(), g, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(EffectU32(g + 144), 224u);
    EXPECT_EQ(EffectU16(g + 148), 1u);
    EXPECT_EQ(EffectU32(g + 152), 1u);
    EXPECT_EQ(ReadFloats(g + 160, 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(ReadFloats(g + 288, 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(EffectF32(g + 368), 4.0f);
    EXPECT_EQ(EffectF32(g + 372), 4.0f);
}

TEST(AttributeProgram, LoadRefusesWhatCannotRun) {
    // An orientation takes 64 bytes, so one at 100 ends at 164, past 160. Colour argument 4 comes
    // with attribute 40 present, so the argument's range has to refuse it. In the last two cases
    // the template is 16 bytes shorter than the particle, 240: offset 240 is below the split of
    // 300, stays unshifted and ends outside, while 250 is above the split of 100, moves to 234 and
    // fits.
    struct Case {
        const char* name;
        elementtest::ElementImage image;
        bool valid;
    } cases[] = {
        {"colour in range", MakeElement(0, 160, {{1, 48}, {36, 140}}, {{10, 0}}), true},
        {"sprite header", MakeElement(0, 112, {}, {{0, 0}}), true},
        {"sprite header past the particle", MakeElement(0, 108, {}, {{0, 0}}), false},
        {"orientation", MakeElement(0, 160, {{18, 64}}, {{19, 1}}), true},
        {"orientation argument 2", MakeElement(0, 160, {{18, 64}}, {{19, 2}}), false},
        {"orientation past the particle", MakeElement(0, 160, {{18, 100}}, {{19, 0}}), false},
        {"operation 20", MakeElement(0, 160, {}, {{20, 0}}), false},
        {"velocity", MakeElement(0, 160, {{10, 64}}, {{2, 2}}), true},
        {"velocity argument 3", MakeElement(0, 160, {{10, 64}}, {{2, 3}}), false},
        {"spin argument 3", MakeElement(0, 160, {{11, 64}}, {{3, 3}}), false},
        {"oriented spawn member 15", MakeElement(0, 256, {{5, 64}, {9, 128}, {12, 144}}, {{1, 15}}), true},
        {"oriented spawn member 13 without a spawn frame", MakeElement(0, 256, {{5, 64}}, {{1, 13}}), false},
        {"spawn member 16", MakeElement(0, 256, {{12, 144}}, {{1, 16}}), false},
        {"colour argument 4", MakeElement(0, 160, {{1, 48}, {40, 140}}, {{10, 4}}), false},
        {"colour float absent", MakeElement(0, 160, {{1, 48}}, {{10, 0}}), false},
        {"attribute past the particle", MakeElement(0, 160, {{1, 48}, {36, 158}}, {{10, 0}}), false},
        {"copy without twin", MakeElement(0, 160, {{0, 64}}, {{13, 0}}), false},
        {"trail header", MakeElement(0, 400, {}, {{0, 2}}), true},
        {"trail header past the particle", MakeElement(0, 328, {}, {{0, 2}}), false},
        {"ribbon header", MakeElement(4, 176, {}, {{0, 3}}), true},
        {"blade header past the particle", MakeElement(6, 272, {}, {{0, 5}}), false},
        {"mesh header", MakeElement(7, 176, {}, {{0, 6}}), true},
        {"group header", MakeElement(8, 384, {}, {{0, 7}}), true},
        {"layout 11", MakeElement(0, 400, {}, {{0, 11}}), false},
        {"template attribute past the shorter template", MakeElement(0, 256, {{33, 240}}, {{6, 1}}, 300, 16), false},
        {"template attribute shifted inside", MakeElement(0, 256, {{33, 250}}, {{6, 1}}, 100, 16), true},
    };
    for (auto& c : cases) {
        const std::uint8_t* end = c.image.bytes.data() + c.image.bytes.size();
        EXPECT_EQ(VerifyAttributeProgram(c.image.Element(), c.image.Program(), c.image.Element(), end, c.image.particleSize), c.valid)
            << c.name;
    }
    // Records the layouts read: the trail's segments from the template, the ribbon's
    // second pattern inside the record, the mesh's cell weights inside the block.
    auto segments = MakeElement(3, 400, {}, {{0, 2}});
    const auto verify = [](elementtest::ElementImage& i) {
        return VerifyAttributeProgram(i.Element(), i.Program(), i.Element(), i.Element() + i.bytes.size(), i.particleSize);
    };
    SetEffectU32(segments.Template() + 328, 5); // 332 + 60 fits 400
    EXPECT_TRUE(verify(segments));
    // Six segments of 12 bytes would end at 332 + 72 = 404, past the particle's 400 bytes.
    SetEffectU32(segments.Template() + 328, 6);
    EXPECT_FALSE(verify(segments));
    auto shortRecord = MakeElement(4, 176, {}, {{0, 3}});
    SetEffectU32(shortRecord.Element(), 576);
    EXPECT_FALSE(verify(shortRecord));
    auto weights = MakeElement(7, 176, {}, {{0, 6}});
    SetEffectU16(weights.Element() + 576, 1);
    SetEffectU16(weights.Element() + 578, 3);
    // This places the weights 8 bytes before the end of the image, where three floats need 12
    // bytes and two need exactly 8.
    SetEffectU32(weights.Element() + 580, static_cast<std::uint32_t>(weights.bytes.size() - 8 - 580));
    EXPECT_FALSE(verify(weights)); // three weights, two fit
    SetEffectU16(weights.Element() + 578, 2);
    EXPECT_TRUE(verify(weights));

    auto cut = MakeElement(0, 160, {}, {{5, 0}, {5, 1}});
    // Four leading bytes and two entries of four make 12. The twelfth byte exists in the buffer
    // either way, so the refusal must come from the end pointer passed in.
    EXPECT_FALSE(VerifyAttributeProgram(cut.Element(), cut.Program(), cut.Element(), cut.Program() + 11, 160));
    EXPECT_TRUE(VerifyAttributeProgram(cut.Element(), cut.Program(), cut.Element(), cut.Program() + 12, 160));
}

} // namespace
} // namespace fzgl
