#pragma once
// Scene brackets on the graphics device. Every frame is drawn into the main target
// and copied, letterboxed to 16:9, to the back buffer as the scene ends. Until the
// device exists no scene begins: BeginSceneRender answers false and the caller skips
// its drawing.
#include <cstdint>

namespace fzgl {
class CDX11Surface;
}

bool HasGraphicsDevice();
bool BeginSceneRender(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil);
void EndSceneRender();
// Pushes the main target with depth and clearing; true without a main target.
bool PushMainTarget(std::uint32_t clearFlags, std::uint32_t color, float depth, std::uint32_t stencil);
void CopyMainTargetToBackBuffer();
// Null targets take the main target's one-entry list (or the device's own target); a
// null depth keeps the current set's.
bool PushRenderTargets(fzgl::CDX11Surface* const* targets, fzgl::CDX11Surface* depth, std::uint32_t count,
                       std::uint8_t clear, std::uint32_t clearFlags, std::uint32_t color, float clearDepth,
                       std::uint32_t stencil);
// The same targets in a set without any depth surface.
bool PushRenderTargetsNoDepth(fzgl::CDX11Surface* const* targets, std::uint32_t count, std::uint8_t clear,
                              std::uint32_t clearFlags, std::uint32_t color);
void PopRenderTargets(std::uint32_t flags);
std::int32_t RenderTargetNesting();
