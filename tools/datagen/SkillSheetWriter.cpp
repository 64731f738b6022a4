#include "tools/datagen/SkillSheetWriter.h"

#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/EntrySink.h"

namespace datagen {

namespace {

// The radius squared (in cell sizes) inside which a disc is its dark body.
constexpr float kDiscBody = 0.16f;

// A ring keeps an 8-texel border and leaves its inside clear; a disc fills the circle
// the cell holds; everything else is flat.
bool IsSkillSheetTexelPainted(const SheetCell& cell, std::uint32_t u, std::uint32_t v, bool* dark) {
    *dark = false;
    if (cell.art == "ring") return u < 8 || v < 8 || u + 8 >= cell.w || v + 8 >= cell.h;
    if (cell.art == "disc") {
        const float dx = (static_cast<float>(u) + 0.5f) / static_cast<float>(cell.w) - 0.5f;
        const float dy = (static_cast<float>(v) + 0.5f) / static_cast<float>(cell.h) - 0.5f;
        // The cost badge: the light number drawn on it reads on a dark body inside its
        // rim in the cell's colour (on a body of that colour it was lost).
        *dark = dx * dx + dy * dy <= kDiscBody;
        return dx * dx + dy * dy <= 0.25f;
    }
    return true;
}

} // namespace

void SkillSheetColour(std::uint32_t fileId, std::uint32_t number, std::uint8_t out[4]) {
    // Cells differ in red and green, files in blue: 192 cells and 6 files stay apart.
    const std::uint32_t file = fileId - kSkillSheetFirstId;
    out[0] = static_cast<std::uint8_t>(16 + (number % 16) * 15);
    out[1] = static_cast<std::uint8_t>(16 + (number / 16) * 15);
    out[2] = static_cast<std::uint8_t>(16 + (file % kSkillSheetFiles) * 40);
    out[3] = 255;
}

std::vector<std::uint8_t> SkillSheetPixels(const SheetLayout& layout, std::uint32_t fileId) {
    std::vector<std::uint8_t> rgba(std::size_t{layout.width[0]} * layout.height[0] * 4, 0);
    for (const SheetCell& cell : layout.cells) {
        if (cell.texture != 0) continue;
        std::uint8_t c[4];
        SkillSheetColour(fileId, cell.number, c);
        for (std::uint32_t v = 0; v < cell.h; ++v) {
            for (std::uint32_t u = 0; u < cell.w; ++u) {
                bool dark = false;
                if (!IsSkillSheetTexelPainted(cell, u, v, &dark)) continue;
                std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * layout.width[0] + cell.x + u) * 4];
                for (int i = 0; i < 4; ++i) p[i] = dark && i < 3 ? static_cast<std::uint8_t>(c[i] / 5) : c[i];
            }
        }
    }
    return rgba;
}

bool WriteSkillSheets(const std::string& sourceFolder, EntrySink& sink) {
    SheetLayout layout;
    std::string error;
    if (!ReadSheetLayout(sourceFolder + "/sheets/skill.txt", false, &layout, error)) return sink.Fail(error);
    for (std::uint32_t k = 0; k < kSkillSheetFiles; ++k) {
        const std::uint32_t id = kSkillSheetFirstId + k;
        std::vector<std::uint8_t> pixels[1] = {SkillSheetPixels(layout, id)};
        if (!sink.PutCompressed(Writer::SkillSheet, id, SheetFileOf(layout, pixels, true))) return false;
    }
    return true;
}

} // namespace datagen
