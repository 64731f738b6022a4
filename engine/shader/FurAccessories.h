#pragma once
// The fur shaders' configuration from the library: "Dir" says whether the shader renders
// a direction map first and whether a base draw pass precedes the shells; the presence
// of "BlendColor" tints the end colours by the material colour. Start-up registers only
// "Dir": a "BlendColor" record finds no creator.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CFurDirectionMapAccessory final : public CShaderAccessory {
public:
    CFurDirectionMapAccessory(bool directionMap, bool drawBase) : m_directionMap(directionMap), m_drawBase(drawBase) {}
    std::uint8_t m_directionMap = 0; // "Type" 2
    std::uint8_t m_drawBase = 0;     // "DrawBase" > 0
};

class CFurEnableBlendColorAccessory final : public CShaderAccessory {};

class CFurDirectionMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CFurDirectionMapAccessoryCreator() : CShaderAccessoryCreator("Dir") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CFurDirectionMapAccessory); }
    // Refused without "Type" or "DrawBase".
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

class CFurEnableBlendColorAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CFurEnableBlendColorAccessoryCreator() : CShaderAccessoryCreator("BlendColor") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CFurEnableBlendColorAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterFurDirectionMapCreator();
// Nothing in the program calls it.
void RegisterFurEnableBlendColorCreator();

} // namespace fzgl
