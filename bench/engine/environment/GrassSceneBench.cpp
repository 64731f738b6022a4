// The grass scene's update on the null device: every one of 256 blocks of 1,000 blades new
// (a reset scene) beside the plain peer that writes the same number of blade quads into one
// buffer with the same generator and no cells, slots or culling; the camera walking 5 m
// (500 units) a frame beside rebuilding every block each frame; and the recording of one
// indexed draw per block beside one draw of all blades from one buffer.
#include "bench/SideBySide.h"

#include "engine/environment/GrassScene.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/Camera.h"
#include "tools/fixtures/NullGraphics.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;
using namespace fzgl::grass;

// The field is 6,400 units a side, so each of the 64 cells is 100 wide. The peer scatters its
// roots over the same 100 by 100 area.
constexpr std::uint32_t kCells = 64;

// Stands in the middle of the field's width, 900 up, and aims at the ground 900 further along z, a
// 45 degree look down. Only the S_CAMERA part of the camera is returned.
S_CAMERA GrassBenchCamera(float z) {
    CCamera camera;
    camera.Set(Vector4{3200.0f, 900.0f, z, 1.0f}, Vector4{3200.0f, 0.0f, z + 900.0f, 1.0f}, Vector4{0, 1, 0, 0}, 0.0f,
               1.0f, 10.0f, 2400.0f, 16.0f / 9.0f, 0);
    return camera;
}

// Holds one reference to a scene whose cells all carry the same kind of grass. The scene stays
// null when creation fails, so callers test it before using Blades, which reads it unchecked.
struct GrassBenchField {
    explicit GrassBenchField(CDX11GraphicsDevice* gfx) {
        const S_GRASS_SCENE_PARAM p{6400.0f, 6400.0f, 0.01f, kCells, kCells, 256, 2400.0f, 0xFFFFFFFFu, 0};
        scene = CScene::Create(gfx, nullptr, p, 1024);
        if (!scene) return;
        scene->m_keepNearest = 1;
        const std::uint8_t kind = scene->AddResource(1, 4);
        scene->GetResource(kind)->AddElement({0, 0, 4.0f, 2.0f, 20.0f, 10.0f, 1000.0f, 1.0f, 1.0f});
        for (std::uint32_t r = 0; r < kCells; ++r)
            for (std::uint32_t c = 0; c < kCells; ++c) scene->SetCellKind(r, c, kind);
    }
    ~GrassBenchField() {
        if (scene) scene->Release();
    }
    std::uint32_t Blades() const {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < scene->GetBlockCount(); ++i) n += scene->GetBlock(i)->m_bladeCount;
        return n;
    }
    CScene* scene = nullptr;
};

// The peer: the same generator's draws per blade written as quads into one buffer.
bool WriteOneBuffer(std::vector<S_GRASS_VERTEX>* out, std::uint32_t blades) {
    // The seed is fixed, so each call writes the same blades and repeated timings do the same
    // work.
    std::uint32_t x = 12345;
    const auto draw = [&x] {
        // The multiplication wraps at 32 bits and the upper 16 bits become a value from 0 to 1
        // inclusive. From 12345 the first state is 852656806, its upper half 13010, and the draw
        // about 0.199.
        x = x * 69069u + 1u;
        return static_cast<float>(x >> 16) / 65535.0f;
    };
    S_GRASS_VERTEX quad[4];
    // The template supplies the vertex fields that the loop leaves alone; root, fade and offset
    // are overwritten for each blade.
    std::memcpy(quad, GrassVertexTemplate(1), sizeof quad);
    for (std::uint32_t i = 0; i < blades; ++i) {
        // The declarators are evaluated left to right, so each blade uses four draws in a fixed
        // order. A width draw of 0.5 gives a half width of 2.5, thus a blade 5 wide; heights run
        // from 20 to 30.
        const float fx = draw(), fz = draw(), w = (draw() * 2.0f + 4.0f) * 0.5f, h = draw() * 10.0f + 20.0f;
        const float offsets[4][2] = {{-w, 0}, {w, 0}, {-w, h}, {w, h}};
        for (int c = 0; c < 4; ++c) {
            quad[c].root[0] = fx * 100.0f;
            quad[c].root[1] = 0.0f;
            quad[c].root[2] = fz * 100.0f;
            quad[c].fade = 2400.0f;
            quad[c].offset[0] = offsets[c][0];
            quad[c].offset[1] = offsets[c][1];
        }
        // The caller must have sized the vector to at least four vertices per blade, since nothing
        // is appended or checked here.
        std::memcpy(out->data() + 4 * i, quad, sizeof quad);
    }
    benchmark::DoNotOptimize(out->data());
    return blades > 0;
}

void BM_GrassUpdateEveryBlockNewBesideOneBuffer(benchmark::State& state) {
    fixtures::NullGraphics graphics(512ull << 20);
    GrassBenchField field(graphics.gfx);
    if (!field.scene) return state.SkipWithError("the scene was not made");
    field.scene->SetCamera(GrassBenchCamera(0.0f));
    // One update before timing settles the blade count, which sizes the peer's buffer and is the
    // figure each later rebuild has to reproduce.
    field.scene->Update(graphics.gfx);
    const std::uint32_t blades = field.Blades();
    std::vector<S_GRASS_VERTEX> peer(std::size_t{blades} * 4);
    benchside::RunPair(
        state, "one_buffer", blades,
        [&] {
            if (!field.scene->Reset()) return false;
            field.scene->SetCamera(GrassBenchCamera(0.0f));
            field.scene->Update(graphics.gfx);
            return field.scene->GetBlockCount() == 256 && field.Blades() == blades;
        },
        [&] { return WriteOneBuffer(&peer, blades); });
    state.counters["blocks"] = field.scene->GetBlockCount();
}
BENCHMARK(BM_GrassUpdateEveryBlockNewBesideOneBuffer)->Unit(benchmark::kMillisecond);

void BM_GrassUpdateWalkingBesideRebuildingAll(benchmark::State& state) {
    fixtures::NullGraphics graphics(512ull << 20);
    GrassBenchField walking(graphics.gfx), rebuilt(graphics.gfx);
    if (!walking.scene || !rebuilt.scene) return state.SkipWithError("the scenes were not made");
    float z = 0.0f;
    benchside::RunPair(
        state, "rebuild_all", 1.0,
        [&] {
            // Both sides share z: the peer rebuilds at the position the walking side last set. It
            // runs 500, 1,000 and so on; 4,000 is not above the limit, so 4,500 is still visited
            // before the return to 0.
            z = z > 4000.0f ? 0.0f : z + 500.0f;
            walking.scene->SetCamera(GrassBenchCamera(z));
            walking.scene->Update(graphics.gfx);
            return walking.scene->GetBlockCount() > 0;
        },
        [&] {
            if (!rebuilt.scene->Reset()) return false;
            rebuilt.scene->SetCamera(GrassBenchCamera(z));
            rebuilt.scene->Update(graphics.gfx);
            return rebuilt.scene->GetBlockCount() > 0;
        });
}
BENCHMARK(BM_GrassUpdateWalkingBesideRebuildingAll)->Unit(benchmark::kMillisecond);

void BM_GrassDrawRecordingBesideOneCall(benchmark::State& state) {
    fixtures::NullGraphics graphics(512ull << 20);
    GrassBenchField field(graphics.gfx);
    if (!field.scene) return state.SkipWithError("the scene was not made");
    field.scene->SetCamera(GrassBenchCamera(0.0f));
    field.scene->Update(graphics.gfx);
    CDX11GraphicsDevice* gfx = graphics.gfx;
    gfx->m_kickCountdown = 0x7FFFFFFF;
    // The byte count is formed in 64 bits, so a large field cannot wrap it.
    CDX11VertexStream* all = gfx->CreateVertexStream(nullptr, std::uint64_t{field.Blades()} * kGrassBladeBytes, 0);
    if (!all) return state.SkipWithError("the peer's buffer was not made");
    std::uint32_t draws = 0;
    benchside::RunPair(
        state, "one_call", 1.0,
        [&] {
            draws = DrawSceneBlocks(gfx, *field.scene);
            gfx->SubmitFrame(nullptr);
            return draws == 256;
        },
        [&] {
            gfx->SetVertexDeclaration(field.scene->GetVertexDeclaration());
            gfx->SetVertexStream(0, all, kGrassVertexBytes, 0);
            gfx->SetIndexStream(field.scene->GetIndexBuffer());
            std::uint32_t* p = gfx->Reserve(3);
            if (!p) return false;
            // The command is three words: the header with that length, the first index 0, and the
            // index count for all blades together. Commit receives the pointer just past the last
            // word written.
            p[0] = GfxWord(kGfxDrawIndexed, 3);
            p[1] = 0;
            p[2] = field.Blades() * kGrassIndicesPerBlade;
            gfx->Commit(p + 3);
            gfx->EndCommand();
            gfx->SubmitFrame(nullptr);
            return true;
        });
    state.counters["draws"] = draws;
    ReleaseRefLocked(all);
}
BENCHMARK(BM_GrassDrawRecordingBesideOneCall);

} // namespace
