/*
 * Creates a wave tile and drives its worker threads through one simulation cycle per time step.
 * SetTime stores the time, empties the current bounds and kicks the workers; they meet at three
 * barriers, merge their bounds and report finished, and WaitAndSwapBuffers then collects the
 * image. Each cycle must be collected before the next kick. On the compute path no workers are
 * started, and the kick merely clears the counters. The tile's lock guards the barrier counters
 * and the bounds merge, while m_cycleInFlight is a plain flag for the thread that kicks and
 * collects.
 */
#include "engine/environment/DX11ChoppyWaterTile.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/SimpleThread.h"
#include "engine/core/System.h"
#include "engine/environment/WaterPatchStrips.h"
#include "engine/environment/WaveSimulationWorker.h"
#include "platform/Assert.h"
#include "platform/Sync.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kWaterTileAllocTag = 27;
constexpr std::uint32_t kWaterMaxResolution = 4096;
constexpr std::uint32_t kWaterMaxLodCount = 12;

// A power of two shares no bit with the number below it: 8 & 7 is 0, but 12 & 11 is 8. Zero would
// pass that test, so it is excluded first.
bool IsWaterPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Stores cos and -sin of 2 pi k / n for the first half turn, n / 2 entries in each table. For n =
// 8, k = 2 gives 0 and -1. The angle is computed in double and narrowed only at the end.
void FillWaterTwiddles(float* cosTable, float* sinTable, std::uint32_t n) {
    for (std::uint32_t k = 0; k < n / 2; ++k) {
        const double angle = 6.283185307179586 * k / n;
        cosTable[k] = static_cast<float>(std::cos(angle));
        sinTable[k] = static_cast<float>(-std::sin(angle));
    }
}

} // namespace

// The tile's arrays lie in the same block behind the object, so the size passed here and the one
// Initialize gives LayOutBlock must be the same sizeof.
std::uint64_t CDX11ChoppyWaterTile::GetRequiredSize(std::uint32_t n, std::uint32_t m, std::uint32_t lodCount,
                                                    std::uint32_t workerCount) {
    return CChoppyWaterTileCommon::GetRequiredSize(sizeof(CDX11ChoppyWaterTile), n, m, lodCount, workerCount);
}

CDX11ChoppyWaterTile* CDX11ChoppyWaterTile::Create(IMemoryAllocator* allocator, void* indexMemory, std::uint32_t n,
                                                   std::uint32_t m, float sizeX, float sizeZ, float cycleTime,
                                                   std::uint32_t lodCount, std::uint32_t maxLodDifference,
                                                   std::uint32_t totalIndexCount,
                                                   const OceanSimulationOptions& options) {
    const std::uint32_t w = options.workerCount;
    if (!IsWaterPowerOfTwo(n) || !IsWaterPowerOfTwo(m) || n > kWaterMaxResolution || m > kWaterMaxResolution) return nullptr;
    // Remainder rows and columns would never be computed.
    if (w == 0 || n % w != 0 || m % w != 0) return nullptr;
    // The cap also keeps the shift below in range. Four levels make the coarsest step 8, which
    // must divide both resolutions.
    if (lodCount == 0 || lodCount > kWaterMaxLodCount) return nullptr;
    const std::uint32_t coarsest = 1u << (lodCount - 1);
    if (n % coarsest != 0 || m % coarsest != 0) return nullptr;
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(cycleTime > 0.0f) || !(sizeX > 0.0f) || !(sizeZ > 0.0f)) return nullptr;
    // The strips are written into the caller's memory, so its count has to equal what these
    // settings produce; any difference is refused before anything is allocated.
    if (indexMemory == nullptr || totalIndexCount == kWaterTooManyIndices ||
        totalIndexCount != CountAllPatchIndices(n, m, lodCount, maxLodDifference, false))
        return nullptr;
    if (!allocator) {
        CDX11System* system = GetSystem();
        if (!system) return nullptr;
        allocator = system->m_allocator;
    }
    const std::uint64_t size = GetRequiredSize(n, m, lodCount, w);
    void* block = allocator->AllocAlignedZeroed(size, 16, S_ALLOC_INFO{kWaterTileAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* tile = new (block) CDX11ChoppyWaterTile;
    tile->m_refCount = 1;
    tile->m_gpuSimulation = options.compute ? 1 : 0;
    // Set before Initialize, because a failure there releases the tile and Destroy needs the
    // allocator to free the block.
    tile->m_allocator = allocator;
    if (!tile->Initialize(indexMemory, n, m, sizeX, sizeZ, cycleTime, lodCount, maxLodDifference, totalIndexCount, w)) {
        ReleaseRefLocked(tile);
        return nullptr;
    }
    // Workers start last, when the tables, lock and events they use exist. A compute tile keeps
    // its worker count but starts none, so its teardown has no thread to stop.
    if (!tile->m_gpuSimulation && !tile->StartWorkers(options.threadPriority)) {
        ReleaseRefLocked(tile);
        return nullptr;
    }
    return tile;
}

bool CDX11ChoppyWaterTile::Initialize(void* indexMemory, std::uint32_t n, std::uint32_t m, float sizeX, float sizeZ,
                                      float cycleTime, std::uint32_t lodCount, std::uint32_t maxLodDifference,
                                      std::uint32_t totalIndexCount, std::uint32_t workerCount) {
    m_nResolutionX = n;
    m_nResolutionZ = m;
    m_fSizeX = sizeX;
    m_fSizeZ = sizeZ;
    m_fCycleTime = cycleTime;
    m_lodCount = lodCount;
    m_totalIndexCount = totalIndexCount;
    m_workerCount = workerCount;
    // Must follow the assignments above, which hold the counts that decide where each array lies,
    // and come before anything fills those arrays.
    LayOutBlock(sizeof(CDX11ChoppyWaterTile));
    CDX11System* system = GetSystem();
    if (!system) return false;
    m_lock = system->CreateCriticalSection();
    m_finishedEvent = plat::CreateEvent(false, false);
    // Starts empty and has room for one report from each worker; StartWorkers takes one back for
    // each.
    m_readySemaphore = plat::CreateSemaphore(0, static_cast<std::int32_t>(workerCount));
    // Whatever was made before a failure stays in the members, and the destructor closes those
    // that are not null.
    if (!m_lock || !m_finishedEvent || !m_readySemaphore) return false;
    RegenerateRandomNumbers();
    BuildPatchStrips(this, indexMemory, maxLodDifference);
    // Each table follows its own axis: m entries' worth for Z, n for X.
    FillWaterTwiddles(m_twiddleCosZ, m_twiddleSinZ, m);
    FillWaterTwiddles(m_twiddleCosX, m_twiddleSinX, n);
    ResetBounds(&m_bounds[0]);
    ResetBounds(&m_bounds[1]);
    m_firstUse = 1;
    return true;
}

bool CDX11ChoppyWaterTile::StartWorkers(std::int32_t priority) {
    for (std::uint32_t i = 0; i < m_workerCount; ++i) {
        if (!StartWaveSimulationWorker(&m_workers[i], this, static_cast<std::uint32_t>(priority), i)) {
            // The stop signal must not merge with a start gate still unconsumed.
            for (std::uint32_t j = 0; j < m_startedWorkers; ++j) plat::WaitSemaphore(m_readySemaphore, plat::kInfinite);
            return false;
        }
        // Counted only after a successful start, so after a failure StopWorkers stops exactly the
        // threads that exist.
        ++m_startedWorkers;
    }
    // A kick signalled before a worker consumed its start gate would merge with it on
    // the auto-reset event, and that worker would never run the cycle.
    for (std::uint32_t i = 0; i < m_workerCount; ++i) plat::WaitSemaphore(m_readySemaphore, plat::kInfinite);
    m_barrierCounters[0] = m_barrierCounters[1] = m_barrierCounters[2] = m_barrierCounters[3] = 0;
    // This starts the first cycle at time 0, so the new tile already has one in flight. The caller
    // has to collect it before calling SetTime.
    SetTime(0.0f);
    return true;
}

void CDX11ChoppyWaterTile::ReportWorkerReady() { plat::ReleaseSemaphore(m_readySemaphore, 1, nullptr); }

// An inverted box: the first finite point merged in replaces both corners, and no starting value
// lingers in the result.
void CDX11ChoppyWaterTile::ResetBounds(S_WATER_BOUNDS* bounds) {
    bounds->maximum = Vector4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
    bounds->minimum = Vector4{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
}

// All three shifts are taken from the old corners before either is replaced. A range of 0 to 10
// moved to centre 20 shifts by 15 and becomes 15 to 25.
void CDX11ChoppyWaterTile::MoveBounds(S_WATER_BOUNDS* bounds, const Vector4& centre) {
    const float shiftX = centre.x - (bounds->maximum.x + bounds->minimum.x) * 0.5f;
    const float shiftY = centre.y - (bounds->maximum.y + bounds->minimum.y) * 0.5f;
    const float shiftZ = centre.z - (bounds->maximum.z + bounds->minimum.z) * 0.5f;
    bounds->maximum = Vector4{bounds->maximum.x + shiftX, bounds->maximum.y + shiftY, bounds->maximum.z + shiftZ, 0.0f};
    bounds->minimum = Vector4{bounds->minimum.x + shiftX, bounds->minimum.y + shiftY, bounds->minimum.z + shiftZ, 0.0f};
}

void CDX11ChoppyWaterTile::SetTime(float t) {
    m_fTime = t;
    // The compute path never grows its bounds again: emptied here they would stay empty.
    if (!m_gpuSimulation) ResetBounds(&m_bounds[m_currentBuffer]);
    KickWorkers();
}

// The counters are cleared before any worker is started, since a worker arriving early would
// otherwise have its arrival wiped and its barrier would never fill.
void CDX11ChoppyWaterTile::KickWorkers() {
    OVT_ASSERT(!m_cycleInFlight);
    {
        plat::Lock lock(m_lock->m_section);
        for (std::atomic<std::uint32_t>& counter : m_barrierCounters) counter.store(0, std::memory_order_release);
    }
    if (m_gpuSimulation) return;
    // Stays false when there are no workers, as nothing would then signal the finished event.
    m_cycleInFlight = m_workerCount > 0;
    for (std::uint32_t i = 0; i < m_workerCount; ++i) {
        // Every worker reached its first wait before the first kick (StartWorkers), and
        // the event remembers a kick that comes before the worker waits again.
        OVT_ASSERT(m_workers[i].ready.load(std::memory_order_acquire) != 0);
        m_workers[i].thread->Start();
    }
}

void CDX11ChoppyWaterTile::WaitAndSwapBuffers() {
    // The compute path has no workers to wait for: its image is read back instead.
    OVT_ASSERT(m_cycleInFlight || m_gpuSimulation);
    if (m_cycleInFlight) plat::WaitEvent(m_finishedEvent, plat::kInfinite);
    m_cycleInFlight = false;
    // Done before the swap, while m_currentBuffer still names the image just computed.
    m_spectrumDirty[m_currentBuffer] = 0;
    SwapBuffers();
}

// Counts an arrival but does not block; the worker waits on its own event afterwards. With four
// workers the first three see 1, 2 and 3, and the fourth sees 4 and wakes all four, itself
// included. Counters are cleared only by the next kick, so each barrier opens once a cycle.
void CDX11ChoppyWaterTile::ArriveAt(std::uint32_t barrier) {
    plat::Lock lock(m_lock->m_section);
    const std::uint32_t arrived = m_barrierCounters[barrier].fetch_add(1, std::memory_order_acq_rel) + 1;
    if (arrived == m_workerCount) {
        m_barrierReleases[barrier].fetch_add(1, std::memory_order_relaxed);
        for (std::uint32_t i = 0; i < m_workerCount; ++i) m_workers[i].thread->Start();
    }
}

void CDX11ChoppyWaterTile::ArriveSpectrum() { ArriveAt(0); }
void CDX11ChoppyWaterTile::ArriveTransformX() { ArriveAt(1); }
void CDX11ChoppyWaterTile::ArriveTransformZ() { ArriveAt(2); }

// The last worker wakes the collecting thread instead of the other workers. A worker must merge
// its bounds before calling this, because the image may be swapped as soon as the event is set.
void CDX11ChoppyWaterTile::ArriveFinished() {
    plat::Lock lock(m_lock->m_section);
    const std::uint32_t finished = m_barrierCounters[3].fetch_add(1, std::memory_order_acq_rel) + 1;
    if (finished == m_workerCount) plat::SetEvent(m_finishedEvent);
}

// Workers merge in any order with the same result. fmax and fmin return the other operand when one
// is NaN, so a NaN component does not displace a valid bound.
void CDX11ChoppyWaterTile::MergeBounds(const Vector4& maximum, const Vector4& minimum) {
    plat::Lock lock(m_lock->m_section);
    S_WATER_BOUNDS& b = m_bounds[m_currentBuffer];
    b.maximum = Vector4{std::fmax(b.maximum.x, maximum.x), std::fmax(b.maximum.y, maximum.y),
                        std::fmax(b.maximum.z, maximum.z), std::fmax(b.maximum.w, maximum.w)};
    b.minimum = Vector4{std::fmin(b.minimum.x, minimum.x), std::fmin(b.minimum.y, minimum.y),
                        std::fmin(b.minimum.z, minimum.z), std::fmin(b.minimum.w, minimum.w)};
}

void CDX11ChoppyWaterTile::StopWorkers() {
    // A stop signal in the middle of a cycle would release a worker early, which then
    // waits at the next barrier for workers still held: the cycle in flight ends first.
    if (m_cycleInFlight) {
        plat::WaitEvent(m_finishedEvent, plat::kInfinite);
        m_cycleInFlight = false;
    }
    for (std::uint32_t i = 0; i < m_startedWorkers; ++i) StopWaveSimulationWorker(&m_workers[i]);
    // With the count at zero, a second call has nothing to stop.
    m_startedWorkers = 0;
}

// The workers go first, because they use the lock, the event and the tile's arrays until they
// stop.
CDX11ChoppyWaterTile::~CDX11ChoppyWaterTile() {
    StopWorkers();
    ReleaseGpuResources();
    if (m_lock) ReleaseRefLocked(m_lock);
    if (m_finishedEvent) plat::CloseEvent(m_finishedEvent);
    if (m_readySemaphore) plat::CloseSemaphore(m_readySemaphore);
}

// The pointer is saved before the destructor ends the object's life. One Free returns the object
// and the arrays behind it.
void CDX11ChoppyWaterTile::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX11ChoppyWaterTile();
    allocator->Free(this);
}

} // namespace fzgl
