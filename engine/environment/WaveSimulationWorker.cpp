/*
 * Turns a wave spectrum into the tile's displaced vertices on the CPU, shared out among several
 * worker threads. In a cycle a worker evolves its band of rows to the current time, transforms
 * those rows, then transforms its band of columns, and at last writes its vertex rows and merges
 * its bounds into the tile. The field arrays and the image belong to the tile and are written
 * without locks here, because the shares don't overlap. Where a stage reads what other workers
 * wrote, the worker first reports its arrival to the tile and then waits on its thread's event.
 * The same event begins a new cycle or wakes the worker to quit.
 */
#include "engine/environment/WaveSimulationWorker.h"

#include "engine/core/SimpleThread.h"
#include "engine/core/System.h"
#include "engine/environment/DX11ChoppyWaterTile.h"
#include "engine/math/MathScalar.h"
#include "engine/model/Hair.h"
#include "platform/Assert.h"
#include "platform/Sync.h"

#include <cfloat>
#include <cmath>

namespace fzgl {

namespace {

constexpr float kWaveTwoPi = 6.2831855f;

// Smallest exponent whose power of two reaches n: 512 gives 9, and so would 300. Both 0 and 1 give
// 0.
std::uint32_t WaveLog2(std::uint32_t n) {
    std::uint32_t log = 0;
    while ((1u << log) < n) ++log;
    return log;
}

void WaitWaveWorkerEvent(WaveSimulationWorker* worker) {
    plat::WaitEvent(worker->thread->m_startEvent, plat::kInfinite);
}

struct WaveShare {
    std::uint32_t rowBegin, rowEnd, columnBegin, columnEnd;
};

// Half-open bands: with 512 rows and 4 workers, worker 1 takes rows 128 to 255. The worker count
// must divide both resolutions, because the division drops a remainder and those rows or columns
// would fall to no worker.
WaveShare GetWaveShare(const CDX11ChoppyWaterTile& tile, std::uint32_t index) {
    const std::uint32_t rows = tile.m_nResolutionZ / tile.m_workerCount;
    const std::uint32_t columns = tile.m_nResolutionX / tile.m_workerCount;
    return WaveShare{index * rows, (index + 1) * rows, index * columns, (index + 1) * columns};
}

// Fills h0(k), the Phillips spectrum's amplitude times a stored pair of Gaussian numbers. Only the
// tile's settings and the Gaussian arrays are read, so the rows need nothing from other workers.
void ComputeInitialSpectrumRows(CDX11ChoppyWaterTile& tile, const WaveShare& share) {
    const std::uint32_t n = tile.m_nResolutionX, m = tile.m_nResolutionZ;
    const float g = tile.m_fGravity;
    const Vector4 wind = tile.m_vWind;
    const float v2 = wind.x * wind.x + wind.y * wind.y + wind.z * wind.z;
    // Square of the longest wave the wind raises, L = v^2 / g: a wind of 10 with gravity 10 gives
    // L = 10 and l2 = 100.
    const float l2 = v2 * v2 / (g * g);
    const float suppress = tile.m_fSmallWavesSupressLength;
    // Halved because the alignment below is already a squared cosine: a dependence of 2 raises it
    // to the power 1, which is cos^2.
    const float halfExponent = tile.m_fDirectionalDependence * 0.5f;
    for (std::uint32_t r = share.rowBegin; r < share.rowEnd; ++r) {
        // Wave numbers are centred: with m = 512, row 0 stands for -256, row 256 for 0 and row 511
        // for 255, in steps of 2 pi / size. EvolveSpectrumRows must use the same mapping.
        const float kz = (static_cast<float>(r) - static_cast<float>(m) * 0.5f) * kWaveTwoPi / tile.m_fSizeZ;
        for (std::uint32_t c = 0; c < n; ++c) {
            const float kx = (static_cast<float>(c) - static_cast<float>(n) * 0.5f) * kWaveTwoPi / tile.m_fSizeX;
            const float k2 = kx * kx + kz * kz;
            // Stays zero for the constant term k = 0 and for no wind, where the formula would
            // divide by zero.
            float a = 0.0f;
            // A wind that is not a number still takes the formula, as the GPU's does.
            if (!(v2 == 0.0f) && k2 != 0.0f) {
                const float along = kx * wind.x + kz * wind.z;
                // Squaring loses the sign, so waves running against the wind weigh as much as
                // those running with it. The cap takes off what rounding adds above 1.
                const float alignment = std::fmin(along * along / (k2 * v2), 1.0f);
                const float p = tile.m_fPhillipsConst * std::exp(-1.0f / (k2 * l2)) / (k2 * k2) *
                                std::pow(alignment, halfExponent) * std::exp(-k2 * suppress * suppress);
                // The factor is 1 / sqrt(2), which splits the power between the real and the
                // imaginary Gaussian part.
                a = std::sqrt(p) * 0.70710677f;
            }
            const std::uint32_t index = r * n + c;
            tile.m_height0Real[index] = a * tile.m_gaussianReal[index];
            tile.m_height0Imag[index] = a * tile.m_gaussianImag[index];
        }
    }
}

// Stores h0(-k) at the place of k, so that the evolve step finds both under one index. It reads
// rows of other shares, so all of h0 must be finished first. The values are copied unconjugated;
// the evolve step's signs do the conjugating.
void MirrorInitialSpectrumRows(CDX11ChoppyWaterTile& tile, const WaveShare& share) {
    const std::uint32_t n = tile.m_nResolutionX, m = tile.m_nResolutionZ;
    for (std::uint32_t r = share.rowBegin; r < share.rowEnd; ++r) {
        // With centred indices -k lies at m - r: for m = 8, row 1 (-3) pairs with row 7 (+3). Row
        // 0 (-4) has no +4 in the grid and pairs with itself.
        const std::uint32_t mirrorRow = r == 0 ? 0 : m - r;
        for (std::uint32_t c = 0; c < n; ++c) {
            const std::uint32_t from = mirrorRow * n + (c == 0 ? 0 : n - c);
            tile.m_heightNegReal[r * n + c] = tile.m_height0Real[from];
            tile.m_heightNegImag[r * n + c] = tile.m_height0Imag[from];
        }
    }
}

// Builds five spectra for time t, overwriting the whole of its rows: height, the slopes along x
// and z, and the displacements along x and z.
void EvolveSpectrumRows(CDX11ChoppyWaterTile& tile, const WaveShare& share) {
    const std::uint32_t n = tile.m_nResolutionX, m = tile.m_nResolutionZ;
    // Turns a frequency into cycles per period. With T = 10, a frequency of 2 makes 3.18 cycles,
    // is cut to 3 and becomes 1.885. A wave slower than one cycle per period gets 0 and stands
    // still.
    const float cyclesPerRadian = tile.m_fCycleTime / kWaveTwoPi;
    const float t = tile.m_fTime;
    float* const* re = tile.m_fieldReal;
    float* const* im = tile.m_fieldImag;
    for (std::uint32_t r = share.rowBegin; r < share.rowEnd; ++r) {
        const float kz = (static_cast<float>(r) - static_cast<float>(m) * 0.5f) * kWaveTwoPi / tile.m_fSizeZ;
        for (std::uint32_t c = 0; c < n; ++c) {
            const float kx = (static_cast<float>(c) - static_cast<float>(n) * 0.5f) * kWaveTwoPi / tile.m_fSizeX;
            const float k = std::sqrt(kx * kx + kz * kz);
            // Frequencies on multiples of 2 pi / T, so the animation repeats with period T.
            const float omega = std::floor(std::sqrt(k * tile.m_fGravity) * cyclesPerRadian) / cyclesPerRadian;
            float s = 0.0f, co = 1.0f;
            SinCos(omega * t, &s, &co);
            const std::uint32_t i = r * n + c;
            const float a = tile.m_height0Real[i], b = tile.m_height0Imag[i];
            const float cr = tile.m_heightNegReal[i], d = tile.m_heightNegImag[i];
            // h0(k) e^(i w t) + conj(h0(-k)) e^(-i w t), multiplied out. The sum is
            // conjugate-symmetric in k, which makes the transformed height real; this is why the
            // image is later read from the real arrays alone.
            const float hr = (a + cr) * co - (b + d) * s;
            const float hi = (b - d) * co + (a - cr) * s;
            re[0][i] = hr;
            im[0][i] = hi;
            // A slope is the height's derivative, i k H: multiplying by i turns (hr, hi) into
            // (-hi, hr).
            re[1][i] = -hi * kx;
            im[1][i] = hr * kx;
            re[2][i] = -hi * kz;
            im[2][i] = hr * kz;
            if (k != 0.0f) {
                const float ux = kx / k, uz = kz / k;
                // The displacement is -i (k / |k|) H, which pulls the points towards the crests;
                // the choppy factor is applied only when the image is written.
                re[3][i] = ux * hi;
                im[3][i] = -ux * hr;
                re[4][i] = uz * hi;
                im[4][i] = -uz * hr;
            } else {
                // k = 0 has no direction, and dividing by it would spread NaN through the whole
                // transform.
                re[3][i] = im[3][i] = re[4][i] = im[4][i] = 0.0f;
            }
        }
    }
}

// fmax and fmin pass over a NaN operand, so a broken vertex can't wipe out bounds already
// gathered.
void WidenWaveBounds(WaveSimulationWorker* worker, const S_WATER_VERTEX& v) {
    worker->maximum.x = std::fmax(worker->maximum.x, v.x);
    worker->maximum.y = std::fmax(worker->maximum.y, v.y);
    worker->maximum.z = std::fmax(worker->maximum.z, v.z);
    worker->minimum.x = std::fmin(worker->minimum.x, v.x);
    worker->minimum.y = std::fmin(worker->minimum.y, v.y);
    worker->minimum.z = std::fmin(worker->minimum.z, v.z);
}

// Writes rows of n + 3 vertices: a skirt, n grid points, the wrapped column and a second skirt.
// Grid point (c, r) lands at column c + 1 of image row r + 1, the layout the strip indices count
// on. The fields are changed in place, so this may run only once per evolved spectrum.
void WriteImageRows(WaveSimulationWorker* worker, CDX11ChoppyWaterTile& tile, const WaveShare& share) {
    const std::uint32_t n = tile.m_nResolutionX, m = tile.m_nResolutionZ;
    const float lx = tile.m_fSizeX, lz = tile.m_fSizeZ;
    const float lambda = tile.m_fChoppyFactor;
    const float cellX = lx / static_cast<float>(n), cellZ = lz / static_cast<float>(m);
    float* h = tile.m_fieldReal[0];
    float* sx = tile.m_fieldReal[1];
    float* sz = tile.m_fieldReal[2];
    float* dx = tile.m_fieldReal[3];
    float* dz = tile.m_fieldReal[4];
    S_WATER_VERTEX* image = tile.m_vertices[tile.m_currentBuffer];
    const std::uint32_t stride = n + 3;
    for (std::uint32_t r = share.rowBegin; r < share.rowEnd; ++r) {
        // The transforms ran over k indexed from -N/2: (-1)^(r + c) puts the result back.
        for (std::uint32_t c = 0; c < n; ++c) {
            const std::uint32_t i = r * n + c;
            if (((r + c) & 1u) == 0) {
                dx[i] *= lambda;
                dz[i] *= lambda;
            } else {
                h[i] = -h[i];
                sx[i] = -sx[i];
                sz[i] = -sz[i];
                dx[i] *= -lambda;
                dz[i] *= -lambda;
            }
        }
        S_WATER_VERTEX* row = image + (r + 1) * stride;
        const float restZ = static_cast<float>(r) * cellZ - lz * 0.5f;
        const std::uint32_t first = r * n;
        // The skirt hangs straight below column 0, with the same x and z. Skirt vertices are kept
        // out of the bounds.
        row[0] = S_WATER_VERTEX{dx[first] - lx * 0.5f, h[first] - kWaterSkirtDepth, restZ + dz[first],
                                FloatToHalf(sx[first]), FloatToHalf(sz[first])};
        for (std::uint32_t c = 0; c < n; ++c) {
            const std::uint32_t i = first + c;
            S_WATER_VERTEX& v = row[c + 1];
            v = S_WATER_VERTEX{static_cast<float>(c) * cellX - lx * 0.5f + dx[i], h[i], restZ + dz[i],
                               FloatToHalf(sx[i]), FloatToHalf(sz[i])};
            WidenWaveBounds(worker, v);
        }
        // Column n repeats column 0 one tile length further on, so that neighbouring tiles meet
        // exactly. Its y and z are already in the bounds and its x can only raise the maximum.
        row[n + 1] = row[1];
        row[n + 1].x += lx;
        worker->maximum.x = std::fmax(worker->maximum.x, row[n + 1].x);
        row[n + 2] = row[n + 1];
        row[n + 2].y -= kWaterSkirtDepth;
    }
    // One worker is enough for the border rows, and it must be worker 0: the row they are copied
    // from is grid row 0, which it has just written itself. The rows 0, m + 1 and m + 2 written
    // here are outside every worker's loop.
    if (worker->index != 0) return;
    const S_WATER_VERTEX* first = image + stride;
    S_WATER_VERTEX* wrap = image + (m + 1) * stride;
    for (std::uint32_t j = 0; j < n + 3; ++j) {
        wrap[j] = first[j];
        wrap[j].z += lz;
        if (j >= 1 && j <= n + 1) worker->maximum.z = std::fmax(worker->maximum.z, wrap[j].z);
    }
    // The corners are taken from the neighbouring surface vertices, not from the row's own skirt
    // ends, which are already lowered and would sink by twice the depth.
    auto skirtRow = [n](S_WATER_VERTEX* out, const S_WATER_VERTEX* from) {
        out[0] = from[1];
        for (std::uint32_t j = 1; j <= n + 1; ++j) out[j] = from[j];
        out[n + 2] = from[n + 1];
        for (std::uint32_t j = 0; j < n + 3; ++j) out[j].y -= kWaterSkirtDepth;
    };
    skirtRow(image, first);
    skirtRow(image + (m + 2) * stride, wrap);
}

} // namespace

// Radix-2 transform of n values lying stride apart; n must be a power of two. Reordering first
// lets the stages work in place. The result isn't divided by n.
void TransformInPlace(const CDX11ChoppyWaterTile& tile, float* real, float* imag, std::uint32_t n, std::uint32_t log2n,
                      std::uint32_t stride) {
    (void)log2n;
    // The one-line form of TransformColumnsInPlace below, kept apart on purpose: run as a
    // block of one column the rows' transform measured about 15 % slower.
    // The bit-reversed partner counted along (each step adds one at the top bit and
    // carries downwards), rather than reversed afresh for every element.
    std::uint32_t j = 0;
    // For n = 8, j runs through 0, 4, 2, 6, 1, 5, 3. Swapping only when i < j keeps a pair from
    // being swapped back, and the last element is its own partner.
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        if (i < j) {
            const std::size_t a = std::size_t{i} * stride, b = std::size_t{j} * stride;
            const float tr = real[a], ti = imag[a];
            real[a] = real[b];
            imag[a] = imag[b];
            real[b] = tr;
            imag[b] = ti;
        }
        std::uint32_t bit = n >> 1;
        while (bit != 0 && j >= bit) {
            j -= bit;
            bit >>= 1;
        }
        j += bit;
    }
    // The length alone picks the table, so on a square tile the rows use the Z tables too.
    const bool alongZ = n == tile.m_nResolutionZ;
    const float* cosTable = alongZ ? tile.m_twiddleCosZ : tile.m_twiddleCosX;
    const float* sinTable = alongZ ? tile.m_twiddleSinZ : tile.m_twiddleSinX;
    // Each pair of a stage is independent: the twiddle outside, the groups inside.
    for (std::uint32_t half = 1; half < n; half *= 2) {
        // One table serves all stages, with shorter stages skipping through it: for n = 8 and half
        // = 2, step is 2 and entries 0 and 2 are read. The index stays below n / 2.
        const std::uint32_t step = n / (2 * half);
        const std::size_t pairStride = std::size_t{half} * stride, groupStride = 2 * pairStride;
        for (std::uint32_t k = 0; k < half; ++k) {
            const float wr = cosTable[k * step], wi = sinTable[k * step];
            float* ar = real + std::size_t{k} * stride;
            float* ai = imag + std::size_t{k} * stride;
            for (std::uint32_t group = 0; group < step; ++group, ar += groupStride, ai += groupStride) {
                float* br = ar + pairStride;
                float* bi = ai + pairStride;
                const float ur = wr * *br - wi * *bi;
                const float ui = wr * *bi + wi * *br;
                *br = *ar - ur;
                *bi = *ai - ui;
                *ar = *ar + ur;
                *ai = *ai + ui;
            }
        }
    }
}

// Transforms width neighbouring columns together, with n the column length and stride the row
// length. The steps are those of TransformInPlace, but each swap and butterfly runs over a short
// piece of a row, so memory is read in sequence. A change to one of the two must be made in the
// other as well.
void TransformColumnsInPlace(const CDX11ChoppyWaterTile& tile, float* real, float* imag, std::uint32_t n,
                             std::uint32_t stride, std::uint32_t width) {
    OVT_ASSERT(width <= kWaveColumnBlock);
    std::uint32_t j = 0;
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        if (i < j) {
            float* ar = real + std::size_t{i} * stride;
            float* ai = imag + std::size_t{i} * stride;
            float* br = real + std::size_t{j} * stride;
            float* bi = imag + std::size_t{j} * stride;
            for (std::uint32_t c = 0; c < width; ++c) {
                const float tr = ar[c], ti = ai[c];
                ar[c] = br[c];
                ai[c] = bi[c];
                br[c] = tr;
                bi[c] = ti;
            }
        }
        std::uint32_t bit = n >> 1;
        while (bit != 0 && j >= bit) {
            j -= bit;
            bit >>= 1;
        }
        j += bit;
    }
    const bool alongZ = n == tile.m_nResolutionZ;
    const float* cosTable = alongZ ? tile.m_twiddleCosZ : tile.m_twiddleCosX;
    const float* sinTable = alongZ ? tile.m_twiddleSinZ : tile.m_twiddleSinX;
    for (std::uint32_t half = 1; half < n; half *= 2) {
        const std::uint32_t step = n / (2 * half);
        const std::size_t pairStride = std::size_t{half} * stride, groupStride = 2 * pairStride;
        for (std::uint32_t k = 0; k < half; ++k) {
            const float wr = cosTable[k * step], wi = sinTable[k * step];
            float* ar = real + std::size_t{k} * stride;
            float* ai = imag + std::size_t{k} * stride;
            for (std::uint32_t group = 0; group < step; ++group, ar += groupStride, ai += groupStride) {
                float* br = ar + pairStride;
                float* bi = ai + pairStride;
                for (std::uint32_t c = 0; c < width; ++c) {
                    const float ur = wr * br[c] - wi * bi[c];
                    const float ui = wr * bi[c] + wi * br[c];
                    br[c] = ar[c] - ur;
                    bi[c] = ai[c] - ui;
                    ar[c] = ar[c] + ur;
                    ai[c] = ai[c] + ui;
                }
            }
        }
    }
}

// Makes one image. Every worker must pass through the same arrivals in the same order, since each
// later stage relies on the others' results.
void RunWaveSimulationCycle(WaveSimulationWorker* worker) {
    CDX11ChoppyWaterTile& tile = *worker->tile;
    const WaveShare share = GetWaveShare(tile, worker->index);
    const std::uint32_t n = tile.m_nResolutionX, m = tile.m_nResolutionZ;
    // Inverted limits, so that the first vertex replaces them.
    worker->maximum = Vector4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
    worker->minimum = Vector4{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
    // The flag belongs to the image: every worker reads the same one.
    if (tile.m_spectrumDirty[tile.m_currentBuffer]) {
        ComputeInitialSpectrumRows(tile, share);
        // The mirror step reads rows from other shares, so it can't begin before all workers have
        // filled theirs.
        tile.ArriveSpectrum();
        WaitWaveWorkerEvent(worker);
        MirrorInitialSpectrumRows(tile, share);
    }
    // No wait is needed after mirroring: this reads h0 and its mirror only in the worker's own
    // rows.
    EvolveSpectrumRows(tile, share);
    const std::uint32_t logN = WaveLog2(n);
    for (std::uint32_t r = share.rowBegin; r < share.rowEnd; ++r)
        for (int f = 0; f < 5; ++f) TransformInPlace(tile, tile.m_fieldReal[f] + r * n, tile.m_fieldImag[f] + r * n, n, logN, 1);
    // A column crosses the rows of all workers, so every row transform must be done before the
    // first column is touched.
    tile.ArriveTransformX();
    WaitWaveWorkerEvent(worker);
    // Columns side by side, a cache line's worth at a time: a lone column touches a line
    // per element, at a stride that maps many of them onto the same cache set.
    for (std::uint32_t c = share.columnBegin; c < share.columnEnd; c += kWaveColumnBlock) {
        // The last block is cut to the end of the share; running over it would transform a
        // neighbour's columns a second time.
        const std::uint32_t width = share.columnEnd - c < kWaveColumnBlock ? share.columnEnd - c : kWaveColumnBlock;
        for (int f = 0; f < 5; ++f)
            TransformColumnsInPlace(tile, tile.m_fieldReal[f] + c, tile.m_fieldImag[f] + c, m, n, width);
    }
    // An image row in turn needs all columns finished.
    tile.ArriveTransformZ();
    WaitWaveWorkerEvent(worker);
    WriteImageRows(worker, tile, share);
    // Merged before the arrival, so the tile's bounds hold this worker's part by the time it
    // counts as finished. The wait that follows the arrival is the one in the thread's main loop.
    tile.MergeBounds(worker->maximum, worker->minimum);
    tile.ArriveFinished();
}

// Quit is read after the first wait as well, so a worker stopped before any cycle returns without
// touching the tile's arrays. The acquire loads pair with the release store in
// StopWaveSimulationWorker.
std::uint32_t WaveSimulationWorkerMain(CDX11SimpleThread* /*thread*/, void* argument) {
    auto* worker = static_cast<WaveSimulationWorker*>(argument);
    worker->ready.store(1, std::memory_order_release);
    worker->tile->ReportWorkerReady();
    WaitWaveWorkerEvent(worker);
    if (worker->quit.load(std::memory_order_acquire)) return 0;
    for (;;) {
        RunWaveSimulationCycle(worker);
        WaitWaveWorkerEvent(worker);
        if (worker->quit.load(std::memory_order_acquire)) break;
    }
    return 0;
}

// Fills the worker before the thread is made, because the thread reads its tile and flags. The
// worker is handed over by pointer and must stay in place until it is stopped. On false there is
// no thread and worker->thread is null.
bool StartWaveSimulationWorker(WaveSimulationWorker* worker, CDX11ChoppyWaterTile* tile, std::uint32_t priorityIndex,
                               std::uint32_t workerIndex) {
    worker->tile = tile;
    worker->index = workerIndex;
    worker->quit.store(0, std::memory_order_relaxed);
    worker->ready.store(0, std::memory_order_relaxed);
    worker->maximum = Vector4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
    worker->minimum = Vector4{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
    CDX11System* system = GetSystem();
    worker->thread = system ? system->CreateThread(&WaveSimulationWorkerMain, worker, kWaveWorkerStackSize,
                                                   priorityIndex, 0, nullptr)
                            : nullptr;
    if (!worker->thread) return false;
    // Started only after worker->thread is set: the new thread reaches its event through that
    // field.
    worker->thread->Start();
    return true;
}

// Needs a worker whose start succeeded, waiting between cycles: the waits inside a cycle don't
// look at quit and would take the wake-up for the end of a stage.
void StopWaveSimulationWorker(WaveSimulationWorker* worker) {
    // Set before the wake-up, or the worker could wake, miss it and begin another cycle.
    worker->quit.store(1, std::memory_order_release);
    worker->thread->Start();
    // The thread uses the worker and its event until it returns, so the reference is let go only
    // after the join.
    worker->thread->Join();
    ReleaseRefLocked(worker->thread);
    worker->thread = nullptr;
}

} // namespace fzgl
