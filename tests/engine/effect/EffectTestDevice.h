#pragma once
// A null-backend device for a test: the one the test program already holds when another
// test made a lasting one (a second device cannot be made beside it), else its own.
#include "engine/graphics/GraphicsDevice.h"
#include "tools/fixtures/NullGraphics.h"

#include <memory>

namespace effecttest {

struct SEffectTestDevice {
    SEffectTestDevice() {
        gfx = fzgl::CDX11GraphicsDevice::GetInstance();
        if (gfx == nullptr) {
            own = std::make_unique<fixtures::NullGraphics>(64ull << 20);
            gfx = own->gfx;
        }
    }
    std::unique_ptr<fixtures::NullGraphics> own;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
};

} // namespace effecttest
