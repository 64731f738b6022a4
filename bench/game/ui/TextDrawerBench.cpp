// The text drawer's layout side by side with writing the same sprite records at
// positions worked out beforehand: a dialogue frame of 3,000 glyphs (English, then
// Traditional Chinese) through Draw, against copying each glyph's cell and rectangle
// into the array. A 1,536-byte word without a break, which the Latin layout breaks at
// every glyph that leaves the rest of the word too wide, runs the same way. Each step
// checks the sprites were written. Goals: the frame under 1 ms, the word under 2 ms,
// one core.
#include "bench/SideBySide.h"
#include "game/ui/TextDrawer.h"
#include "source/system/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kFrameGlyphs = 3000;

TextureHandle BenchFont() { return reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)); }

std::string DialogueText(std::uint32_t language) {
    std::string text;
    if (language == kLanguageTraditionalChinese) {
        // Big5 ideographs with a comma and a full stop every few.
        const char* words[] = {"\xA4\x40\xA4\x48", "\xA4\xA4\xA4\xE5", "\xB0\xEA\xAE\x61", "\xA1\x41", "\xA1\x43"};
        for (std::uint32_t i = 0; text.size() < kFrameGlyphs * 2; ++i) text += words[i % 5];
        text.resize(kFrameGlyphs * 2);
    } else {
        const char* words[] = {"The ", "road ", "north ", "is ", "closed, ", "so ", "we ", "camp ", "here ", "tonight.\n"};
        for (std::uint32_t i = 0; text.size() < kFrameGlyphs; ++i) text += words[i % 10];
        text.resize(kFrameGlyphs);
    }
    return text;
}

// Draw of a text in chunks of at most 1,500 bytes (the drawer's work buffer) against
// the records copied from the first pass's output.
void RunTextBench(benchmark::State& state, std::uint32_t language, const std::string& text, float wrap) {
    SetTextLanguage(language);
    CTextDrawer::Destroy();
    CTextDrawer* drawer = CTextDrawer::Create();
    drawer->UseFontTexture(BenchFont());
    std::vector<CPrimSprt> sprites(kFrameGlyphs + 64), expected(kFrameGlyphs + 64);
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < text.size(); at += 1500) chunks.push_back(text.substr(at, 1500));
    const auto drawAll = [&](std::vector<CPrimSprt>& out) {
        std::uint32_t used = 0;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const float pos[2] = {64.0f, 64.0f + 200.0f * static_cast<float>(i)};
            const float size[2] = {32.0f, 32.0f};
            drawer->Begin(pos, size, 0, 15);
            drawer->wrapWidth = wrap;
            used += drawer->Draw(out.data() + used, chunks[i].c_str(), static_cast<std::uint32_t>(out.size()) - used, false,
                                 0.0f, 0.0f, true);
        }
        return used;
    };
    const std::uint32_t glyphCount = drawAll(expected);
    const auto ours = [&] { return drawAll(sprites) == glyphCount && sprites[glyphCount - 1].rect[0] == expected[glyphCount - 1].rect[0]; };
    const auto peer = [&] {
        for (std::uint32_t i = 0; i < glyphCount; ++i) {
            CPrimSprt& s = sprites[i];
            const CPrimSprt& e = expected[i];
            s.SetHidden(false);
            s.texture = e.texture;
            for (int k = 0; k < 4; ++k) {
                s.uv[k] = e.uv[k];
                s.rect[k] = e.rect[k];
            }
            s.depth = e.depth;
            s.color = e.color;
            s.outlineColor = e.outlineColor;
            s.SetOutlineMode(1);
        }
        benchmark::ClobberMemory();
        return sprites[glyphCount - 1].rect[2] == expected[glyphCount - 1].rect[2];
    };
    benchside::RunPair(state, "precomputed", static_cast<double>(glyphCount), ours, peer);
    state.counters["glyphs"] = glyphCount;
    CTextDrawer::Destroy();
    SetTextLanguage(kLanguageEnglish);
}

void DialogueFrameEnglish(benchmark::State& state) {
    RunTextBench(state, kLanguageEnglish, DialogueText(kLanguageEnglish), 1632.0f);
}
void DialogueFrameChinese(benchmark::State& state) {
    RunTextBench(state, kLanguageTraditionalChinese, DialogueText(kLanguageTraditionalChinese), 1632.0f);
}
void UnbrokenWord(benchmark::State& state) { RunTextBench(state, kLanguageEnglish, std::string(1535, 'm'), 800.0f); }

BENCHMARK(DialogueFrameEnglish)->Unit(benchmark::kMicrosecond);
BENCHMARK(DialogueFrameChinese)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnbrokenWord)->Unit(benchmark::kMicrosecond);

} // namespace
