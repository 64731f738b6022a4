// The text drawer over arbitrary bytes: the first byte picks the language and the
// drawer's settings, the next 40 fill a parameter block of the grammar tags, the rest
// is the text. The grammar passes, Measure, FitLength and Draw (with and without the
// passes, shrinking and padding) must stay inside their buffers and the sprite array,
// terminate, and never use more slots than given.
#include "fuzz/FuzzTarget.h"

#include "game/ui/TextDrawer.h"
#include "source/system/Settings.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFuzzParamBytes = 40;
constexpr std::uint32_t kFuzzSprites = 96;

TextureHandle FuzzFont() { return reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)); }

void FillFuzzParams(TagParams& params, const std::uint8_t* bytes) {
    params.Clear();
    for (std::uint32_t slot = 1; slot < TagParams::kSlots; ++slot) {
        const std::uint8_t b = bytes[slot];
        params.counts[slot] = static_cast<std::int8_t>(bytes[10 + slot]);
        params.itemTypes[slot] = static_cast<std::int32_t>(b % 10) - 1;
        params.levels[slot] = static_cast<std::int32_t>(bytes[20 + slot] % 5) - 1;
        params.nameSources[slot] = static_cast<std::int32_t>(bytes[30 + slot] % 3) - 1;
        for (std::uint32_t kind = 0; kind < TagParams::kKinds; ++kind)
            params.ids[kind][slot] = static_cast<std::int16_t>((b * (kind + 3)) % 300) - 1;
    }
    params.texts[1] = "w\x1B" "E001x\x1B" "E401";
    params.suffixes[2] = "+";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + kFuzzParamBytes) return 0;
    const std::uint8_t setup = data[0];
    const std::uint32_t language = setup % 7;
    if (!CTextDrawer::Get() || CTextDrawer::Get()->GetLanguage() != language) {
        CTextDrawer::Destroy();
        SetTextLanguage(language);
        CTextDrawer::Create();
    }
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) std::abort();
    drawer->UseFontTexture(FuzzFont());
    TagParams params;
    FillFuzzParams(params, data + 1);
    const std::string text(reinterpret_cast<const char*>(data + 1 + kFuzzParamBytes), size - 1 - kFuzzParamBytes);

    // The passes in place on a buffer of the text's own size (plus the terminator).
    std::vector<char> buffer(text.c_str(), text.c_str() + text.size() + 1);
    drawer->PreprocessTags(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &params);
    if (std::memchr(buffer.data(), '\0', buffer.size()) == nullptr) std::abort();

    const float pos[2] = {100.0f, 50.0f};
    const float glyph[2] = {static_cast<float>(8 + (setup >> 3) % 40), 32.0f};
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(text.c_str(), glyph, 4.0f, extent, 300.0f, false, true, (setup & 0x80) != 0);
    drawer->FitLength(200.0f, text.c_str(), glyph);

    std::vector<CPrimSprt> sprites(kFuzzSprites + 1);
    for (std::uint32_t pass = 0; pass < 2; ++pass) {
        drawer->Begin(pos, glyph, setup % 60, 15);
        drawer->wrapWidth = 120.0f + static_cast<float>(setup);
        drawer->wrapGlyphs = (setup >> pass) & 1;
        drawer->align = setup % 6;
        drawer->centerEachLine = (setup >> 2) & 1;
        const char* source = pass == 0 ? text.c_str() : buffer.data();
        const std::uint32_t count = 1 + setup % kFuzzSprites;
        const std::uint32_t used = drawer->Draw(sprites.data(), source, count, pass == 1, 90.0f, 2.0f, pass == 1);
        if (used > count) std::abort();
        // The slot past the array must be untouched.
        if ((sprites[kFuzzSprites].Flags() & kPrimHiddenBit) != 0) std::abort();
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const auto seed = [&seeds](std::uint8_t setup, const char* text) {
        // Sized once and filled by index: an insert at the end trips the optimiser's
        // bounds warning in release builds.
        const std::size_t length = std::strlen(text);
        OvtFuzzInput input(1 + kFuzzParamBytes + length, 3);
        input[0] = setup;
        for (std::size_t i = 0; i < length; ++i) input[1 + kFuzzParamBytes + i] = static_cast<std::uint8_t>(text[i]);
        seeds.push_back(input);
    };
    seed(0, "Hello \x1B" "C3world\x1BR, \x1BPLpress\x1BMU!\n\x1BS0 and \x1BS1");
    seed(1, "oui ! non? \x1B" "E502un\x1B" "E602des\x1B" "E702 \x1BG2");
    seed(2, "\x1B" "F2\x1B" "D0 Mann\x1B" "D8 \x1BI651\x1BI0B1");
    seed(3, "\x1B" "E802an\x1B" "E902a\x1B" "EA02 \x1BI051 \x1B" "F5unbreakablewordwithoutend");
    seed(4, "\xB0\xA1\x1BK1\xC0\xBA\x1BK2\xB4\xC2\x1BK3 \x1BMU abc");
    seed(6, "\xA4\x40\xA1\x41\xA1\x75\xA4\x48 ab\x1BPM");
    seed(0x85, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\x80\xFF\x1B");
}
