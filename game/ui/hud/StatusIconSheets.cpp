#include "game/ui/hud/StatusIconSheets.h"

#include "game/ui/prim/UIServices.h"

#include <array>

TextureList* FaceIconSheet = nullptr;

namespace {

// Small faces (128 x 112) along the top row, the large ones (192 x 192) in two rows
// under them.
constexpr std::array<SpriteDef, kFaceIconCount> kFaceDefs = [] {
    std::array<SpriteDef, kFaceIconCount> table{};
    for (std::uint16_t i = 0; i < 13; ++i) table[i] = {0, i, static_cast<std::uint16_t>(128 * i), 0, 128, 112, 2048, 512};
    for (std::uint16_t k = 0; k < 13; ++k) {
        const std::uint16_t row = k < 10 ? 0 : 1, column = static_cast<std::uint16_t>(k < 10 ? k : k - 10);
        table[13 + k] = {0, static_cast<std::uint16_t>(13 + k), static_cast<std::uint16_t>(192 * column),
                         static_cast<std::uint16_t>(112 + 192 * row), 192, 192, 2048, 512};
    }
    return table;
}();

} // namespace

const SpriteDef* FaceIconSpriteTable() { return kFaceDefs.data(); }

void LoadFaceIconSheet() {
    if (!FaceIconSheet) FaceIconSheet = LoadTextureById(kFaceIconSheetFileId);
}
void ReleaseFaceIconSheet() { ReleaseTexture(&FaceIconSheet); }
