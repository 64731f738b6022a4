#pragma once
// The concrete wave tile: made in one allocation, it starts its worker threads, kicks
// them with a time each frame and hands the finished image over. Barrier counters,
// the finished counter and the bounds merge are guarded by the tile's lock; the kick
// and the collect wait on events, never by polling.
#include "engine/environment/ChoppyWaterTile.h"

#include <atomic>
#include <cstdint>

namespace plat {
struct Event;
struct Semaphore;
} // namespace plat

namespace fzgl {

class CDX11Buffer;
class CDX11CriticalSection;
class CDX11GraphicsDevice;
class CDX11HLComputeShader;
class CDX11HLGeometryShader;
class CDX11HLVertexShader;
class CDX11SynergisticGraphicsContext;
class IMemoryAllocator;

// The constants every compute program of the tile reads, in their handles' order.
inline constexpr std::uint32_t kWaterConstantCount = 14;
inline constexpr std::uint32_t kWaterProgramCount = 6;

struct OceanSimulationOptions {
    std::int32_t threadPriority;
    std::uint32_t workerCount;
    std::uint8_t compute;
};

class CDX11ChoppyWaterTile final : public CChoppyWaterTileCommon {
public:
    // Null when a value is refused (N, M not powers of two or not multiples of W, levels
    // of detail beyond what N and M divide, no worker, a cycle time not above 0, an index
    // count that is not the strips' own) or when memory, the lock or a worker fails.
    // The index memory holds totalIndexCount indices, 16-bit when fewer than 65,536
    // vertices, else 32-bit. On the worker path the first image is computed at once.
    static CDX11ChoppyWaterTile* Create(IMemoryAllocator* allocator, void* indexMemory, std::uint32_t n,
                                        std::uint32_t m, float sizeX, float sizeZ, float cycleTime,
                                        std::uint32_t lodCount, std::uint32_t maxLodDifference,
                                        std::uint32_t totalIndexCount, const OceanSimulationOptions& options);
    static std::uint64_t GetRequiredSize(std::uint32_t n, std::uint32_t m, std::uint32_t lodCount,
                                         std::uint32_t workerCount);

    // Waits for a cycle still in flight, stops the workers, frees the block.
    void Destroy() override;

    // The compute path's programs and buffers on the device; true and nothing done on
    // the worker path. Everything made so far is released when one part fails.
    bool CreateGpuResources(CDX11GraphicsDevice* device);
    // The six programs' dispatches recorded into the context, then the bindings cleared.
    void RecordSimulation(CDX11SynergisticGraphicsContext* context);
    void UnbindCompute(CDX11SynergisticGraphicsContext* context);
    void ClearSpectrumDirty() { m_spectrumDirty[m_currentBuffer] = 0; }
    // The compute path's vertex records copied into the complete image, so that the
    // height queries see the GPU surface.
    bool ReadBackVertices();
    CDX11Buffer* GetVertexOutputBuffer() const { return m_gpuBuffers[kWaterVertexOutput]; }
    // The vertex records as the stream-output program's resource 0, and cleared again.
    void BindVertexSource(CDX11SynergisticGraphicsContext* context);
    void UnbindVertexSource(CDX11SynergisticGraphicsContext* context);
    // The ocean's stream-output draw: one point a record through the pass-through and
    // stream-output programs into `target`, 16 bytes a record (vertex output mode 0).
    void RecordStreamOutput(CDX11SynergisticGraphicsContext* context, CDX11Buffer* target);

    // Stores t, empties the current image's bounds and kicks the workers. The previous
    // cycle must have been collected.
    void SetTime(float t);
    void KickWorkers();
    // The ocean's wait-and-swap: waits for the cycle, clears the current image's
    // spectrum flag and makes that image the complete one.
    void WaitAndSwapBuffers();
    bool IsCycleInFlight() const { return m_cycleInFlight; }

    // Worker side, each under the tile's lock.
    void ArriveSpectrum();
    void ArriveTransformX();
    void ArriveTransformZ();
    void ArriveFinished();
    void MergeBounds(const Vector4& maximum, const Vector4& minimum);
    // A worker reached its first wait.
    void ReportWorkerReady();

    static void ResetBounds(S_WATER_BOUNDS* bounds);
    // Shifts the box so that its centre lies on `centre` (x, y, z), its size kept.
    static void MoveBounds(S_WATER_BOUNDS* bounds, const Vector4& centre);

    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t m_gpuSimulation = 0;
    CDX11CriticalSection* m_lock = nullptr;
    // Spectrum, rows, columns, finished.
    std::atomic<std::uint32_t> m_barrierCounters[4] = {};
    // How many times each barrier released its workers, for the tests' and debug checks.
    std::atomic<std::uint32_t> m_barrierReleases[3] = {};

    enum : std::uint32_t {
        kWaterHeight0Real,
        kWaterHeight0Imag,
        kWaterHeightNegReal,
        kWaterHeightNegImag,
        kWaterWorkBuffer,
        kWaterVertexOutput,
        kWaterGaussianReal,
        kWaterGaussianImag,
        kWaterTwiddleCos,
        kWaterTwiddleSin,
        kWaterGpuBufferCount
    };
    CDX11Buffer* m_gpuBuffers[kWaterGpuBufferCount] = {};
    CDX11HLComputeShader* m_computePrograms[kWaterProgramCount] = {};
    std::uint32_t m_constantHandles[kWaterProgramCount][kWaterConstantCount] = {};
    CDX11HLVertexShader* m_passThroughProgram = nullptr;
    CDX11HLGeometryShader* m_streamOutProgram = nullptr;
    std::uint32_t m_firstUse = 0;

private:
    CDX11ChoppyWaterTile() = default;
    void ReleaseGpuResources();
    ~CDX11ChoppyWaterTile() override;
    bool Initialize(void* indexMemory, std::uint32_t n, std::uint32_t m, float sizeX, float sizeZ, float cycleTime,
                    std::uint32_t lodCount, std::uint32_t maxLodDifference, std::uint32_t totalIndexCount,
                    std::uint32_t workerCount);
    bool StartWorkers(std::int32_t priority);
    void StopWorkers();
    void ArriveAt(std::uint32_t barrier);

    plat::Event* m_finishedEvent = nullptr;
    plat::Semaphore* m_readySemaphore = nullptr;
    std::uint32_t m_startedWorkers = 0;
    bool m_cycleInFlight = false;
};

} // namespace fzgl
