// Input: a chunked-zlib blob. It is decoded into a destination of exactly the total
// size its header claims (bounded to keep runs fast), with the decoder tasks running,
// so a header or chunk that makes the decoder write past it, or read past the blob, is
// caught.
#include "engine/core/System.h"
#include "fuzz/FuzzTarget.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/ChunkedZlibPipeline.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/fixtures/ChunkedZlibWriter.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint32_t kMaxDecoded = 4u << 20;

// The pipeline lives for the whole run, as in the game.
bool StartPipeline() {
    static std::vector<std::uint8_t> systemBlock(4 << 20);
    const fzgl::S_SYSTEM_CREATE_PARAM param{{0, 0, 0, 0, 0, 0}, nullptr};
    SetLargeMemoryFlag(false);
    return fzgl::CreateSystemInBlock(systemBlock.data(), systemBlock.size(), &param) && SystemMemoryBlocks() &&
           SystemHeap::Initialize() && SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2) &&
           CChunkedZlibPipeline::Initialize();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = StartPipeline();
    if (!ready) std::abort();
    const std::uint32_t claimed = size >= 12 ? GetChunkedZlibSize(data) : 0;
    if (claimed > kMaxDecoded) return 0;
    std::vector<std::uint8_t> out(claimed);
    (void)DecodeChunkedZlibSized(data, size, out.data(), claimed);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    using fixtures::ChunkMode;
    struct Seed {
        std::size_t size;
        std::uint32_t chunk;
        ChunkMode mode;
    };
    const Seed list[] = {
        {3000, 0x10000, ChunkMode::Compress},      {0x30000, 0x10000, ChunkMode::Alternate},
        {0x110000, 0x10000, ChunkMode::Compress},   {0x24000, 0x20000, ChunkMode::Store},
        {0x100000, 0x100000, ChunkMode::Compress},  {0x20000, 0x10000, ChunkMode::Compress},
    };
    std::uint32_t seed = 1;
    for (const Seed& s : list) {
        const auto bytes = fixtures::MakeGameLikeBytes(s.size, seed++);
        seeds.push_back(fixtures::BuildChunkedZlib(bytes.data(), bytes.size(), s.chunk, s.mode));
    }
}
