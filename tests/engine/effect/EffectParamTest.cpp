/*
 * Reads effect parameter records through the typed readers and checks the exact results. A record
 * is made with a size, a kind and a value. A reader then either converts the stored value by the
 * record's kind or, when the record has a callback, lets that fill the destination.
 */
#include "engine/effect/data/EffectParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace fzgl;

// The kind is overwritten with 1, the same kind the float reader announces to a callback
// (0x00010004 further down), so the value counts as a float.
S_EFFECT_PARAM_VALUE FloatRecord(float v) {
    S_EFFECT_PARAM_VALUE r = MakeEffectParamF32(3, v);
    r.kind = 1;
    return r;
}

TEST(EffectParam, StoredValuesThroughEachReader) {
    std::uint8_t u8 = 0;
    S_EFFECT_PARAM_VALUE half = FloatRecord(0.5f);
    ASSERT_TRUE(GetParamColorByte(&half, &u8));
    // 0.5 of 255 is 127.5, which truncation would turn into 127. The byte reader applies no scale
    // and cuts 0.5 itself down to 0.
    EXPECT_EQ(u8, 128) << "a colour channel rounds";
    ASSERT_TRUE(GetParamU8(&half, &u8));
    EXPECT_EQ(u8, 0) << "a byte truncates";
    std::int32_t i32 = 0;
    S_EFFECT_PARAM_VALUE negative = FloatRecord(-1.5f);
    ASSERT_TRUE(GetParamI32(&negative, &i32));
    // The conversion cuts towards zero; rounding down would give -2.
    EXPECT_EQ(i32, -1);
    float f = 0;
    S_EFFECT_PARAM_VALUE seven = MakeEffectParamWord(3, 4, 7);
    ASSERT_TRUE(GetParamF32(&seven, &f));
    EXPECT_EQ(f, 7.0f);
    std::uint32_t bits = 0;
    ASSERT_TRUE(GetParamU32(&half, &bits));
    // The unsigned reader converts nothing: these are the raw bits of 0.5f.
    EXPECT_EQ(bits, 0x3F000000u);
    std::uint16_t u16 = 0;
    S_EFFECT_PARAM_VALUE big = MakeEffectParamWord(3, 4, 0x12345);
    ASSERT_TRUE(GetParamU16(&big, &u16));
    EXPECT_EQ(u16, 0x2345);
}

// Floats with no integer value (out of range, NaN) read as 0 instead of converting.
TEST(EffectParam, FloatsWithoutAnIntegerValueReadAsZero) {
    // Casting such a float to an integer is undefined in C++, so the readers have to catch it
    // first. Both destinations start at 5, so a 0 proves that they were written.
    for (float v : {3e38f, -3e38f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        S_EFFECT_PARAM_VALUE r = FloatRecord(v);
        std::int32_t i32 = 5;
        std::uint8_t u8 = 5;
        EXPECT_TRUE(GetParamI32(&r, &i32));
        EXPECT_TRUE(GetParamColorByte(&r, &u8));
        EXPECT_EQ(i32, 0);
        EXPECT_EQ(u8, 0);
    }
}

TEST(EffectParam, ACallbackAnswersInTheReadersFormat) {
    // Static storage lets the callback write this while capturing nothing.
    static std::uint64_t seenValue;
    S_EFFECT_PARAM_VALUE r = MakeEffectParamWord(3, 4, 99);
    r.callback = [](S_EFFECT_PARAM_VALUE* record, void* destination) {
        // Size goes in the low half and kind above it: size 4 with kind 1 gives 0x00010004. The
        // record was made with kind 4, so the other kinds seen here come from the reader.
        seenValue = std::uint64_t{record->size} | std::uint64_t{record->kind} << 16;
        std::memset(destination, 0x11, record->size);
        return true;
    };
    const struct {
        std::uint32_t format;
        bool (*read)(S_EFFECT_PARAM_VALUE*, void*);
    } readers[] = {
        {0x00050001, [](S_EFFECT_PARAM_VALUE* p, void* d) { return GetParamU8(p, static_cast<std::uint8_t*>(d)); }},
        {0x00070002, [](S_EFFECT_PARAM_VALUE* p, void* d) { return GetParamU16(p, static_cast<std::uint16_t*>(d)); }},
        {0x00000004, [](S_EFFECT_PARAM_VALUE* p, void* d) { return GetParamI32(p, static_cast<std::int32_t*>(d)); }},
        {0x00010004, [](S_EFFECT_PARAM_VALUE* p, void* d) { return GetParamF32(p, static_cast<float*>(d)); }},
        {0x00020004, [](S_EFFECT_PARAM_VALUE* p, void* d) { return GetParamU32(p, static_cast<std::uint32_t*>(d)); }},
        {0x00030010, [](S_EFFECT_PARAM_VALUE* p, void* d) { return GetParamVector(p, static_cast<Vector4*>(d)); }},
        {0x00040040, [](S_EFFECT_PARAM_VALUE* p, void* d) { return GetParamMatrix(p, static_cast<Matrix44*>(d)); }},
        {0x00050001, [](S_EFFECT_PARAM_VALUE* p, void* d) { return GetParamColorByte(p, static_cast<std::uint8_t*>(d)); }},
    };
    for (const auto& reader : readers) {
        // A matrix is 64 bytes (0x40), the largest format in the table, so one destination serves
        // all the readers.
        Matrix44 destination{};
        EXPECT_TRUE(reader.read(&r, &destination));
        EXPECT_EQ(seenValue, reader.format);
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&destination)[0], 0x11);
    }
}

} // namespace
