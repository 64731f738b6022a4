// The 10,000-particle effect frame on two threads, pipelined as the game runs it: one
// effect of the generator's fading atlas sprite holding 10,000 live sprites, its update
// side (step, cull and register into the display list, end of frame with the vertices
// recorded) on one thread and its draw side (the display list drawn through the default
// effect shader into command words, null backend) on the other, the update of frame
// n + 1 running while frame n is drawn. Beside it, in the same run, the natural peer: a
// plain loop writing the same 40,000 vertices straight into a vertex stream and
// recording them as one draw. Run it on two cores (taskset -c 2,3).
//
// Each frame ends on the drawing thread with the device's submit (the dispatcher's
// replay of the words), inside the wall time and outside the draw side's. Reported per
// frame: each side's own time (the update side also by part), the wall time of a frame
// (waits and submits included), the peer's time, the ratio (peer / wall), the cores and
// the load. Goals: update side at most 1.5 ms, draw side at most 0.5 ms, a frame's wall
// time at most 2 ms.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/VertexStream.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kSprites = 10000;
constexpr std::uint32_t kVertices = 4 * kSprites;
// One step of the benchmark is a second of play.
constexpr std::uint32_t kFramesPerStep = 60;
constexpr float kDt = 1.0f / 60.0f;

// The generator's sprite with 10,000 pool slots, living through the run, shown one
// atlas frame at a time without frame blending (one quad a sprite), fed once by an
// emitter filling a 10 m ball.
fixtures::Bytes TenThousandSpriteEffect() {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    auto& items = desc.containers[0].children[0].block.items;
    fixtures::ParticleElementDesc sprite = fixtures::MakeFadingSpriteDesc(kSprites);
    sprite.material[2] = 0;
    sprite.colour = {110, 190, 255, 255};
    items[kElementTable].push_back(fixtures::MakeParticleElement(sprite));
    fixtures::ParticleEmitterDesc emitter;
    for (int axis = 0; axis < 3; ++axis) emitter.shape.matrix[5 * axis] = 0.1f;
    emitter.rate = 1.1f * static_cast<float>(kSprites) / kDt; // more than the pool takes in one step
    fixtures::EmissionSourceDesc source;
    source.rate = fixtures::ScalarConstantCode(1.0f);
    source.param4 = fixtures::ScalarConstantCode(1.0e6f);
    emitter.sources.push_back(source);
    items[kEmitterTable].push_back(fixtures::MakeParticleEmitter(emitter));
    return fixtures::WriteEffectData(desc);
}

// 30 m in front of the ball, which fills the middle of a 16:9 view.
S_CAMERA FrameView() {
    CCamera c;
    c.Set(Vector4{0, 0, 30, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.8f, 1.0f, 100.0f, 16.0f / 9.0f, 0);
    c.Update(true, true);
    return c;
}

struct SPeerSprite {
    float x, y, z, halfWidth, halfHeight;
    std::uint32_t colour;
    float u0, v0, u1, v1;
};

struct STwoThreadFrame {
    STwoThreadFrame() : memory(96u << 20) { failure = SetUp(); }
    // Null once the effect is made, full and drawn, and the peer writes its corners.
    const char* SetUp() {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        InstallParticleElementFamily();
        InstallParticleEmitterFamilies();
        const S_EFFECT_SYSTEM_SETTINGS settings{};
        system = CEffectSystem::Create(rig.gfx, &settings, &heap);
        if (system == nullptr) return "no effect system";
        const fixtures::Bytes bytes = TenThousandSpriteEffect();
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        data = CEffectData::CreateEffectData(&stream, &heap);
        object = data != nullptr ? system->CreateEffectObject(data, nullptr, &heap) : nullptr;
        if (object == nullptr) return "the effect did not load";
        list = system->CreateDisplayList(256, kSprites, 3, &heap, 0, nullptr);
        if (list == nullptr) return "no display list";
        InitEffectPrimitiveRecorder(&recorder);
        // Played, filled in one step, then its emitter quiet: the same 10,000 live.
        object->SetPlayState(true);
        object->SetElementsActive(true);
        object->StartEmitters();
        object->Advance(kDt);
        std::uint8_t* block = static_cast<CParticleEffect*>(object->Container(0).GetChild(0))->m_block;
        SetEmitterEnabled(BlockItem(block, kEmitterTable, 0), false);
        if (object->GetLiveParticleCount() != kSprites) return "the pool did not fill";
        peerStream = rig.gfx->CreateVertexStream(nullptr, std::uint64_t{kVertices} * sizeof(S_EFFECT_VERTEX), 1);
        if (peerStream == nullptr) return "no peer stream";
        if (!Update()) return "the first frame was not recorded whole";
        TakePeerSprites();
        if (!Draw()) return "the first frame was not drawn whole";
        EndFrame();
        if (!DrawPeer()) return "the peer did not draw";
        EndFrame();
        if (!PeerWritesOurCorners()) return "the peer's corners are not ours";
        return nullptr;
    }
    ~STwoThreadFrame() {
        if (peerStream) ReleaseRefLocked(peerStream);
        if (list) ReleaseRefLocked(list);
        if (object) ReleaseEffectRef(object);
        if (data) data->Destroy();
        if (system) ReleaseRefLocked(system);
    }

    // The update side of one frame: every particle stepped, culled and registered,
    // the frame ended with its vertices recorded.
    // Its three parts' times are added to `phases` (step, cull and register, end).
    bool Update(double phases[3] = nullptr) {
        const auto t0 = benchside::Clock::now();
        object->Advance(kDt);
        const auto t1 = benchside::Clock::now();
        if (system->BeginDisplayListFrame(1, list, &view, nullptr, nullptr) == nullptr) return false;
        list->RegisterEffectObject(object);
        const std::uint32_t registered = list->m_usedEntries;
        const auto t2 = benchside::Clock::now();
        list->EndFrame(&recorder);
        if (phases != nullptr) {
            phases[0] += benchside::Seconds(t0, t1);
            phases[1] += benchside::Seconds(t1, t2);
            phases[2] += benchside::Seconds(t2, benchside::Clock::now());
        }
        const S_EFFECT_DRAW_LIST& out = list->CurrentFrame().list;
        return registered == kSprites && out.verticesUsed == kVertices && out.verticesRefused == 0 &&
               out.entriesRefused == 0 && out.frontCount + out.backCount == kSprites;
    }
    // The draw side: the newest recorded frame into command words, a draw for each
    // entry (counted in the first frame; later ones record at least their three words
    // each, the states bound around them as the caches find them).
    bool Draw() {
        const std::uint64_t before = list->m_drawnEntries.load(std::memory_order_relaxed);
        const std::uint32_t* from = rig.gfx->m_write;
        if (!system->DrawDisplayList(list, nullptr, nullptr, nullptr, nullptr)) return false;
        const std::uint32_t* to = rig.gfx->m_write;
        if (!counted) {
            std::uint32_t draws = 0;
            for (const std::uint32_t* at = from; at < to;) {
                const std::uint32_t length = GfxCommandLength(at, static_cast<std::uint64_t>(to - at));
                if (length == 0) return false;
                draws += GfxOpOf(*at) == kGfxDraw ? 1u : 0u;
                at += length;
            }
            counted = draws == kSprites;
        }
        return counted && list->m_drawnEntries.load(std::memory_order_relaxed) - before == kSprites &&
               to - from >= 3 * static_cast<std::ptrdiff_t>(kSprites);
    }
    // The frame's end on the drawing thread: its words replayed and submitted.
    void EndFrame() { rig.gfx->SubmitFrame(nullptr); }

    // The records the last frame registered, far to near as the recorder took them.
    void TakePeerSprites() {
        S_EFFECT_NODE* node = nullptr;
        for (std::uint32_t b = list->m_maxBucket + 1; b-- > 0 && node == nullptr;) node = list->m_buckets[b];
        for (; node != nullptr; node = node->next) {
            const std::uint8_t* r = node->item;
            peer.push_back({EffectF32(r + primrec::kPosition), EffectF32(r + primrec::kPosition + 4),
                            EffectF32(r + primrec::kPosition + 8), EffectF32(r + primrec::kSize) * 0.5f,
                            EffectF32(r + primrec::kSecondSize) * 0.5f, EffectU32(r + primrec::kColour),
                            EffectF32(r + 32), EffectF32(r + 36), EffectF32(r + 40), EffectF32(r + 44)});
        }
        const Matrix44& camera = list->CurrentFrame().list.view.cameraWorld;
        for (int i = 0; i < 3; ++i) right[i] = camera.m[0][i], up[i] = camera.m[1][i];
        topology = list->CurrentFrame().list.entries[0].word & 7u;
    }
    // The peer's plain loop: each billboard's corners from the camera's axes.
    S_EFFECT_VERTEX* WritePeerVertices(S_EFFECT_VERTEX* v) const {
        for (const SPeerSprite& s : peer) {
            const float rx = right[0] * s.halfWidth, ry = right[1] * s.halfWidth, rz = right[2] * s.halfWidth;
            const float ux = up[0] * s.halfHeight, uy = up[1] * s.halfHeight, uz = up[2] * s.halfHeight;
            v[0] = {s.x - rx + ux, s.y - ry + uy, s.z - rz + uz, 1.0f, s.colour, 0, s.u0, s.v0};
            v[1] = {s.x - rx - ux, s.y - ry - uy, s.z - rz - uz, 1.0f, s.colour, 0, s.u0, s.v1};
            v[2] = {s.x + rx + ux, s.y + ry + uy, s.z + rz + uz, 1.0f, s.colour, 0, s.u1, s.v0};
            v[3] = {s.x + rx - ux, s.y + ry - uy, s.z + rz - uz, 1.0f, s.colour, 0, s.u1, s.v1};
            v += 4;
        }
        return v;
    }
    // The peer: the vertices straight into the stream, recorded as one draw.
    bool DrawPeer() {
        void* into = nullptr;
        peerStream->LockAll(&into, 3);
        if (into == nullptr) return false;
        auto* first = static_cast<S_EFFECT_VERTEX*>(into);
        const S_EFFECT_VERTEX* end = WritePeerVertices(first);
        peerStream->Unlock();
        CDX11GraphicsDevice* gfx = rig.gfx;
        gfx->SetVertexStream(0, peerStream, sizeof(S_EFFECT_VERTEX), 0);
        std::uint32_t* p = gfx->Reserve(3);
        if (p == nullptr) return false;
        p[0] = GfxWord(kGfxDraw, topology);
        p[1] = 0;
        p[2] = kVertices;
        gfx->Commit(p + 3);
        gfx->EndCommand();
        gfx->SetVertexStream(0, nullptr, 0, 0);
        return end - first == static_cast<std::ptrdiff_t>(kVertices);
    }
    // The peer's corners and texture coordinates against the vertices our recorder
    // wrote for the same frame.
    bool PeerWritesOurCorners() const {
        if (peer.size() != kSprites) return false;
        std::vector<S_EFFECT_VERTEX> theirs(kVertices);
        WritePeerVertices(theirs.data());
        const S_EFFECT_VERTEX* ours = list->CurrentFrame().list.vertices;
        for (std::uint32_t i = 0; i < kVertices; ++i) {
            const S_EFFECT_VERTEX& a = ours[i];
            const S_EFFECT_VERTEX& b = theirs[i];
            if (std::fabs(a.x - b.x) > 1e-4f || std::fabs(a.y - b.y) > 1e-4f || std::fabs(a.z - b.z) > 1e-4f ||
                a.packed != b.packed || a.packed2 != b.packed2)
                return false;
        }
        return true;
    }

    fixtures::NullGraphics rig{64ull << 20};
    std::vector<std::uint8_t> memory;
    CSafeMemoryAllocator heap;
    CEffectSystem* system = nullptr;
    CEffectData* data = nullptr;
    CEffectObject* object = nullptr;
    CDX11EffectDisplayList* list = nullptr;
    EffectPrimitiveRecorder recorder;
    S_CAMERA view = FrameView();
    CDX11VertexStream* peerStream = nullptr;
    std::vector<SPeerSprite> peer;
    float right[3] = {}, up[3] = {};
    std::uint32_t topology = 0;
    bool counted = false;
    const char* failure = nullptr;
};

// The step thread: a batch of frames at each go, each begun only once the draw has
// taken the frame before (the display list draws its newest frame).
class CUpdateThread {
public:
    explicit CUpdateThread(STwoThreadFrame& frame) : m_frame(frame), m_thread([this] { Run(); }) {}
    ~CUpdateThread() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_quit = true;
        }
        m_stop.store(true, std::memory_order_release);
        m_wake.notify_one();
        m_thread.join();
    }
    void Start() {
        recorded.store(0, std::memory_order_relaxed);
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            ++m_batches;
        }
        m_wake.notify_one();
    }

    std::atomic<std::uint32_t> recorded{0}; // frames of the batch recorded; ~0u: one failed
    double phases[3] = {};                   // the update side's own time, all batches, by part

private:
    void Run() {
        std::uint64_t done = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_wake.wait(hold, [&] { return m_quit || m_batches != done; });
                if (m_quit) return;
            }
            ++done;
            std::uint32_t drawnRecord = ~0u;
            for (std::uint32_t f = 0; f < kFramesPerStep; ++f) {
                CDX11EffectDisplayList* list = m_frame.list;
                if (drawnRecord != ~0u)
                    while (list->Frame(drawnRecord).state.load(std::memory_order_acquire) == kEffectFrameRegistered) {
                        if (m_stop.load(std::memory_order_acquire)) return;
                        std::this_thread::yield();
                    }
                const bool whole = m_frame.Update(phases);
                if (!whole) {
                    recorded.store(~0u, std::memory_order_release);
                    break;
                }
                drawnRecord = list->m_currentFrame.load(std::memory_order_relaxed);
                recorded.store(f + 1, std::memory_order_release);
            }
        }
    }

    STwoThreadFrame& m_frame;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::uint64_t m_batches = 0;
    bool m_quit = false;
    std::atomic<bool> m_stop{false}; // the drawing side gave up: no claim is coming
    std::thread m_thread;
};

void BM_TenThousandParticleFrameOnTwoThreads(benchmark::State& state) {
    STwoThreadFrame frame;
    if (frame.failure != nullptr) {
        state.SkipWithError(frame.failure);
        return;
    }
    CUpdateThread update(frame);
    double drawSeconds = 0.0, wallSeconds = 0.0, peerSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = benchside::Clock::now();
        update.Start();
        bool ok = true;
        for (std::uint32_t f = 0; f < kFramesPerStep && ok; ++f) {
            std::uint32_t seen = 0;
            while ((seen = update.recorded.load(std::memory_order_acquire)) <= f) std::this_thread::yield();
            if (seen == ~0u) {
                state.SkipWithError("a frame was not recorded whole");
                ok = false;
                break;
            }
            const auto d0 = benchside::Clock::now();
            ok = frame.Draw();
            drawSeconds += benchside::Seconds(d0, benchside::Clock::now());
            frame.EndFrame();
            if (!ok) state.SkipWithError("a frame was not drawn whole");
        }
        const auto t1 = benchside::Clock::now();
        if (!ok) break;
        for (std::uint32_t f = 0; f < kFramesPerStep && ok; ++f) {
            const auto p0 = benchside::Clock::now();
            ok = frame.DrawPeer();
            peerSeconds += benchside::Seconds(p0, benchside::Clock::now());
            frame.EndFrame();
        }
        if (!ok) {
            state.SkipWithError("the peer failed");
            break;
        }
        wallSeconds += benchside::Seconds(t0, t1);
    }
    // The update thread has ended its last batch once the draw saw its last frame.
    if (state.error_occurred() || state.iterations() == 0) return;
    const double frames = static_cast<double>(state.iterations()) * kFramesPerStep;
    const double wallMs = wallSeconds / frames * 1e3, peerMs = peerSeconds / frames * 1e3;
    const double* phases = update.phases;
    state.counters["update_ms"] = (phases[0] + phases[1] + phases[2]) / frames * 1e3;
    state.counters["step_ms"] = phases[0] / frames * 1e3;
    state.counters["register_ms"] = phases[1] / frames * 1e3;
    state.counters["end_ms"] = phases[2] / frames * 1e3;
    state.counters["draw_ms"] = drawSeconds / frames * 1e3;
    state.counters["wall_ms"] = wallMs;
    state.counters["peer_ms"] = peerMs;
    state.counters["ratio"] = peerMs / wallMs;
    state.counters["sprites"] = kSprites;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_TenThousandParticleFrameOnTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
