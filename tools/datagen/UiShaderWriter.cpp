/*
 * Packs the UI's programs into one container and stores it raw. Position is what identifies an
 * item, so a program that is not found still takes its slot as an empty item and the later ones
 * keep their numbers.
 */
#include "tools/datagen/UiShaderWriter.h"

#include "tools/datagen/DataGenPrograms.h"
#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/PackedContainerWriter.h"

namespace datagen {

const char* UiShaderProgramName(std::uint32_t item) {
    // Pixel shader n sits at item n - 2, so 4 is item 2 and 14 is item 12. Reordering the names
    // renumbers the items.
    static constexpr const char* kNames[kUiShaderItems] = {
        "UIDefault.vs.cso",   "UITransform.vs.cso", "UIPixel04.ps.cso", "UIPixel05.ps.cso", "UIPixel06.ps.cso",
        "UIPixel07.ps.cso",   "UIPixel08.ps.cso",   "UIPixel09.ps.cso", "UIPixel10.ps.cso", "UIPixel11.ps.cso",
        "UIPixel12.ps.cso",   "UIPixel13.ps.cso",   "UIPixel14.ps.cso",
    };
    return item < kUiShaderItems ? kNames[item] : nullptr;
}

std::vector<std::uint8_t> UiShaderFile() {
    fixtures::PackedContainerWriter packed(0);
    for (std::uint32_t i = 0; i < kUiShaderItems; ++i) {
        const S_EMBEDDED_FILE* program = FindDataGenProgram(UiShaderProgramName(i));
        packed.Add(program ? std::vector<std::uint8_t>(program->bytes, program->bytes + program->size)
                           : std::vector<std::uint8_t>{});
    }
    return packed.Build();
}

bool WriteUiShaders(EntrySink& sink) { return sink.PutRaw(Writer::UiShaders, kUiShaderFileId, UiShaderFile()); }

} // namespace datagen
