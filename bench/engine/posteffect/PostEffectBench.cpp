// Setting a frame's parameters on a container by name, beside storing the same values
// into a plain array; building a large post effect on the null backend, beside only
// reading its bytes from the stream; and recording a technique of default passes,
// beside a hand-written list of the same targets, states, constants, textures and
// draws. Both sides are checked to have done the work.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectPrograms.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectVertexShader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace fzgl;

// Builds post-effect packages in memory, loads them through a rig on the null graphics backend and
// times three jobs against a plain counterpart: setting parameters, creating an effect and
// recording a technique. Package bytes go through a stream into the rig's effect system, and the
// resulting effect supplies the parameter container and the passes. Results are checked by reading
// values back, counting techniques or counting recorded draws, so skipped work ends in an error.
// Containers are dropped before their effect, and effects before the rig goes out of scope. An
// unknown program name yields empty bytes here.
fixtures::Bytes PostEffectBenchProgram(const char* name) {
    const S_EMBEDDED_FILE* f = FindPostEffectProgram(name);
    return f ? fixtures::Bytes(f->bytes, f->bytes + f->size) : fixtures::Bytes{};
}

// 40 float4 parameters, `techniques` techniques of 12 passes each using all of them,
// pooled, private and caller textures.
fixtures::Bytes PostEffectBenchPackage(int techniques, const char* functor = "") {
    fixtures::PostEffectPackage p;
    for (int i = 0; i < 40; ++i) {
        fixtures::PostEffectConstant c;
        // BM_SetFrameParameters builds the same names, vParam0 to vParam39, so the two must change
        // together.
        c.name = "vParam" + std::to_string(i);
        c.type = 25;
        c.size = 16;
        // Parameters start as zeros, so a nonzero value read back later must have come from a
        // SetValue call.
        c.value = fixtures::Bytes(16, 0);
        p.constants.push_back(c);
    }
    p.textureSizes = {{1}, {1, 0, 0, 0.5f, 0.5f}, {1, 0, 0, 0.25f, 0.25f}};
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0}, {"texHalf", "", 3, 1}, {"texQuarter", "", 3, 2},
                  {"texPrivate", "", 4, 1}, {"texUser", "", 5, 0xFFFF}};
    p.samplers = {{"smpInput", "", 0, {1, 1, 1, 1}}};
    for (int t = 0; t < techniques; ++t) {
        fixtures::PostEffectTechnique technique{"T" + std::to_string(t), {}};
        for (int k = 0; k < 12; ++k) {
            fixtures::PostEffectPass pass;
            pass.functor = functor;
            // With a functor named, the passes draw into texture 1, texHalf, the same one
            // BM_RecordDefaultTechnique looks up for its hand-written side.
            pass.targetId = *functor ? 1 : 0xFFFF;
            // Even passes use the first vertex program and odd ones the second, so neighbouring
            // passes always differ in their vertex program.
            pass.vertexShader = static_cast<std::uint32_t>(k % 2);
            // Lists all 40 constants again for each pass: 12 * 40 = 480 references a technique,
            // and 3840 in the package of eight.
            for (std::uint32_t c = 0; c < 40; ++c) pass.constants.push_back(c);
            pass.samplers = {0};
            technique.passes.push_back(pass);
        }
        p.techniques.push_back(technique);
    }
    p.pixelPrograms = {PostEffectBenchProgram("PostEffectCopy.ps.cso")};
    p.vertexPrograms = {{4, 0, PostEffectBenchProgram("PostEffectSampling1.vs.cso")},
                        {4, 3, PostEffectBenchProgram("PostEffectSampling16.vs.cso")}};
    return fixtures::WritePostEffectPackage(p);
}

// Members are initialised in the order written, so rig must stay first: the system, the creator
// and the scene are all made from its device. It is also destroyed last, after the destructor body
// has dropped those three.
struct PostEffectBenchRig {
    fixtures::NullGraphics rig{256ull << 20};
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    CPostEffectSystem* system = CPostEffectSystem::Create(heap, rig.gfx);
    CPostEffectTextureCreator* creator = CPostEffectTextureCreator::Create(heap, rig.gfx, 32);
    CDX11Texture* scene = rig.gfx->CreateRenderTexture(64, 32, 1, 1, 0, 0);

    PostEffectBenchRig() {
        system->SetTextureCreator(creator);
        creator->SetTexture(scene, 0);
    }
    ~PostEffectBenchRig() {
        PostEffectDropShared(scene);
        PostEffectDrop(creator);
        PostEffectDrop(system);
    }
    // The stream lives only for this call and reads the caller's bytes. The caller owns the
    // effect, has to test it for null, and must drop it while the rig still exists.
    CPostEffect* Make(const fixtures::Bytes& bytes) {
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return system->CreatePostEffect(&stream, nullptr);
    }
};

void BM_SetFrameParameters(benchmark::State& state) {
    PostEffectBenchRig bench;
    CPostEffect* effect = bench.Make(PostEffectBenchPackage(1));
    CPostEffectParamContainer* container = effect ? effect->CreateParamContainer(0) : nullptr;
    if (!container) {
        state.SkipWithError("no post effect");
        // The container may be missing although the effect was made, so the effect still has to be
        // dropped on this path.
        if (effect) PostEffectDrop(effect);
        return;
    }
    // Built ahead of the timing, so that composing strings is not charged to the container.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("vParam" + std::to_string(i));
    // Holds i * 4 + k, so the 160 numbers are all different and the last one is 39 * 4 + 3 = 159.
    // Finding 159 at the end cannot be confused with the zeroed start or with another parameter.
    float values[40][4];
    for (int i = 0; i < 40; ++i)
        for (int k = 0; k < 4; ++k) values[i][k] = static_cast<float>(i * 4 + k);
    alignas(16) float plain[40][4] = {};
    auto ours = [&] {
        bool ok = true;
        // The &= form does not short-circuit: all 40 calls are made even after one fails, and a
        // single failure still makes the step false.
        for (int i = 0; i < 40; ++i) ok &= container->SetValue(names[i].c_str(), values[i], 16);
        // Makes the compiler treat memory as read at this point, so writes are not held back
        // beyond the timed step.
        benchmark::ClobberMemory();
        return ok;
    };
    auto peer = [&] {
        for (int i = 0; i < 40; ++i)
            for (int k = 0; k < 4; ++k) plain[i][k] = values[i][k];
        benchmark::ClobberMemory();
        return plain[39][3] == values[39][3];
    };
    benchside::RunPair(state, "array", 40, ours, peer);
    // Read back by name once the timing is over, which shows that the value reached the container
    // and not merely that SetValue reported success.
    const float* last = static_cast<const float*>(container->GetValueByName("vParam39", nullptr, nullptr, nullptr));
    if (!last || last[3] != values[39][3]) state.SkipWithError("the container did not keep the values");
    PostEffectDrop(container);
    PostEffectDrop(effect);
}
BENCHMARK(BM_SetFrameParameters);

void BM_CreateLargePackage(benchmark::State& state) {
    PostEffectBenchRig bench;
    // Written once outside the loop, so the time covers loading the package and not composing it.
    const fixtures::Bytes bytes = PostEffectBenchPackage(8);
    // Allocated up front, so the peer is timed for the copy alone.
    std::vector<std::uint8_t> read(bytes.size());
    auto ours = [&] {
        CPostEffect* effect = bench.Make(bytes);
        const bool made = effect && effect->TechniqueCount() == 8;
        // Dropping the effect belongs to the measured step, so the time covers creation and
        // release together.
        if (effect) PostEffectDrop(effect);
        return made;
    };
    auto peer = [&] {
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        const bool whole = stream.Read(read.data(), 0, read.size()) == read.size();
        benchmark::ClobberMemory();
        // The last byte is compared as well, since it matches only if the copy ran to the end or
        // the buffer already held it from an earlier step.
        return whole && read.back() == bytes.back();
    };
    // Timed step by step instead of through RunPair because the summed times are needed again for
    // ours_ms.
    benchside::PairTimes times;
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    benchside::ReportPair(state, times, "read", 1);
    // Seconds summed over the run become milliseconds per iteration: 0.5 s over 100 iterations
    // gives 5. The test avoids dividing by zero when nothing ran.
    if (state.iterations() > 0) state.counters["ours_ms"] = times.ours * 1e3 / static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_CreateLargePackage);

// The words one pass of the default functor records, written out by hand: its target,
// the record's states, the programs, the vertex program's constants, the package's
// constants, the sampled texture, the strip, and the ends.
void PostEffectBenchHandPass(CDX11GraphicsDevice* gfx, CPostEffectShader* shader, std::uint32_t pass,
                             CDX11Texture* output, CDX11Texture* input) {
    S_POSTEFFECT_RUNTIME_PASS* runtime = shader->RuntimePass(pass);
    const S_POSTEFFECT_RENDER_STATE* state = shader->RenderState(pass);
    // Paired with PopRenderTargets near the end; leaving either out would unbalance the target
    // stack from pass to pass.
    gfx->PushRenderTargets(&output->m_surfaces, 1, 1, 0, 0);
    for (std::uint32_t t = 0; t < 8; ++t) RecordBlendEnable(gfx, t, state->blendEnable != 0);
    SetBlendStateAllTargetsCached(gfx, state->blendWord);
    RecordAlphaTest(gfx, state->alphaTest != 0);
    RecordAlphaFunc(gfx, state->alphaFunction, state->alphaReference);
    // The program is recorded only when it differs from the device's current one. The command and
    // m_pixelShader have to change together, or a later pass would skip a program it needs.
    if (gfx->m_pixelShader != runtime->pixelShader) {
        // One word for the command and two for the 64-bit pointer; Commit takes the address just
        // past the last word written.
        std::uint32_t* p = gfx->Reserve(3);
        p[0] = kGfxSetPixelShader;
        GfxPutPointer(p + 1, runtime->pixelShader);
        gfx->Commit(p + 3);
        gfx->m_pixelShader = runtime->pixelShader;
    }
    runtime->vertexShader->Bind(gfx);
    runtime->vertexShader->UploadConstants(gfx);
    for (std::uint32_t j = 0; j < runtime->constantBindingCount; ++j) {
        const S_POSTEFFECT_CONSTANT_BINDING& b = runtime->constantBindings[j];
        const std::uint8_t* data = shader->GetConstantData(b.constantIndex, nullptr);
        // A location of zero means that stage gets nothing. The two tests are independent, so one
        // constant can go to both stages, to one or to neither.
        if (b.pixelLocation) WritePixelConstants(gfx, b.pixelLocation, data, b.type, b.elementCount);
        if (b.vertexLocation) WriteVertexConstants(gfx, b.vertexLocation, data, b.type, b.elementCount);
    }
    // All samplers that were found read the same input texture, each through its own slot.
    for (std::uint32_t j = 0; j < runtime->samplerBindingCount; ++j)
        if (runtime->samplerBindings[j].found)
            gfx->BindTextureCached(kGfxPixelStage, runtime->samplerBindings[j].slot, &input->m_binding);
    // The strip takes its vertex count from the pass's vertex program, so the bound program and
    // this count must come from the same runtime pass.
    std::uint32_t* p = gfx->Reserve(3);
    p[0] = 0x0004002Du;
    p[1] = 0;
    p[2] = runtime->vertexShader->m_vertexCount;
    gfx->Commit(p + 3);
    gfx->EndCommand();
    gfx->PopRenderTargets(1);
    // Repeats the bind loop with null, so the slots used by this pass are empty when the next one
    // begins.
    for (std::uint32_t j = 0; j < runtime->samplerBindingCount; ++j)
        if (runtime->samplerBindings[j].found)
            gfx->BindTextureCached(kGfxPixelStage, runtime->samplerBindings[j].slot, nullptr);
}

void BM_RecordDefaultTechnique(benchmark::State& state) {
    PostEffectBenchRig bench;
    CPostEffect* effect = bench.Make(PostEffectBenchPackage(1, "PostEffectFunctorDefault"));
    CPostEffectParamContainer* container = effect ? effect->CreateParamContainer(0) : nullptr;
    if (!container) {
        state.SkipWithError("no post effect");
        if (effect) PostEffectDrop(effect);
        return;
    }
    CDX11GraphicsDevice* gfx = bench.rig.gfx;
    CPostEffectShader* shader = effect->Shader();
    CDX11Texture* output = effect->TextureList()->Find(1);
    std::uint64_t oursWords = 0, peerWords = 0;
    std::uint32_t oursDraws = 0, peerDraws = 0;
    // Steps through recorded words one command at a time: commands of 3, 5 and 3 words are visited
    // at offsets 0, 3 and 8. A length of zero ends the walk, which would otherwise never advance.
    const auto draws = [](const std::uint32_t* from, const std::uint32_t* to) {
        std::uint32_t n = 0;
        while (from < to) {
            const std::uint32_t length = GfxCommandLength(from, static_cast<std::uint64_t>(to - from));
            if (length == 0) break;
            n += GfxOpOf(*from) == kGfxDraw ? 1u : 0u;
            from += length;
        }
        return n;
    };
    benchside::PairTimes times;
    // Timed by hand because counting words and submitting must stay outside both measured spans.
    for (auto _ : state) {
        const std::uint32_t* from = gfx->m_write;
        const auto t0 = benchside::Clock::now();
        effect->Render(nullptr, 0, container);
        const auto t1 = benchside::Clock::now();
        oursWords += static_cast<std::uint64_t>(gfx->m_write - from);
        oursDraws += draws(from, gfx->m_write);
        // Submitting here separates the two recordings. The start pointer is read again
        // afterwards, since the old one belongs to the frame just handed over.
        gfx->SubmitFrame(nullptr);
        from = gfx->m_write;
        const auto t2 = benchside::Clock::now();
        // The 12 must equal the passes per technique that PostEffectBenchPackage writes.
        for (std::uint32_t k = 0; k < 12; ++k) PostEffectBenchHandPass(gfx, shader, k, output, bench.scene);
        const auto t3 = benchside::Clock::now();
        peerWords += static_cast<std::uint64_t>(gfx->m_write - from);
        peerDraws += draws(from, gfx->m_write);
        gfx->SubmitFrame(nullptr);
        times.ours += benchside::Seconds(t0, t1);
        times.peer += benchside::Seconds(t2, t3);
    }
    // Equal totals are not enough, since both could be zero; 100 iterations must give exactly 1200
    // draws on both sides.
    if (oursDraws != peerDraws || oursDraws != 12 * state.iterations()) state.SkipWithError("the draws differ");
    benchside::ReportPair(state, times, "hand_list", 12);
    if (state.iterations() > 0) {
        state.counters["ours_ms"] = times.ours * 1e3 / static_cast<double>(state.iterations());
        // Above 1 means that the effect recorded more words than the hand-written list. A peer
        // total of zero is replaced by 1 to keep the division valid.
        state.counters["words_ratio"] = static_cast<double>(oursWords) / static_cast<double>(peerWords ? peerWords : 1);
    }
    PostEffectDrop(container);
    PostEffectDrop(effect);
}
BENCHMARK(BM_RecordDefaultTechnique);

} // namespace
