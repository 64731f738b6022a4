#include "tools/datagen/TitleScreenWriter.h"

#include "game/ui/flow/TitleScreenArt.h"
#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/G1tWriter.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr std::uint32_t kTitleRgba8Code = 0;

struct TitleCanvas {
    std::uint32_t w, h;
    std::vector<std::uint8_t> rgba;
    TitleCanvas(std::uint32_t width, std::uint32_t height) : w(width), h(height), rgba(std::size_t{width} * height * 4, 0) {}
    void Put(std::uint32_t x, std::uint32_t y, const std::uint8_t c[4]) {
        if (x >= w || y >= h) return;
        std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
        for (int i = 0; i < 4; ++i) p[i] = c[i];
    }
    void Fill(std::uint32_t x, std::uint32_t y, std::uint32_t cw, std::uint32_t ch, const std::uint8_t c[4]) {
        for (std::uint32_t v = 0; v < ch; ++v)
            for (std::uint32_t u = 0; u < cw; ++u) Put(x + u, y + v, c);
    }
    // A disc of radius r (texels) centred in the box.
    void Disc(std::uint32_t x, std::uint32_t y, std::uint32_t cw, std::uint32_t ch, float r, const std::uint8_t c[4]) {
        const float cx = static_cast<float>(cw) / 2.0f, cy = static_cast<float>(ch) / 2.0f;
        for (std::uint32_t v = 0; v < ch; ++v) {
            for (std::uint32_t u = 0; u < cw; ++u) {
                const float dx = static_cast<float>(u) + 0.5f - cx, dy = static_cast<float>(v) + 0.5f - cy;
                if (dx * dx + dy * dy <= r * r) Put(x + u, y + v, c);
            }
        }
    }
};

std::uint32_t TitleLog2(std::uint32_t v) {
    std::uint32_t n = 0;
    while ((1u << n) < v) ++n;
    return n;
}

std::vector<std::uint8_t> TitleTextureFile(TitleCanvas& canvas) {
    fixtures::G1tFile file;
    fixtures::G1tTexture texture = fixtures::G1tPlainTexture(kTitleRgba8Code, TitleLog2(canvas.w), TitleLog2(canvas.h), 1);
    texture.pixels = std::move(canvas.rgba);
    texture.extended = true;
    texture.srgb = true;
    file.textures.push_back(std::move(texture));
    return fixtures::WriteG1t(file);
}

} // namespace

std::vector<std::uint8_t> TitleSheetFile(bool latin) {
    TitleCanvas canvas(kTitleSheetSize, kTitleSheetSize);
    const SpriteDef* cells = TitleCellTable(latin);
    const SpriteDef& back = cells[kTitleBackgroundCell];
    canvas.Fill(back.x, back.y, back.w, back.h, kTitleBackgroundColor);
    canvas.Fill(back.x, back.y + back.h * 5 / 8, back.w, back.h / 8, kTitleHorizonColor);
    const SpriteDef& logo = cells[kTitleLogoCell];
    canvas.Fill(logo.x, logo.y, logo.w, logo.h, kTitleLogoColor);
    const SpriteDef& prompt = cells[kTitlePromptCell];
    canvas.Fill(prompt.x, prompt.y, prompt.w, prompt.h, kTitlePromptColor);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    for (std::uint32_t frame = 0; frame < kTitleTwinkleFrames; ++frame) {
        // Grows over the first half of the animation and shrinks over the second.
        const float size = 2.0f + 12.0f * (1.0f - std::fabs(static_cast<float>(frame) - 7.5f) / 7.5f);
        for (std::int32_t first : {kTitleFirstTwinkleCell, kTitleSecondTwinkleCell}) {
            const SpriteDef& c = cells[first + static_cast<std::int32_t>(frame)];
            canvas.Disc(c.x, c.y, c.w, c.h, size, white);
        }
    }
    return TitleTextureFile(canvas);
}

std::vector<std::uint8_t> TitlePictureFile(std::uint32_t index) {
    if (index == 0) {
        // The drift band: pale blue over the middle half, clear above and below.
        TitleCanvas canvas(512, 128);
        const std::uint8_t band[4] = {160, 200, 240, 160};
        canvas.Fill(0, 32, 512, 64, band);
        return TitleTextureFile(canvas);
    }
    if (index == 1) {
        TitleCanvas canvas(64, 64);
        const std::uint8_t veil[4] = {96, 48, 136, 96};
        canvas.Fill(0, 0, 64, 64, veil);
        return TitleTextureFile(canvas);
    }
    TitleCanvas canvas(1024, 512);
    const std::uint8_t teal[4] = {48, 168, 160, 255};
    const std::uint8_t amber[4] = {232, 136, 40, 255};
    canvas.Disc(0, 0, 1024, 512, 200.0f, index == 2 ? teal : amber);
    return TitleTextureFile(canvas);
}

bool WriteTitleScreen(EntrySink& sink) {
    const std::vector<std::uint8_t> sheets[2] = {TitleSheetFile(true), TitleSheetFile(false)};
    for (std::uint32_t language = 0; language < kTitleSheetLanguages; ++language) {
        const bool asian = language == 4 || language == 6;
        if (!sink.PutCompressed(Writer::TitleScreen, kTitleSheetFileId + language, sheets[asian ? 1 : 0])) return false;
    }
    for (std::uint32_t i = 0; i < kTitlePictures; ++i) {
        if (!sink.PutCompressed(Writer::TitleScreen, kTitleFirstPictureId + i, TitlePictureFile(i))) return false;
    }
    return true;
}

} // namespace datagen
