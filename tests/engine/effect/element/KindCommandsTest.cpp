// Draw state codes, the material part of the parameter records, and commands 16 and 17
// of the kinds with records of their own.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/draw/DrawStateCodes.h"
#include "engine/effect/element/ElementMaterial.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace fzgl;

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
    // In the float form 2.0, 7.0 and NaN all end at 255 and -0.5 at 0, so out-of-range input must
    // saturate rather than wrap in the byte.
    const float forms[] = {1.0f, 1.99f, 2.0f, 7.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
    const std::uint8_t refs[] = {128, 243, 255, 255, 0, 255};
    for (int i = 0; i < 6; ++i) {
        SetEffectF32(record + 4, forms[i]);
        MaterialFromRecord(state, record);
        EXPECT_EQ(state[14], refs[i]) << forms[i];
    }
    // The way back is coarser than the way in: byte 100 returns as 1.0, although 1.0 itself is
    // stored as 128. The loop runs on mode 23 as left by the one above.
    for (auto [ref, form] : {std::pair<std::uint8_t, float>{0, 0.0f}, {255, 2.0f}, {100, 1.0f}}) {
        state[14] = ref;
        MaterialToRecord(record, state);
        EXPECT_FLOAT_EQ(EffectF32(record + 4), form) << int{ref};
    }
    SetEffectU32(record + 12, 7); // integer form
    // The integer form is stored 16 higher, 200 as 216, and the get takes the 16 off again. The
    // tests below rely on the same step when 40 becomes 56.
    SetEffectU32(record, 200);
    MaterialFromRecord(state, record);
    EXPECT_EQ(state[14], 216);
    MaterialToRecord(record, state);
    EXPECT_EQ(EffectU32(record), 200u);
    // The mesh instance keeps its mode's high byte.
    SetEffectU16(state, 6);
    SetEffectU16(state + 10, 0x1234);
    // Only the low byte is replaced: 0x56 takes the place of 0x34 and 0x12 stays.
    SetEffectU32(record + 12, 0x0056);
    MaterialFromRecord(state, record);
    EXPECT_EQ(EffectU16(state + 10), 0x1256u);
}

// An element of the kind with its template behind it.
struct QuadElement {
    // The template lies at 600 and its first word gives its size, 176 bytes. Everything else
    // starts at zero, so a test can tell what a command wrote from what it left alone.
    explicit QuadElement(std::int32_t kind) : bytes(1200, 0) {
        SetEffectU32(bytes.data() + element::kKind, static_cast<std::uint32_t>(kind));
        SetEffectU32(bytes.data() + element::kDrawRecordLink, 600 - element::kDrawRecordLink);
        SetEffectU32(bytes.data() + 600, 176);
    }
    std::uint8_t* Template() { return bytes.data() + 600; }
    // The handler reaches the record through three steps: the address of slot, the block slot
    // points to, and the record pointer at byte 8 of that block. The block lives on this stack
    // frame, so it is valid only during the call.
    void Command(std::uint32_t command, std::uint8_t* record) {
        std::uint8_t block[16] = {};
        std::memcpy(block + 8, &record, sizeof(record));
        void* slot = block;
        ParticleElementOpTable[ElementKind(bytes.data())].handleCommand(bytes.data(), command, &slot);
    }
    std::vector<std::uint8_t> bytes;
};

TEST(KindCommands, FreeSpriteAndPlaneRecordsRoundTrip) {
    for (std::int32_t kind : {1, 2}) {
        QuadElement e(kind);
        // Flag 0x20 is set beforehand to show that the command changes the draw state bits and
        // keeps the other flags.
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
        // Kind 2 has one more word at 36, which pushes its draw state code on to 40.
        const std::uint32_t codeAt = kind == 1 ? 36 : 40;
        SetEffectU32(in + codeAt, 9);
        if (kind == 1) SetEffectU32(in + 40, 0xDEADBEEFu); // not read by kind 1
        e.Command(16, in);
        EXPECT_EQ(ElementFlags(e.bytes.data()), 0x20u | 4u) << "code 9 is state 4";
        EXPECT_EQ(EffectU16(e.Template() + 40), 6u);
        EXPECT_EQ(EffectU16(e.Template() + 42), 42u);
        EXPECT_EQ(e.Template()[46], 56u);
        EXPECT_EQ(EffectU32(e.Template() + 48), 0x80402010u);
        EXPECT_EQ(EffectF32(e.Template() + 56), 5.0f);
        // Kind 1 must leave this word at zero, although its record holds the code at 36 and a
        // marker at 40.
        EXPECT_EQ(EffectU32(e.Template() + 60), kind == 2 ? 77u : 0u);
        std::uint8_t out[48] = {};
        e.Command(17, out);
        EXPECT_EQ(EffectU32(out), 40u);
        EXPECT_EQ(EffectU32(out + 12), 42u);
        EXPECT_EQ(EffectU32(out + 24), 0x80402010u);
        EXPECT_EQ(EffectF32(out + 28), 3.0f);
        EXPECT_EQ(EffectU32(out + codeAt), 9u);
        if (kind == 1) {
            // The get must not write past the end of the kind 1 record either, so the word stays
            // as empty as it began.
            EXPECT_EQ(EffectU32(out + 40), 0u);
        }
    }
}

// Each kind's record: where its words land in the draw record, and where its draw state
// code sits. A set from a record of distinct bytes, then a get into an empty one.
TEST(KindCommands, EveryKindsRecordRoundTrips) {
    struct Field {
        std::uint32_t record, draw, bytes;
    };
    // With material set, the record opens with the 24 bytes of the material part and the kind's
    // own words follow. Kinds 9 and 3 have no such part, so their words start at 0; kind 3 has
    // just the code.
    struct Case {
        std::int32_t kind;
        bool material;
        std::vector<Field> fields;
        std::uint32_t codeAt;
    };
    const Case cases[] = {
        {4, true, {{24, 84, 4}, {28, 92, 4}}, 32},
        {5, true, {{24, 84, 4}, {28, 92, 4}}, 32},
        {6, true, {{24, 132, 4}, {28, 140, 4}, {32, 144, 4}}, 36},
        {7, true, {{24, 48, 16}}, 48},
        {8, true, {{24, 48, 4}, {28, 52, 4}}, 32},
        {9, false, {{0, 64, 4}, {4, 72, 4}}, 8},
        {3, false, {}, 0},
    };
    for (const Case& c : cases) {
        QuadElement e(c.kind);
        SetElementFlags(e.bytes.data(), 0x20);
        std::uint8_t in[64];
        // Each byte differs from the others, so a word copied from or to a wrong offset fails the
        // comparison. The material words and the code are written over this pattern afterwards,
        // and none of them overlaps a listed field.
        for (std::uint32_t i = 0; i < 64; ++i) in[i] = static_cast<std::uint8_t>(0x40 + i);
        if (c.material) {
            SetEffectU32(in, 40);      // integer alpha reference
            SetEffectU32(in + 12, 7);  // an integer-form mode
        }
        SetEffectU32(in + c.codeAt, 13); // state 2, which reads back as code 1
        e.Command(16, in);
        EXPECT_EQ(ElementFlags(e.bytes.data()), 0x20u | 2u) << c.kind;
        for (const Field& f : c.fields)
            EXPECT_EQ(std::memcmp(e.Template() + f.draw, in + f.record, f.bytes), 0) << c.kind << " at " << f.record;
        if (c.material) {
            EXPECT_EQ(e.Template()[46], 56u) << c.kind;
            EXPECT_EQ(EffectU16(e.Template() + 42), 7u) << c.kind;
        }
        std::uint8_t out[64] = {};
        e.Command(17, out);
        // The code does not come back as it went in: 13 becomes state 2, whose lowest code is 1.
        // Comparing with the input would fail here.
        EXPECT_EQ(EffectU32(out + c.codeAt), 1u) << c.kind;
        for (const Field& f : c.fields)
            EXPECT_EQ(std::memcmp(out + f.record, in + f.record, f.bytes), 0) << c.kind << " at " << f.record;
        if (c.material) {
            EXPECT_EQ(EffectU32(out), 40u) << c.kind;
        }
    }
}

TEST(KindCommands, TheMeshValueTakesTheModesPlace) {
    for (const std::uint32_t mode : {150u, 167u, 0x1A5u, 7u, 160u}) {
        // Only the low byte of the mode picks the word. 0x1A5 has low byte 165 and takes the
        // second one, while 7 and 160 take the first.
        const bool second = (mode & 0xFF) == 150 || (mode & 0xFF) == 167 || (mode & 0xFF) == 165;
        QuadElement e(7);
        std::uint8_t in[64] = {};
        SetEffectU32(in + 12, mode);
        SetEffectU32(in + 40, 0x11111111u);
        SetEffectU32(in + 44, 0x22222222u);
        e.Command(16, in);
        // Both record words share one slot in the draw record, so the set keeps just the word the
        // mode picks.
        EXPECT_EQ(EffectU32(e.Template() + 152), second ? 0x22222222u : 0x11111111u) << mode;
        std::uint8_t out[64] = {};
        e.Command(17, out);
        // The other word of the pair reads 64.
        EXPECT_EQ(EffectU32(out + 40), second ? 64u : 0x11111111u) << mode;
        // When the first word is in use, the one at 44 reads 0.
        EXPECT_EQ(EffectU32(out + 44), second ? 0x22222222u : 0u) << mode;
    }
}

TEST(KindCommands, OtherCommandsEndInTheSharedChain) {
    // Command 0 (play) reaches the shared end from every kind; command 6 with class 0x93
    // sets the colour where the kind keeps it, so the chain's draw callback at 48 stays.
    const std::pair<std::int32_t, std::uint32_t> colourAt[] = {{1, 48}, {2, 48}, {4, 84}, {5, 84}, {6, 132}, {7, 48}, {9, 64}};
    // Command 0's argument slot holds the value itself.
    const auto plays = [](QuadElement& e) {
        // The flags of a new element are zero, so finding 0x20 set afterwards proves that the
        // command got through. The value is copied into the slot's own bytes, with no record
        // behind it.
        std::uint32_t on = 1;
        void* slot = nullptr;
        std::memcpy(&slot, &on, 4);
        ParticleElementOpTable[ElementKind(e.bytes.data())].handleCommand(e.bytes.data(), 0, &slot);
        return (ElementFlags(e.bytes.data()) & 0x20u) != 0;
    };
    for (auto [kind, at] : colourAt) {
        QuadElement e(kind);
        EXPECT_TRUE(plays(e)) << kind;
        // The pattern goes in before the colour command. Where the colour lies elsewhere, all
        // eight bytes must survive; where it lies at 48, the command overwrites part of them and
        // the check is skipped.
        SetEffectU64(e.Template() + 48, 0x1234567890ABCDEFull);
        S_EFFECT_PARAM_VALUE red = MakeEffectParamWord(11, kParamFormatInteger, 99);
        void* value = &red;
        // The command word packs the command in its low byte and the class in the next, so 0x9306
        // is command 6 for class 0x93. Here the slot points straight at the value.
        ParticleElementOpTable[kind].handleCommand(e.bytes.data(), 0x9306, &value);
        // The value 99 lands in the third byte of the colour, wherever the kind keeps it.
        EXPECT_EQ(e.Template()[at + 2], 99u) << kind;
        if (at != 48) {
            EXPECT_EQ(EffectU64(e.Template() + 48), 0x1234567890ABCDEFull) << kind;
        }
    }
    // These kinds are checked for play alone, with no colour offset listed for them.
    for (std::int32_t kind : {3, 8, 10, 11}) {
        QuadElement e(kind);
        EXPECT_TRUE(plays(e)) << kind;
    }
}

} // namespace
