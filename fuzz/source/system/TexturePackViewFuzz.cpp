// Untrusted bytes as a texture pack in memory: every entry is filled into a texture
// and uploaded (skip and size cap from the first bytes), its chunks taken in turn.
// Nothing may be read or written outside the pack.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "fuzz/FuzzTarget.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuNullBackend.h"
#include "source/system/TexturePackView.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/NullGraphics.h"

#include <vector>

namespace {

fixtures::NullGraphics& PackFuzzDevice() {
    static fixtures::NullGraphics device(16ull << 20);
    return device;
}

} // namespace

// The device is made before the first input, so that a run's leak check never counts it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PackFuzzDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fixtures::NullGraphics& d = PackFuzzDevice();
    const int live = d.gpu->LiveObjects();
    // A copy of exactly the pack's bytes, so any access past it is caught.
    std::vector<std::uint8_t> pack(data + 2, data + size);
    const TexturePackView view(pack.data(), pack.size());
    fzgl::CDX11Texture* texture = d.gfx->CreateShaderTexture(16, 16, 5, 0, 0);
    if (!texture) __builtin_trap();
    auto* cursor = static_cast<std::uint8_t*>(const_cast<void*>(view.GetExtraWords()));
    const std::uint32_t count = view.GetTextureCount();
    for (std::uint32_t i = 0; i < count && i < 64; ++i) {
        view.CreateTexture(*texture, i, data[0] & 15, data[1]);
        if (cursor && !view.TakeExtensions(*texture, i, &cursor)) cursor = nullptr;
        std::uint32_t bytes = 0;
        if (cursor) fzgl::FindUserChunk(texture->m_binding, 0, nullptr, &bytes);
    }
    fzgl::ReleaseRefLocked(texture);
    // Views replaced by a colour-space switch live until the next frame starts, as the
    // game's own frames release them: end this input's frame before counting.
    d.gfx->SubmitFrame(nullptr);
    d.gpu->NullBackend()->ClearRecords(); // the call trace would grow run after run
    if (d.gpu->LiveObjects() != live) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::G1tFile file;
    for (std::uint32_t code : {0u, 6u, 8u}) {
        fixtures::G1tTexture t;
        t.code = code;
        t.log2Width = t.log2Height = 4;
        t.mips = 5;
        t.extended = true;
        t.chunks = {fixtures::G1tChunk{static_cast<std::uint16_t>(code), {code}}};
        t.pixels = fixtures::G1tTaggedPixels(t);
        file.textures.push_back(t);
    }
    const fixtures::Bytes bytes = fixtures::WriteG1t(file);
    OvtFuzzInput seed{0, 0x7F};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    seeds.push_back(seed);
    seed[0] = 2;
    seed[1] = 3;
    seeds.push_back(seed);
}
