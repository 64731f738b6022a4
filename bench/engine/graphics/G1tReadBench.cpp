// Reading a 2048 x 2048 BC3 texture file with every mip level from memory on the null
// backend, against copying the same bytes once with memcpy: a read is one pass over
// the file and one copy into the resource, so it should run at half memcpy's rate or
// better.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/TexContext.h"
#include "tools/fixtures/G1tWriter.h"

#include <cstring>
#include <vector>

namespace {

fixtures::Bytes G1tBenchFile() {
    fixtures::G1tFile file;
    fixtures::G1tTexture t;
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
        const bool ok = context && context->GetRecord(0)->m_resource && context->GetRecord(0)->MipCount() == 12;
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

} // namespace
