// The draw list's cost side by side with sending the same quads straight to the
// virtual screen: 3,000 sprites in blocks of 30 and 300 nine-slice boxes queued and
// drawn through DrawLayer (the state prologue, the slicing, the recording), against
// the 5,700 quads they make handed to DrawQuad2D between one 2D begin and end. Both on
// the null backend's recording device; each step checks that its quads were recorded
// and the frame is submitted untimed. The goal: ours at most twice the peer's time.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "bench/game/ui/UiBenchStart.h"
#include "engine/graphics/Texture.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/PrimStretch.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "source/system/VirtualScreen2D.h"
#include "tools/datagen/UiShaderWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBenchSpriteBlocks = 100;
constexpr int kBenchSpritesPerBlock = 30;
constexpr int kBenchBoxes = 300;
constexpr int kBenchQuads = kBenchSpriteBlocks * kBenchSpritesPerBlock + kBenchBoxes * 9;
// A recorded 2D quad: its word and 21 operands.
constexpr std::ptrdiff_t kBenchQuadWords = 22;

struct BenchSpriteBlock {
    CPrimSprt sprites[kBenchSpritesPerBlock];
};

struct BenchScene {
    std::vector<BenchSpriteBlock> blocks = std::vector<BenchSpriteBlock>(kBenchSpriteBlocks);
    std::vector<CPrimStretch9> boxes = std::vector<CPrimStretch9>(kBenchBoxes);
    // The peer's quads: the same corners, texture coordinates and colours.
    std::vector<float> corners, uvs;
    std::vector<std::uint32_t> colours;

    explicit BenchScene(TextureHandle texture) {
        for (int b = 0; b < kBenchSpriteBlocks; ++b) {
            for (int i = 0; i < kBenchSpritesPerBlock; ++i) {
                CPrimSprt& s = blocks[b].sprites[i];
                s.texture = texture;
                const float x = static_cast<float>((i * 61) % 1800), y = static_cast<float>((b * 10) % 1000);
                s.rect[0] = x;
                s.rect[1] = y;
                s.rect[2] = x + 32.0f;
                s.rect[3] = y + 32.0f;
                s.uv[0] = 0.125f * static_cast<float>(i % 8);
                s.uv[2] = s.uv[0] + 0.125f;
                s.color = {255, 255, 255, static_cast<std::uint8_t>(128 + i)};
                AddPeerQuad(s.rect, s.uv, s.color.Word());
            }
        }
        for (int i = 0; i < kBenchBoxes; ++i) {
            CPrimStretch9& box = boxes[i];
            box.texture = texture;
            box.left = box.right = box.top = box.bottom = 16.0f;
            box.center = box.middle = 8.0f;
            box.capScale = 1.0f;
            box.sheetWidth = box.sheetHeight = 256.0f;
            const float x = static_cast<float>((i * 37) % 1600), y = static_cast<float>((i * 53) % 900);
            box.rect[0] = x;
            box.rect[1] = y;
            box.rect[2] = x + 200.0f;
            box.rect[3] = y + 120.0f;
            const float xs[4] = {x, x + 16, x + 184, x + 200}, ys[4] = {y, y + 16, y + 104, y + 120};
            const float us[4] = {0, 16 / 256.0f, 24 / 256.0f, 40 / 256.0f};
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    const float rect[4] = {xs[c], ys[r], xs[c + 1], ys[r + 1]};
                    const float uv[4] = {us[c], us[r], us[c + 1], us[r + 1]};
                    AddPeerQuad(rect, uv, box.color.Word());
                }
            }
        }
    }
    void AddPeerQuad(const float rect[4], const float uv[4], std::uint32_t colour) {
        corners.insert(corners.end(), {rect[0], rect[1], rect[2], rect[1], rect[0], rect[3], rect[2], rect[3]});
        uvs.insert(uvs.end(), {uv[0], uv[1], uv[2], uv[1], uv[0], uv[3], uv[2], uv[3]});
        colours.insert(colours.end(), {colour, colour, colour, colour});
    }
};

void DrawListVersusDrawQuad2D(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    CPrimDrawList* list = CPrimDrawList::Create();
    fzgl::CDX11Texture* texture = device.gfx->CreateShaderTexture(256, 256, 1, 0, 0);
    if (!list || !texture) {
        state.SkipWithError("no draw list or texture");
        return;
    }
    const std::vector<std::uint8_t> shaders = datagen::UiShaderFile();
    list->LoadShaderFile(shaders.data(), shaders.size());
    auto scene = std::make_unique<BenchScene>(&texture->m_binding);
    fzgl::CDX11GraphicsDevice* gfx = device.gfx;

    std::ptrdiff_t oursWords = 0, peerWords = 0;
    const auto ours = [&] {
        const std::uint32_t* from = gfx->m_write;
        for (const BenchSpriteBlock& block : scene->blocks) list->Add(block, 0);
        for (const CPrimStretch9& box : scene->boxes) list->Add(box, 0);
        list->DrawLayer(0);
        oursWords = gfx->m_write - from;
        return list->Count() == 0;
    };
    const auto peer = [&] {
        const std::uint32_t* from = gfx->m_write;
        if (!gfx->Begin2D()) return false;
        for (int q = 0; q < kBenchQuads; ++q) {
            DrawQuad2D(&scene->corners[8 * q], &scene->uvs[8 * q], &scene->colours[4 * q], 0.0f);
        }
        gfx->End2D();
        peerWords = gfx->m_write - from;
        return true;
    };
    // Thread CPU time of the recording thread on both sides: the dispatcher replays on
    // its own thread and the machine is shared.
    double oursSeconds = 0.0, peerSeconds = 0.0;
    for (auto _ : state) {
        // Both sides hand the dispatcher the same draws; its kicks (a semaphore each)
        // are left out of the timing, which then holds recording alone.
        gfx->m_kickCountdown = -1;
        const double t0 = gfxbench::ThreadCpuSeconds();
        const bool oursDone = ours();
        const double t1 = gfxbench::ThreadCpuSeconds();
        const bool peerDone = peer();
        const double t2 = gfxbench::ThreadCpuSeconds();
        // Both sides recorded every quad; the frame goes out untimed.
        if (!oursDone || !peerDone || oursWords < kBenchQuads * kBenchQuadWords ||
            peerWords < kBenchQuads * kBenchQuadWords) {
            state.SkipWithError("a side recorded fewer quads than it was given");
            break;
        }
        oursSeconds += t1 - t0;
        peerSeconds += t2 - t1;
        gfx->SubmitFrame(nullptr);
    }
    if (oursSeconds > 0.0 && peerSeconds > 0.0) {
        const double quads = static_cast<double>(state.iterations()) * kBenchQuads;
        state.counters["ours_ns_per_quad"] = oursSeconds / quads * 1e9;
        state.counters["drawquad2d_ns_per_quad"] = peerSeconds / quads * 1e9;
        // The goal: at most 2.
        state.counters["ours_over_peer"] = oursSeconds / peerSeconds;
        benchside::AddMachineCounters(state);
    }
    gfx->WaitDisplayList(gfx->CloseDisplayList());
    scene.reset();
    CPrimDrawList::Destroy();
    fzgl::ReleaseRefLocked(texture);
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}
BENCHMARK(DrawListVersusDrawQuad2D)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
