#pragma once
// The graphics device of the game: made during device bring-up over the game window,
// reset through the candidates until one takes, presented at the end of every frame.
#include "engine/graphics/PresentParameters.h"

#include <cstdint>

namespace fzgl {
class CDX11CriticalSection;
class CDX11GraphicsDevice;
class CExclusiveSafeMemoryAllocator;
class IMemoryAllocator;
}
namespace plat {
class GlBackend;
}

// An engine heap: a block from the engine system allocator with a locked allocator
// over it, the allocator object itself taken from SystemHeap.
struct S_ENGINE_HEAP {
    void* block;
    std::uint64_t size;
    fzgl::CExclusiveSafeMemoryAllocator* allocator;
    fzgl::CDX11CriticalSection* lock;
};
// False, with nothing kept, when the block, the lock or the allocator object cannot
// be made.
bool CreateEngineHeap(S_ENGINE_HEAP& heap, std::uint64_t size);
// Terminates the allocator, gives its object back to SystemHeap, releases the lock and
// returns the block; an empty record is left.
void ReleaseEngineHeap(S_ENGINE_HEAP& heap);
// The graphics heaps' allocators (1: the device's objects, 2: its resources), or null.
fzgl::IMemoryAllocator* GraphicsHeapAllocator(int index);

// The candidate values tried in the reset record, in order.
inline constexpr std::uint32_t kResetCandidates[10] = {9, 8, 6, 7, 3, 2, 0, 5, 4, 1};

// The game's reset record: 1920 x 1080, three buffers, depth as a texture, sRGB.
fzgl::S_PRESENT_PARAMETERS GamePresentParameters(std::uint32_t candidate);

// Tries each candidate until a reset takes. When none does: the quit flag, the log
// line and the box of system-text row 17; false.
bool ResetGraphicsDeviceWithCandidates(fzgl::CDX11GraphicsDevice& device, const fzgl::S_CONTEXT_SETTINGS& settings);

// "Create Graphics Device" and "Reset Graphics Device" of the bring-up; false ends
// start-up. A window on a display draws through OpenGL; a headless run records
// (OVT_GPU=gl asks for OpenGL off-screen, OVT_GPU=null records in a window too).
// Without OpenGL 4.5 the device records, with the reason in the log.
bool CreateGameGraphicsDevice();
void ReleaseGameGraphicsDevice();
// The frame's present; nothing without a device.
void PresentGameFrame();
// The OpenGL backend the device draws through; null when it records.
plat::GlBackend* GameGlBackend();
// Frames presented since the device was made.
std::uint64_t PresentedGameFrames();
