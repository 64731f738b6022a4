#pragma once
// Archive file 64: the UI's shader file, a packed container of layout kind 0 whose
// items are the default and transform vertex programs, then pixel shaders 4 to 14
// (game/ui/shaders). A build without the shader tools writes the items empty.
#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kUiShaderFileId = 64;
constexpr std::uint32_t kUiShaderItems = 13;

// The program file name of item i, e.g. "UIPixel09.ps.cso" for item 7.
const char* UiShaderProgramName(std::uint32_t item);
std::vector<std::uint8_t> UiShaderFile();

bool WriteUiShaders(EntrySink& sink);

} // namespace datagen
