#pragma once
// Stand-ins for the picture library's goods sheets: tiny real textures, as many as the
// sheet has, so a picture sprite carries the texture of the set its cell names (which
// shows the cell chosen) while its coordinates stay those of the library's tables.
#include "game/action/model/ModelRscManagers.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/prim/UIServices.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <cstdint>
#include <vector>

namespace goodssheets {

inline TextureList* MakeSheet(std::uint32_t textures) {
    datagen::SheetLayout layout;
    std::vector<std::uint8_t> pixels[7];
    for (std::uint32_t t = 0; t < textures && t < 7; ++t) {
        layout.width[t] = layout.height[t] = 8;
        pixels[t].assign(8 * 8 * 4, static_cast<std::uint8_t>(40 * (t + 1)));
    }
    const std::vector<std::uint8_t> file = datagen::SheetFileOf(layout, pixels, false);
    return CreateTexContextFromMemory(file.data(), file.size());
}

// The three sheets filled by hand while the object lives.
struct StandIns {
    StandIns() : accessory(MakeSheet(4)), guard(MakeSheet(1)), small(MakeSheet(3)) {
        SetGoodsPictureSheets(accessory, guard, small);
    }
    ~StandIns() {
        SetGoodsPictureSheets(nullptr, nullptr, nullptr);
        ReleaseTexture(&accessory);
        ReleaseTexture(&guard);
        ReleaseTexture(&small);
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;
    TextureList* accessory;
    TextureList* guard;
    TextureList* small;
};

} // namespace goodssheets
