#pragma once
// Shadow-map channels: one worker thread per channel fits the shadow maps of one mapper
// while the recording thread goes on. Per frame the renderer binds a result (one per
// render buffer) to the channel, adds receiver and caster boxes, submits a request, and
// later waits for the result's done event and applies it to the mapper before drawing the
// listed casters. The result belongs to the worker from the submit until its event is
// set, and to the recording thread otherwise.
#include <atomic>
#include <cstdint>

#include "engine/core/Resource.h"
#include "engine/shadow/ShadowMapWorker.h"
#include "platform/Sync.h"

namespace fzgl {

class CDX11SimpleThread;
class CShadowMapper;
class IMemoryAllocator;

struct ShadowChannelConfig {
    std::uint32_t maxCasters;
    std::uint32_t queueCapacity;
    std::int32_t priorityIndex;
    std::uint32_t processorHint;
    std::uint64_t stackSize;  // 0: the smallest worker stack
};
// What the renderer makes its seven channels with, its caster room raised to what one of
// its requests sends.
inline constexpr ShadowChannelConfig kRendererShadowChannelConfig{256, 1, 3, 0, 0};
// A worker's stack is its whole reservation here, and the fits keep hexahedra and clip
// sets on it: never less than this.
inline constexpr std::uint64_t kShadowWorkerMinStack = 64 * 1024;

// The renderer makes the first three; the warped kinds serve a CLSPShadowMapper and a
// CCascadeLSPShadowMapper; the dual-paraboloid kind has no mapper of its own (its result
// holds both hemispheres, the first applied as the mapper's map).
enum class EShadowChannelKind : std::uint32_t { kUniform, kCascade, kCube, kLsp, kCascadeLsp, kDualParaboloid };

class CShadowMapChannelResult final : public CResource {
public:
    void Destroy() override;
    void AddRef() { ++m_refCount; }
    void Release();

    OrientedBox* Boxes() const { return m_boxes; }
    std::uint32_t SubMapCasterCount(std::uint32_t subMap) const {
        return subMap < m_subMapCount ? m_counts[subMap] : 0;
    }
    // The accepted casters' tags of one sub-map, in draw order.
    void* const* SubMapCasters(std::uint32_t subMap) const {
        return subMap < m_subMapCount ? m_lists + m_first[subMap] : nullptr;
    }
    void* KindRecord() const { return m_kindRecord; }
    plat::Event* DoneEvent() const { return m_doneEvent; }

    IMemoryAllocator* m_allocator = nullptr;
    OrientedBox* m_boxes = nullptr;
    std::uint32_t* m_counts = nullptr;
    std::uint32_t* m_first = nullptr;
    // One sub-map: the list array itself, compacted in place.
    void** m_tags = nullptr;
    void** m_lists = nullptr;
    void* m_kindRecord = nullptr;
    plat::Event* m_doneEvent = nullptr;
    std::uint32_t m_maxCasters = 0;
    std::uint32_t m_receiverCapacity = 0;
    std::uint32_t m_subMapCount = 0;
    std::uint32_t m_recordSize = 0;
    // The thread that processed the last request (the channel's worker).
    std::uint32_t m_processedBy = 0;
};

struct ShadowRequest {
    ShadowSetup setup;
    CShadowMapChannelResult* result;
};

class CShadowMapChannel : public CResource {
public:
    void Destroy() override;
    void AddRef() { ++m_refCount; }
    // The last release stops the worker (quit, wake, join) and frees the channel.
    void Release();

    // Stops the worker (quit, wake, join) ahead of the release, so its stack use can be
    // read and logged; a later submit is dropped. Release stops it when this was not called.
    void StopWorker();

    // Casters clamped to the channel's maximum; null on an allocation or event failure.
    CShadowMapChannelResult* CreateResult(std::uint32_t receivers, std::uint32_t casters);
    // Clears both counts, holds one reference on the result and writes the mapper's inputs
    // into its kind record. False for a null result, or one made for a kind with fewer
    // sub-maps or a smaller record.
    bool BindResult(CShadowMapper* mapper, CShadowMapChannelResult* result);
    // Copies the kind record into the mapper.
    virtual bool ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) = 0;
    // Waits without a time-out for the result's done event, then applies it.
    static bool WaitAndApply(CShadowMapChannel* channel, CShadowMapper* mapper, CShadowMapChannelResult* result);

    // Filling the bound result between BindResult and a submit: receivers first. False
    // (the box not taken, the refusal counted and the first of a frame logged) past the
    // result's capacity or with nothing bound.
    bool AddReceiver(const OrientedBox& box);
    bool AddCaster(const OrientedBox& box, void* tag);

    // The camera part of camera (w of its position and target set to 1), the light record
    // of light with the kind's w, the two counts and the bound result.
    static void SubmitDirectional(CShadowMapChannel* channel, const ShadowSetup& camera,
                                  const ShadowLightRecord& light, bool sort);
    static void SubmitPoint(CShadowMapChannel* channel, const ShadowSetup& camera, const ShadowLightRecord& light,
                            bool sort);
    static void SubmitSpot(CShadowMapChannel* channel, const ShadowSetup& camera, const ShadowLightRecord& light,
                           bool sort);

    std::uint32_t ReceiverCount() const { return m_receiverCount; }
    std::uint32_t CasterCount() const { return m_casterCount; }
    std::uint64_t RefusedBoxes() const { return m_refusedTotal; }
    std::uint64_t Processed() const { return m_processed.load(std::memory_order_acquire); }
    // Thread id of the worker and how deep its stack has been used (bytes; 0 until the
    // worker has ended, or where the platform cannot tell).
    std::uint32_t WorkerThreadId() const;
    std::uint64_t StackHighWater() const { return m_stackHighWater.load(std::memory_order_acquire); }
    std::uint64_t StackSize() const { return m_stackSize; }
    EShadowChannelKind Kind() const { return m_kind; }

    // The per-request steps, public so the synchronous peer of the benchmarks and the
    // tests run exactly what the worker runs.
    void ProcessRequest(const ShadowRequest& request);
    static std::uint32_t CullCasters(CShadowMapWorkerBase* worker, std::uint32_t lightKind, float* keys,
                                     void** list, const OrientedBox* casterBoxes, void* const* tags,
                                     std::uint32_t casterCount, std::uint32_t subMap);

protected:
    CShadowMapChannel(EShadowChannelKind kind, CShadowMapWorkerBase* worker, std::uint32_t recordSize);
    ~CShadowMapChannel() override;
    virtual void WriteInputs(CShadowMapper* mapper, void* kindRecord) = 0;

private:
    friend CShadowMapChannel* CreateShadowMapChannel(EShadowChannelKind, const ShadowChannelConfig&,
                                                     IMemoryAllocator*);
    static std::uint32_t WorkerMain(CDX11SimpleThread* thread, void* self);
    void Submit(std::uint32_t lightKind, const ShadowSetup& camera, const ShadowLightRecord& light, bool sort);
    bool Append(const ShadowRequest& request);
    bool TryRemove(ShadowRequest* out);
    void Refuse(const char* what);

    EShadowChannelKind m_kind;
    CShadowMapWorkerBase* m_worker;
    std::uint32_t m_recordSize;
    CDX11SimpleThread* m_thread = nullptr;
    CShadowMapChannelResult* m_boundResult = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    float* m_sortKeys = nullptr;
    std::uint32_t m_receiverCount = 0;
    std::uint32_t m_casterCount = 0;
    std::uint32_t m_maxCasters = 0;
    std::uint64_t m_stackSize = 0;
    // The request ring under its lock; a submit that finds it full sleeps on m_taken.
    plat::CriticalSection m_queueLock;
    ShadowRequest* m_requests = nullptr;
    std::uint32_t m_capacity = 0, m_head = 0, m_count = 0;
    std::atomic<std::uint32_t> m_taken{0};
    std::atomic<std::uint32_t> m_takenSleepers{0};
    std::atomic<std::uint32_t> m_quit{0};
    std::atomic<std::uint64_t> m_processed{0};
    std::atomic<std::uint64_t> m_stackHighWater{0};
    std::uint16_t m_started = 0;
    std::uint8_t m_refusedThisFrame = 0;
    std::uint64_t m_refusedTotal = 0;
};

class CUniformShadowMapChannel final : public CShadowMapChannel {
public:
    CUniformShadowMapChannel() : CShadowMapChannel(EShadowChannelKind::kUniform, &m_uniformWorker,
                                                   sizeof(UniformShadowResult)) {}
    bool ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) override;
    CUniformShadowMapWorker m_uniformWorker;

protected:
    void WriteInputs(CShadowMapper* mapper, void* kindRecord) override;
};

class CCascadeShadowMapChannel final : public CShadowMapChannel {
public:
    CCascadeShadowMapChannel() : CShadowMapChannel(EShadowChannelKind::kCascade, &m_cascadeWorker,
                                                   sizeof(CascadeShadowResult)) {
        m_cascadeWorker.m_subMapCount = kMaxCascades;
    }
    // The mapper is a CCascadeShadowMapper.
    bool ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) override;
    CCascadedShadowMapWorker m_cascadeWorker;

protected:
    void WriteInputs(CShadowMapper* mapper, void* kindRecord) override;
};

class CCubeShadowMapChannel final : public CShadowMapChannel {
public:
    CCubeShadowMapChannel() : CShadowMapChannel(EShadowChannelKind::kCube, &m_cubeWorker, sizeof(CubeShadowResult)) {}
    // The mapper is a CCubeShadowMapper.
    bool ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) override;
    CCubeShadowMapWorker m_cubeWorker;

protected:
    void WriteInputs(CShadowMapper* mapper, void* kindRecord) override;
};

class CLSPShadowMapChannel final : public CShadowMapChannel {
public:
    CLSPShadowMapChannel() : CShadowMapChannel(EShadowChannelKind::kLsp, &m_lspWorker, sizeof(LspShadowResult)) {}
    // The mapper is a CLSPShadowMapper.
    bool ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) override;
    CLSPShadowMapWorker m_lspWorker;

protected:
    void WriteInputs(CShadowMapper* mapper, void* kindRecord) override;
};

class CCascadeLSPShadowMapChannel final : public CShadowMapChannel {
public:
    CCascadeLSPShadowMapChannel()
        : CShadowMapChannel(EShadowChannelKind::kCascadeLsp, &m_cascadeLspWorker, sizeof(CascadeLspShadowResult)) {}
    // The mapper is a CCascadeLSPShadowMapper.
    bool ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) override;
    CCascadedLSPShadowMapWorker m_cascadeLspWorker;

protected:
    void WriteInputs(CShadowMapper* mapper, void* kindRecord) override;
};

class CDualParaboloidShadowMapChannel final : public CShadowMapChannel {
public:
    CDualParaboloidShadowMapChannel()
        : CShadowMapChannel(EShadowChannelKind::kDualParaboloid, &m_paraboloidWorker,
                            sizeof(DualParaboloidShadowResult)) {}
    bool ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) override;
    CDualParaboloidShadowMapWorker m_paraboloidWorker;

protected:
    void WriteInputs(CShadowMapper* mapper, void* kindRecord) override;
};

// Null allocator: the system's. Null on any allocation, lock, thread or event failure.
CShadowMapChannel* CreateShadowMapChannel(EShadowChannelKind kind, const ShadowChannelConfig& config,
                                          IMemoryAllocator* allocator);

// The shadow set's line at its end, after StopWorker on each channel: the workers' count
// and the least and greatest stack high-water marks against the stack reserved.
void LogShadowChannelsStopped(CShadowMapChannel* const* channels, std::uint32_t count);

// Ascending by key, tags moved with their keys; equal keys may change order. Answers the
// deepest recursion it reached (the smaller side recurses, the larger loops).
std::uint32_t SortByKey(void** tags, float* keys, std::uint32_t count);

}  // namespace fzgl
