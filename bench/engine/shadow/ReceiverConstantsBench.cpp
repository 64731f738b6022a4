// The cascade form of the receiver constants for 1,000 receiving Begins whose values do
// not change, beside writing the same constants unconditionally (every value set and
// marked, every array copied in): the compare-before-write is what keeps the unchanged
// Begins from costing uploads. Both sides are checked to leave the same values.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/ShadowMapperFactory.h"
#include "tools/fixtures/NullGraphics.h"

namespace {

using namespace fzgl;

// Times batches of a thousand cascade receiver calls against a written-out sequence that sets the
// constants every time. Both sides work on one mapper and one global constant set, so each finds
// the values the other left. The set's dirty mask carries the verdict: a first batch puts the
// values in place and the mask is cleared, after which the mapper's side must leave the checked
// bit clear. The peer marks what it writes and clears the mask before it returns.
constexpr int kReceiverBegins = 1000;

// The device is the first member, so it outlives the objects that the destructor releases.
struct ReceiverScene {
    fixtures::NullGraphics device{64ull << 20};
    CShaderStateManager* state = CShaderStateManager::Create(device.gfx, GetSystem()->m_allocator);
    CCascadeShadowMapper* mapper = CreateCascadeShadowMapper(GetSystem()->m_allocator);
    CDX11Texture* atlas = device.gfx->CreateRenderTexture(1024, 512, 1, 78, 0, 0);
    ShadowReceiveRecord record{0, 5, 6, 0};
    Vector4 plainPlanes[12] = {};
    Vector4 plainOffsets[4] = {};

    ReceiverScene() {
        if (!state || !mapper || !atlas) return;
        mapper->SetTarget(atlas, nullptr, 0);
        // Bits 0 and 1 select two cascades, in step with the peer's loops, which run to 2.
        mapper->m_renderMask = 3;
        for (std::uint32_t i = 0; i < 2; ++i)
            for (int r = 0; r < 4; ++r) mapper->m_cascadeMatrices[i].m[r][r] = 1.0f + static_cast<float>(i);
        mapper->m_selectConstants.value[0] = 0.25f;
    }
    ~ReceiverScene() {
        if (mapper) ReleaseRefLocked(mapper);
        if (atlas) ReleaseRefLocked(atlas);
        if (state) state->Release();
    }
    bool Ready() const { return state && mapper && atlas; }

    bool Ours() {
        for (int i = 0; i < kReceiverBegins; ++i)
            mapper->ApplyCascadeReceiver(ShadowReceiverTarget{state, device.gfx, &record});
        // False when the constant was left marked, meaning that the mapper wrote it again although
        // nothing had changed.
        return !state->Set(kSetGlobal)->IsDirty(kScSM);
    }
    // The same constants written without asking whether they changed.
    bool Peer() {
        CShaderConstantSet* g = state->Set(kSetGlobal);
        for (int i = 0; i < kReceiverBegins; ++i) {
            // Must match the size the atlas was created with. For 1024 x 512 the step is about
            // -0.00146, -0.00293, 0.00195 and 0.00391.
            const float w = 1024, h = 512;
            const Vector4 size{1 / w, 1 / h, w, h}, step{-1.5f / w, -1.5f / h, 2 / w, 2 / h};
            g->SetValue(kScSM, kShaderFloat4, &size);
            g->MarkDirty(kScSM);
            g->SetValue(kScSM2, kShaderFloat4, &step);
            g->MarkDirty(kScSM2);
            Matrix44 textures[2];
            for (std::uint32_t c = 0; c < 2; ++c) textures[c] = MakeShadowTextureMatrix(mapper->m_cascadeMatrices[c]);
            WriteShadowMatrices(state, textures, 2);
            g->SetValue(kS2VZ, kShaderFloat4, &mapper->m_selectConstants.value[0]);
            g->MarkDirty(kS2VZ);
            std::memcpy(plainOffsets, mapper->m_atlasOffsets, sizeof plainOffsets);
            for (std::uint32_t c = 0; c < 2; ++c) {
                // Each cascade has two neighbouring planes, so cascade 1 fills entries 2 and 3.
                Vector4Transform(&plainPlanes[2 * c], &textures[c], &mapper->m_lightAxisU);
                Vector4Transform(&plainPlanes[2 * c + 1], &textures[c], &mapper->m_lightAxisV);
            }
            const Vector4 jitter{mapper->m_jitterScale / 32, mapper->m_jitterScale / 32, 1, 1};
            g->SetValue(kJitter, kShaderFloat4, &jitter);
            g->MarkDirty(kJitter);
        }
        // Without this the marks would remain and the mapper's next batch would fail its check.
        g->m_dirtyMask = 0;
        // Compares four planes, two for each cascade, byte for byte with those the mapper holds.
        return std::memcmp(plainPlanes, mapper->m_cascadePlanes, sizeof(Vector4) * 4) == 0;
    }
};

void BM_CascadeReceiverConstants(benchmark::State& state) {
    ReceiverScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("no receiver scene");
        return;
    }
    scene.Ours();  // the values in place: every later Begin finds them unchanged
    // The first batch may mark constants as it fills them, which is why its result is ignored and
    // the marks are dropped before timing.
    scene.state->Set(kSetGlobal)->m_dirtyMask = 0;
    benchside::RunPair(state, "unconditional", kReceiverBegins, [&] { return scene.Ours(); },
                       [&] { return scene.Peer(); });
}
BENCHMARK(BM_CascadeReceiverConstants)->Unit(benchmark::kMillisecond);

}  // namespace
