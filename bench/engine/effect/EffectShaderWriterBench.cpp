// The library effect shader's passes and record writers over 1,000 entries in 8 passes
// (pass switches, textures, blend words, alpha references and draws recorded only where
// they change), beside recording the same draw words straight into the context. Both
// record into a null-backend device, whose frame is submitted between steps.
#include "bench/SideBySide.h"
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/shaderlib/EffectLibraries.h"

#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kEntries = 1000;
constexpr std::uint32_t kPasses[8] = {0, 6, 9, 12, 17, 46, 52, 7};

struct SEffectWriterBench {
    SEffectWriterBench() {
        const shaderlib::BuildResult built =
            shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription("EffectShader"), shaderlib::EffectShaderPrograms());
        if (!built.ok) return;
        shader = CreateEffectShaderFromMemory(built.file.data(), built.file.size());
        white = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
        if (!shader || !white) return;
        draw.context = rig.gfx;
        draw.defaultTexture = &white->m_binding;
        for (std::uint32_t i = 0; i < 8; ++i) draw.blendWords[i] = 0x1000u + i, draw.blendWords1[i] = 0x2000u + i;
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            // Blend indices and alpha references change now and then, as sorted effects do.
            const std::uint32_t blend = (i / 50) % 3, count = 6;
            items.push_back(EffectDrawItem{(count << 20) | (blend << 3) | 3u, 6 * i, nullptr,
                                           static_cast<std::uint8_t>((i / 100) % 2 ? 16 : 0), nullptr});
        }
        ok = true;
    }
    ~SEffectWriterBench() {
        if (shader) shader->Release();
        if (white) ReleaseRefLocked(white);
    }
    // The step recorded: the buffer moved on (or was kicked) and dropped nothing.
    bool Recorded(const std::uint32_t* from, std::uint32_t kicks, std::uint32_t dropped) const {
        const S_RECORDING_STATS& s = rig.gfx->m_stats;
        return s.droppedCommands == dropped && (rig.gfx->m_write != from || s.kicks != kicks);
    }

    bool Ours() {
        const std::uint32_t* from = rig.gfx->m_write;
        const std::uint32_t kicks = rig.gfx->m_stats.kicks, dropped = rig.gfx->m_stats.droppedCommands;
        const S_EFFECT_FOG fog{{0, 0, 0, 1}, 0, 0.0f, 1.0f};
        if (!shader->Begin(draw, scene, fog, nullptr, nullptr, 0)) return false;
        for (std::uint32_t p = 0; p < 8; ++p) {
            if (!shader->BeginPass(draw, kPasses[p])) return false;
            for (std::uint32_t i = p * kEntries / 8; i < (p + 1) * kEntries / 8; ++i) shader->DrawItem(draw, items[i]);
            shader->EndPass(draw);
        }
        shader->End(draw);
        return Recorded(from, kicks, dropped);
    }
    bool Peer() {
        const std::uint32_t* from = rig.gfx->m_write;
        const std::uint32_t kicks = rig.gfx->m_stats.kicks, dropped = rig.gfx->m_stats.droppedCommands;
        for (const EffectDrawItem& item : items) {
            std::uint32_t* w = rig.gfx->Reserve(3);
            if (!w) return false;
            w[0] = GfxWord(kGfxDraw, item.Topology());
            w[1] = item.word1;
            w[2] = item.word >> 20;
            rig.gfx->Commit(w + 3);
            rig.gfx->EndCommand();
        }
        return Recorded(from, kicks, dropped);
    }

    fixtures::NullGraphics rig{64ull << 20};
    CFZGLEffectShader* shader = nullptr;
    CDX11Texture* white = nullptr;
    EffectDrawContext draw{};
    const S_EFFECT_SCENE scene{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::vector<EffectDrawItem> items;
    bool ok = false;
};

void BM_EffectShaderWriters(benchmark::State& state) {
    SEffectWriterBench bench;
    if (!bench.ok) {
        state.SkipWithError("the effect shader was not made (no programs in this build)");
        return;
    }
    // Each step's frame is submitted outside the timed sides, so the buffer never fills.
    benchside::PairTimes times;
    auto ours = [&] { return bench.Ours(); };
    auto peer = [&] { return bench.Peer(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
        bench.rig.gfx->SubmitFrame(nullptr);
    }
    benchside::ReportPair(state, times, "direct_words", static_cast<double>(kEntries));
}
BENCHMARK(BM_EffectShaderWriters)->Unit(benchmark::kMicrosecond);

} // namespace
