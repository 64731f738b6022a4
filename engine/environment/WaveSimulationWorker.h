#pragma once
// The CPU side of the spectral wave method: W worker threads that, once per kick, turn
// the wind's spectrum into one complete displaced vertex image of the tile and its
// bounds. Rows are split between the workers for the row-wise phases, columns for the
// column transforms; three counting barriers separate the phases.
#include "engine/math/MathTypes.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class CDX11ChoppyWaterTile;
class CDX11SimpleThread;

struct WaveSimulationWorker {
    CDX11ChoppyWaterTile* tile;
    CDX11SimpleThread* thread;
    std::uint32_t index;
    std::atomic<std::uint8_t> quit;
    // Set once the thread has reached its first wait, never cleared.
    std::atomic<std::uint8_t> ready;
    Vector4 maximum;
    Vector4 minimum;
};
static_assert(sizeof(WaveSimulationWorker) == 64);

// A thread's stack here also holds the program's thread-local storage (16 KB and more
// in the running program), which the platform's floor of 16 KB does not cover: a
// 2048-byte request left the workers unstarted and the sea uncreated. 64 KB, as the
// other workers ask.
inline constexpr std::uint64_t kWaveWorkerStackSize = 0x10000;

bool StartWaveSimulationWorker(WaveSimulationWorker* worker, CDX11ChoppyWaterTile* tile, std::uint32_t priorityIndex,
                               std::uint32_t workerIndex);
void StopWaveSimulationWorker(WaveSimulationWorker* worker);
std::uint32_t WaveSimulationWorkerMain(CDX11SimpleThread* thread, void* worker);

// One worker's cycle (its share of every phase), run on its own thread: the barriers
// wait on the thread's event.
void RunWaveSimulationCycle(WaveSimulationWorker* worker);

// In-place radix-2 transform without scaling, X[k] = sum x[j] e^(-2 pi i jk / n), over
// n elements spaced stride apart; the twiddles are the tile's table of length n.
void TransformInPlace(const CDX11ChoppyWaterTile& tile, float* real, float* imag, std::uint32_t n,
                      std::uint32_t log2n, std::uint32_t stride);

// The same transform over `width` adjacent columns at once (at most kWaveColumnBlock),
// each column's arithmetic exactly that of TransformInPlace.
inline constexpr std::uint32_t kWaveColumnBlock = 16;
void TransformColumnsInPlace(const CDX11ChoppyWaterTile& tile, float* real, float* imag, std::uint32_t n,
                             std::uint32_t stride, std::uint32_t width);

} // namespace fzgl
