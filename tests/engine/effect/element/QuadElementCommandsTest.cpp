// Draw state codes, the material part of the parameter records, and commands 16 and 17
// of the free sprite and the plane.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/DrawStateCodes.h"
#include "engine/effect/element/ElementMaterial.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace fzgl;

// Seventeen codes share eight states, and a state reads back as the lowest code that gives it.
// Codes 5, 7, 9 and 11 survive the trip, while 13 becomes state 2 and returns as 1, and multiples
// of 4 return as 0.
TEST(DrawStateCodes, EveryCodeAndItsWayBack) {
    // code -> state, and the code the state reads back as.
    const std::uint32_t want[17][2] = {{0, 0}, {2, 1}, {1, 2}, {5, 3}, {0, 0}, {3, 5}, {1, 2}, {6, 7}, {0, 0},
                                       {4, 9}, {1, 2}, {7, 11}, {0, 0}, {2, 1}, {1, 2}, {5, 3}, {0, 0}};
    for (std::uint32_t code = 0; code <= 16; ++code) {
        const std::uint32_t state = DrawStateFromCode(code);
        EXPECT_EQ(state, want[code][0]) << code;
        EXPECT_EQ(DrawStateToCode(state), want[code][1]) << code;
    }
}

TEST(ElementMaterial, AlphaReferenceFormsAndTheMeshKindsMode) {
    std::uint8_t state[16] = {}, record[24] = {};
    SetEffectU32(record + 12, 23); // a float-form mode
    // Values from 2 up saturate at 255 and negative ones at 0. NaN must end at 255, so a clamp
    // that lets it fall to the low end would break this.
    const float forms[] = {1.0f, 1.99f, 2.0f, 7.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
    const std::uint8_t refs[] = {128, 243, 255, 255, 0, 255};
    for (int i = 0; i < 6; ++i) {
        SetEffectF32(record + 4, forms[i]);
        MaterialFromRecord(state, record);
        EXPECT_EQ(state[14], refs[i]) << forms[i];
    }
    // Writing back is coarse: 100 becomes 1.0, which would load again as 128. Only the ends, 0 and
    // 255, keep their exact value here.
    for (auto [ref, form] : {std::pair<std::uint8_t, float>{0, 0.0f}, {255, 2.0f}, {100, 1.0f}}) {
        state[14] = ref;
        MaterialToRecord(record, state);
        EXPECT_FLOAT_EQ(EffectF32(record + 4), form) << int{ref};
    }
    // The mode at byte 12 selects where the reference is read: word 0 as an integer for mode 7,
    // the float at byte 4 for mode 23. The integer form is offset by 16, so 200 is stored as 216
    // and written back as 200.
    SetEffectU32(record + 12, 7); // integer form
    SetEffectU32(record, 200);
    MaterialFromRecord(state, record);
    EXPECT_EQ(state[14], 216);
    MaterialToRecord(record, state);
    EXPECT_EQ(EffectU32(record), 200u);
    // The mesh instance keeps its mode's high byte.
    SetEffectU16(state, 6);
    // The high byte is set beforehand so its survival shows: loading mode 0x56 over 0x1234
    // replaces only the low byte and gives 0x1256.
    SetEffectU16(state + 10, 0x1234);
    SetEffectU32(record + 12, 0x0056);
    MaterialFromRecord(state, record);
    EXPECT_EQ(EffectU16(state + 10), 0x1256u);
}

// An element of the kind with its template behind it.
struct QuadElement {
    explicit QuadElement(std::int32_t kind) : bytes(800, 0) {
        SetEffectU32(bytes.data() + element::kKind, static_cast<std::uint32_t>(kind));
        // The link is relative to its own field, hence the subtraction: adding the stored value to
        // the field's position lands on byte 600, where the template begins.
        SetEffectU32(bytes.data() + element::kDrawRecordLink, 600 - element::kDrawRecordLink);
        SetEffectU32(bytes.data() + 600, 176);
    }
    std::uint8_t* Template() { return bytes.data() + 600; }
    void Command(std::uint32_t command, std::uint8_t* record) {
        std::uint8_t block[16] = {};
        // The handler gets the address of a slot that points to a block, and the record pointer
        // lies 8 bytes into that block. It is copied bytewise because the block is a plain byte
        // array.
        std::memcpy(block + 8, &record, sizeof(record));
        void* slot = block;
        ParticleElementOpTable[ElementKind(bytes.data())].handleCommand(bytes.data(), command, &slot);
    }
    std::vector<std::uint8_t> bytes;
};

TEST(QuadElementCommands, FreeSpriteAndPlaneRecordsRoundTrip) {
    for (std::int32_t kind : {1, 2}) {
        QuadElement e(kind);
        // An unrelated flag is set first to show that command 16 merges the draw state into the
        // flags instead of overwriting them.
        SetElementFlags(e.bytes.data(), 0x20);
        std::uint8_t in[48] = {};
        SetEffectU32(in, 40);        // integer alpha reference
        SetEffectU32(in + 8, 6);     // category
        SetEffectU32(in + 12, 42);   // draw mode
        SetEffectU32(in + 20, 9);    // material index
        SetEffectU32(in + 24, 0x80402010u);
        SetEffectF32(in + 28, 3.0f); // width
        SetEffectF32(in + 32, 5.0f); // height
        if (kind == 2) SetEffectU32(in + 36, 77);
        // Kind 2 has an extra word at 36, which pushes its draw state code to 40; kind 1 has the
        // code at 36 itself.
        const std::uint32_t codeAt = kind == 1 ? 36 : 40;
        SetEffectU32(in + codeAt, 9);
        if (kind == 1) SetEffectU32(in + 40, 0xDEADBEEFu); // not read by kind 1
        e.Command(16, in);
        EXPECT_EQ(ElementFlags(e.bytes.data()), 0x20u | 4u) << "code 9 is state 4";
        EXPECT_EQ(EffectU16(e.Template() + 40), 6u);
        EXPECT_EQ(EffectU16(e.Template() + 42), 42u);
        // Mode 42 takes the integer form too, so the reference 40 is held as 40 + 16 = 56.
        EXPECT_EQ(e.Template()[46], 56u);
        EXPECT_EQ(EffectU32(e.Template() + 48), 0x80402010u);
        EXPECT_EQ(EffectF32(e.Template() + 56), 5.0f);
        EXPECT_EQ(EffectU32(e.Template() + 60), kind == 2 ? 77u : 0u);
        std::uint8_t out[48] = {};
        e.Command(17, out);
        EXPECT_EQ(EffectU32(out), 40u);
        EXPECT_EQ(EffectU32(out + 12), 42u);
        EXPECT_EQ(EffectU32(out + 24), 0x80402010u);
        EXPECT_EQ(EffectF32(out + 28), 3.0f);
        // Code 9 becomes state 4 and state 4 reads back as 9. A code such as 13 would not compare
        // equal here, as it returns as 1.
        EXPECT_EQ(EffectU32(out + codeAt), 9u);
        if (kind == 1) {
            // The out buffer starts zeroed and the input had a marker at this offset, so 0 shows
            // that kind 1 did not carry the marker through.
            EXPECT_EQ(EffectU32(out + 40), 0u);
        }
    }
}

} // namespace
