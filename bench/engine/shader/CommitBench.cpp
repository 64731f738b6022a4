// The commit of a typical draw's dirty constants (a 12-register range of the skinning
// palette, two matrices, three float4 values) beside copying the same command words
// already prepared: the floor any commit could reach. Both sides are checked to leave
// the same words in their buffers.
#include "bench/SideBySide.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/ShaderConstantSet.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

const S_SHADER_CONSTANT_DESC kDrawDesc[] = {
    {"vBones", 1, kShaderFloat4, 384, 0},
    {"mL2W", 1, kShaderMatrix, 0, 0},
    {"mW2P", 1, kShaderMatrix, 0, 0},
    {"vEye", 3, kShaderFloat4, 0, 0},
    {"vFog", 2, kShaderFloat4, 0, 0},
    {"vTint", 2, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kDrawTable{nullptr, 0, 6, kDrawDesc};

struct Draw {
    alignas(16) std::uint8_t storage[ShaderConstantSetBytes(6)];
    CShaderConstantSet* set = CShaderConstantSet::Attach(storage, &kDrawTable);
    float bones[384 * 4] = {};
    Matrix44 matrices[2] = {};
    std::vector<std::uint32_t> buffer = std::vector<std::uint32_t>(4096);
    CDX11SynergisticGraphicsContext context;

    Draw() {
        for (int i = 0; i < 384 * 4; ++i) bones[i] = static_cast<float>(i);
        for (int i = 0; i < 16; ++i) {
            matrices[0].m[i / 4][i % 4] = static_cast<float>(i);
            matrices[1].m[i / 4][i % 4] = static_cast<float>(-i);
        }
        set->BindExternal(0, bones, sizeof bones);
        set->BindExternal(1, &matrices[0], sizeof(Matrix44));
        set->BindExternal(2, &matrices[1], sizeof(Matrix44));
        // Register codes as a program's bindings give them: buffer 1, byte offsets.
        const std::uint32_t codes[6][2] = {{0x10000000u, 0}, {0x10001800u, 0}, {0x10001840u, 0},
                                           {0x10001880u, 0x10000000u}, {0, 0x10000010u}, {0, 0x10000020u}};
        for (std::uint32_t i = 0; i < 6; ++i) {
            set->Slot(i)->code[0] = codes[i][0];
            set->Slot(i)->code[1] = codes[i][1];
        }
        set->Slot(0)->registerCount[0] = 384;
        const float v[3][4] = {{1, 2, 3, 1}, {0.5f, 0.25f, 0, 1}, {1, 1, 0.5f, 1}};
        for (std::uint32_t i = 0; i < 3; ++i) SetConstantVectorCached(set, 3 + i, v[i]);
        context.m_bufferEnd = buffer.data() + buffer.size();
    }
    ~Draw() { context.m_write = context.m_bufferEnd = nullptr; }

    // Marks what a draw changes, then commits it: the palette's first 12 registers.
    std::uint32_t Commit() {
        context.m_write = buffer.data();
        set->WidenDirty(0, 0, 12);
        set->m_dirtyMask |= 0x3F;
        CommitFull(set, &context, set->m_dirtyMask);
        set->m_dirtyMask = 0;
        return static_cast<std::uint32_t>(context.m_write - buffer.data());
    }
};

void BM_CommitDrawConstants(benchmark::State& state) {
    Draw draw;
    const std::uint32_t n = draw.Commit();
    const std::vector<std::uint32_t> prepared(draw.buffer.begin(), draw.buffer.begin() + n);
    // 12 float4 + 2 x 16 + 4 (vEye twice) x 4 payload words, each write with its header.
    if (n < 12 * 4 + 2 * 16 + 4 * 4) {
        state.SkipWithError("the commit wrote too few words");
        return;
    }
    std::vector<std::uint32_t> copy(n);
    // A batch of draws a step, so that reading the clock stays small beside the work.
    constexpr int kDraws = 64;
    auto ours = [&] {
        bool same = true;
        for (int i = 0; i < kDraws; ++i) {
            same &= draw.Commit() == n;
            benchmark::ClobberMemory();
        }
        return same && draw.buffer[n - 1] == prepared[n - 1];
    };
    auto peer = [&] {
        for (int i = 0; i < kDraws; ++i) {
            std::memcpy(copy.data(), prepared.data(), n * 4);
            benchmark::ClobberMemory();
        }
        return copy[n - 1] == prepared[n - 1];
    };
    benchside::RunPair(state, "copy", kDraws, ours, peer);
    if (std::memcmp(draw.buffer.data(), prepared.data(), n * 4) != 0) state.SkipWithError("the commit's words changed");
    state.counters["words"] = n;
}
BENCHMARK(BM_CommitDrawConstants);

} // namespace
