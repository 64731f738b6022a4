// Reading a 2048 x 2048 BC3 texture file with every mip level from memory on the null
// backend, and uploading the same levels from a pack in memory into an existing
// texture, each against copying the same bytes once with memcpy: both are one pass
// over the file and one copy into the resource, so half memcpy's rate or better.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "source/system/TexturePackView.h"
#include "tools/fixtures/G1tWriter.h"

#include <cstring>
#include <vector>

namespace {

fixtures::Bytes G1tBenchFile() {
    fixtures::G1tFile file;
    fixtures::G1tTexture t;
    t.extended = true;
    t.code = 8;
    t.log2Width = t.log2Height = 11;
    t.mips = 12;
    file.textures = {t};
    return fixtures::WriteG1t(file);
}

void BM_G1tReadAgainstMemcpy(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!device.gfx) {
        state.SkipWithError("no device");
        return;
    }
    const fixtures::Bytes file = G1tBenchFile();
    std::vector<std::uint8_t> copy(file.size());
    auto ours = [&] {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(file.data(), 0, file.size());
        fzgl::CDX11TexContext* context = device.gfx->CreateTextureFromStream(&stream);
        const bool ok = context && context->Slot(0)->m_resource && context->Slot(0)->MipCount() == 12;
        if (context) fzgl::ReleaseRefLocked(context);
        return ok;
    };
    auto peer = [&] {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::ClobberMemory();
        return copy[file.size() - 1] == file.back();
    };
    benchside::RunPair(state, "memcpy", static_cast<double>(file.size()), ours, peer);
}
BENCHMARK(BM_G1tReadAgainstMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_G1tUploadAgainstMemcpy(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    fzgl::CDX11Texture* texture = device.gfx ? device.gfx->CreateShaderTexture(2048, 2048, 12, 8, 0) : nullptr;
    if (!texture) {
        state.SkipWithError("no texture");
        return;
    }
    const fixtures::Bytes file = G1tBenchFile();
    const TexturePackView view(file.data(), file.size());
    const std::uint8_t* pixels = view.GetEntryPixels(0);
    const std::uint64_t pixelBytes = pixels ? static_cast<std::uint64_t>(file.data() + file.size() - pixels) : 0;
    std::vector<std::uint8_t> copy(pixelBytes);
    auto ours = [&] {
        return view.FillTexture(*texture, 0, 0, 0x7FFFFFFF, 0xFFFFFFFF) &&
               UploadTextureLevels(*texture, view.GetEntry(0), pixels, pixelBytes);
    };
    auto peer = [&] {
        std::memcpy(copy.data(), pixels, pixelBytes);
        benchmark::ClobberMemory();
        return copy.back() == pixels[pixelBytes - 1];
    };
    benchside::RunPair(state, "memcpy", static_cast<double>(pixelBytes), ours, peer);
    fzgl::ReleaseRefLocked(texture);
}
BENCHMARK(BM_G1tUploadAgainstMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
