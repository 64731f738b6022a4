// Untrusted bytes as a texture file, read by the device over the null backend in one
// pass (with mip limits from the first bytes) or in two passes. The device allocator
// is a fixed block, so a file that claims more than it holds fails its allocation.
// Whatever is read is released again and nothing may stay alive.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "fuzz/FuzzTarget.h"
#include "platform/gpu/GpuDevice.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/NullGraphics.h"

namespace {

constexpr std::uint64_t kG1tFuzzBlock = 256ull << 20;

fixtures::NullGraphics& G1tDevice() {
    static fixtures::NullGraphics device(kG1tFuzzBlock); // one device for the whole run, as the program has
    return device;
}

} // namespace

// The device is made before the first input, so that a run's leak check never counts it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    G1tDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    fixtures::NullGraphics& d = G1tDevice();
    const int live = d.gpu->LiveObjects();
    d.gfx->m_creationOptions = data[0] >> 7;
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data + 3, 0, size - 3);
    fzgl::CDX11TexContext* context = nullptr;
    if (data[0] & 1) {
        d.gfx->CreateTextureHeadersFromStream(&context, &stream);
        stream.SetPosition(0);
        if (context) context = d.gfx->ReadTextureData(context, &stream);
    } else {
        context = d.gfx->CreateTextureFromStreamLimited(&stream, data[1] & 15, (data[2] & 0x80) ? 0x7FFFFFFF : data[2]);
    }
    if (context) {
        for (std::uint32_t i = 0; i < context->m_count; ++i) {
            const fzgl::S_TEXTURE_BINDING* record = context->Slot(i);
            if (record->m_resource && !record->ActiveView()) __builtin_trap();
            std::uint32_t bytes = 0;
            fzgl::FindUserChunk(*record, 0, nullptr, &bytes);
        }
        fzgl::ReleaseRefLocked(context);
    }
    if (d.gpu->LiveObjects() != live || d.gfx->m_texMasters) __builtin_trap();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    using fixtures::G1tTexture;
    G1tTexture rgba;
    rgba.log2Width = 3;
    rgba.log2Height = 2;
    rgba.mips = 3;
    rgba.chunks = {fixtures::G1tChunk{0, {1, 0x3F800000}}};
    G1tTexture bc3 = rgba;
    bc3.code = 8;
    bc3.log2Height = 3;
    bc3.extended = true;
    bc3.srgb = true;
    bc3.chunks = {fixtures::G1tChunk{3, {1}}, fixtures::G1tChunk{7, {}}};
    G1tTexture cubes;
    cubes.kind = 4;
    cubes.extended = true;
    cubes.layers = 2;
    cubes.log2Width = cubes.log2Height = 1;
    cubes.mips = 2;
    G1tTexture volume;
    volume.kind = 2;
    volume.log2Width = volume.log2Height = volume.log2Depth = 1;
    volume.mips = 2;
    fixtures::G1tFile file;
    file.textures = {rgba, bc3, cubes, volume};
    for (std::uint8_t mode : {0x00, 0x01, 0x81}) {
        OvtFuzzInput seed{mode, 1, 2};
        const fixtures::Bytes bytes = fixtures::WriteG1t(file);
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        seeds.push_back(seed);
    }
    fixtures::G1tFile old;
    old.version = "0500";
    old.textures = {rgba};
    old.textures[0].chunks.clear();
    OvtFuzzInput seed{0, 0, 0x80};
    const fixtures::Bytes bytes = fixtures::WriteG1t(old);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    seeds.push_back(seed);
    // Found: the two passes meet cube arrays of different layer counts (two-pass mode).
    OvtFuzzInput layers{0x01, 0, 0};
    const fixtures::Bytes mismatch = fixtures::G1tLayerMismatchFile(341, 4);
    layers.insert(layers.end(), mismatch.begin(), mismatch.end());
    seeds.push_back(layers);
}
