#pragma once
// Scene brackets on the graphics device. Until the device exists no scene begins:
// BeginSceneRender answers false and the caller skips its drawing.
#include <cstdint>

bool HasGraphicsDevice();
bool BeginSceneRender(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil);
void EndSceneRender();
