// The statistical ocean's life: one block for the object and its arrays, the buffers
// and the wave tile made once, the parameters eased towards their targets, and each
// frame's collect of the finished wave image and kick of the next.
#include "engine/environment/StatisticalOcean.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/environment/WaterPatchStrips.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/TextureContext.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/Hair.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kOceanAllocTag = 27;
// 100 x float epsilon: the ocean's "is zero".
constexpr float kOceanTiny = 0.0011920929f;
constexpr std::uint32_t kOceanWriteDiscard = 3;

// Element types 2 (three floats), 10 (two halves), 1 (two floats); usages 0 POSITION,
// 5 TEXCOORD.
constexpr S_VERTEX_ELEMENT kOceanPatchElements[4] = {
    {0, 0, 2, 0, 0, 0}, {0, 12, 10, 0, 5, 0}, {1, 0, 1, 0, 5, 1}, {2, 0, 10, 0, 5, 2}};

float OceanLength3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Must add up to exactly what Create hands out through take: five ring arrays of 8-byte entries,
// one 8-byte pointer per instance and one float per level. A ring of 3, capacity 100 and 4 levels
// need 120 + 800 + 16 = 936 bytes after the object.
std::uint64_t OceanBlockSize(std::uint32_t ring, std::uint32_t capacity, std::uint32_t lodCount) {
    return sizeof(CStatisticalOcean) + std::uint64_t{ring} * 8 * 5 + std::uint64_t{capacity} * 8 +
           std::uint64_t{lodCount} * 4;
}

// fmod that keeps the offset at 0 when there is nothing to wrap by.
float WrapOceanOffset(float offset, float wrap) { return wrap > 0.0f ? std::fmod(offset, wrap) : 0.0f; }

} // namespace

// Five times the square of the number of smaller tile sides that fit the draw distance, rounded
// up. A distance of 1000 with tiles of 100 by 200 gives 10 per side and 500 instances. A size that
// is zero, negative or not a number gives 0, which Create refuses.
std::uint32_t GetOceanInstanceCapacity(float drawDistance, float sizeX, float sizeZ) {
    const float smaller = sizeX < sizeZ ? sizeX : sizeZ;
    if (!(smaller > 0.0f)) return 0;
    const double ratio = std::ceil(static_cast<double>(drawDistance) / smaller);
    // Caught before the conversion to an integer, which is undefined for values out of range.
    // Below this limit 5 * side * side fits easily in 64 bits.
    if (!(ratio < 65536.0)) return kOceanMaxInstances;
    const std::uint64_t side = ratio > 0.0 ? static_cast<std::uint64_t>(ratio) : 0;
    const std::uint64_t capacity = 5 * side * side;
    return capacity > kOceanMaxInstances ? kOceanMaxInstances : static_cast<std::uint32_t>(capacity);
}

CStatisticalOcean* CStatisticalOcean::Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, std::uint32_t n,
                                             std::uint32_t m, float sizeX, float sizeZ, float period,
                                             std::uint32_t lodCount, float drawDistance, std::uint32_t ringSize,
                                             const OceanSimulationOptions& options, IMemoryAllocator* temporary) {
    if (!device || ringSize == 0 || lodCount == 0 || !(drawDistance > 0.0f)) return nullptr;
    if (!allocator) {
        CDX11System* system = GetSystem();
        if (!system) return nullptr;
        allocator = system->m_allocator;
    }
    const std::uint32_t capacity = GetOceanInstanceCapacity(drawDistance, sizeX, sizeZ);
    if (capacity < 2) return nullptr;
    // Zeroed memory matters: the arrays behind the object start as null pointers and zero fences,
    // so the destructor can run after Initialize has stopped halfway.
    void* block = allocator->AllocAlignedZeroed(OceanBlockSize(ringSize, capacity, lodCount), 16,
                                                S_ALLOC_INFO{kOceanAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* ocean = new (block) CStatisticalOcean;
    ocean->m_refCount = 1;
    ocean->m_allocator = allocator;
    AddRefLocked(device);
    ocean->m_device = device;
    // The arrays follow the object in the block: pointers first, distances last.
    auto* cursor = reinterpret_cast<std::uint8_t*>(ocean + 1);
    // Hands out consecutive pieces of the block. The 8-byte arrays come before the floats so that
    // no padding is needed; a new array also has to be counted in OceanBlockSize.
    auto take = [&cursor](std::uint64_t bytes) {
        std::uint8_t* at = cursor;
        cursor += bytes;
        return at;
    };
    ocean->m_vertexBuffers = reinterpret_cast<CDX11VertexStream**>(take(8ull * ringSize));
    ocean->m_drawFences = reinterpret_cast<std::uint64_t*>(take(8ull * ringSize));
    ocean->m_drawFenceFrames = reinterpret_cast<std::uint64_t*>(take(8ull * ringSize));
    ocean->m_quadBuffers = reinterpret_cast<CDX11VertexStream**>(take(8ull * ringSize));
    ocean->m_instanceBuffers = reinterpret_cast<CDX11VertexStream**>(take(8ull * ringSize));
    ocean->m_drawRanges = reinterpret_cast<const S_PATCH_RANGE**>(take(8ull * capacity));
    ocean->m_lodDistances = reinterpret_cast<float*>(take(4ull * lodCount));
    if (!ocean->Initialize(device, n, m, sizeX, sizeZ, period, lodCount, drawDistance, ringSize, capacity, options,
                           temporary)) {
        ReleaseRefLocked(ocean);
        return nullptr;
    }
    return ocean;
}

// May return false at any step without cleaning up, because Create then drops its reference and
// the destructor releases whatever exists.
bool CStatisticalOcean::Initialize(CDX11GraphicsDevice* device, std::uint32_t n, std::uint32_t m, float sizeX,
                                   float sizeZ, float period, std::uint32_t lodCount, float drawDistance,
                                   std::uint32_t ringSize, std::uint32_t capacity,
                                   const OceanSimulationOptions& options, IMemoryAllocator* temporary) {
    m_drawDistance = m_maxDrawDistance = drawDistance;
    // The ring size is stored before the first buffer is made, since the destructor uses it to
    // find the buffers to release.
    m_sizeX = sizeX, m_sizeZ = sizeZ, m_period = period, m_ringSize = ringSize;
    m_n = n, m_m = m, m_lodCount = lodCount, m_instanceCapacity = capacity;
    const float larger = sizeX > sizeZ ? sizeX : sizeZ;
    const float band = drawDistance / static_cast<float>(lodCount);
    m_lodDistances[0] = 0.0f;
    // Half the larger tile side is added to every level but the first. For a distance of 1000, 4
    // levels and a side of 200 the band is 250 and the distances are 0, 350, 600 and 850.
    for (std::uint32_t i = 1; i < lodCount; ++i) m_lodDistances[i] = static_cast<float>(i) * band + larger * 0.5f;
    const float extent = larger / band + 1.0f;
    // The levels that one tile side can span, plus one: a side of 600 over bands of 250 gives 3.4,
    // cut to 3. The limit is the largest float below 2^32, so the cast stays defined.
    const std::uint32_t maxLodDifference = extent < 4294967040.0f ? static_cast<std::uint32_t>(extent) : 0xFFFFFF00u;
    m_patchIndexCount = CountAllPatchIndices(n, m, lodCount, maxLodDifference, false);
    if (m_patchIndexCount == kWaterTooManyIndices || m_patchIndexCount == 0) return false;

    // The grid has n + 1 by m + 1 vertices and a border one vertex wide on every side, hence the +
    // 3. For n = m = 64 that is 67 * 67 = 4489 vertices.
    const std::uint64_t vertexBytes = std::uint64_t{n + 3} * (m + 3) * sizeof(S_WATER_VERTEX);
    m_gpuSimulation = options.compute ? 1 : 0;
    for (std::uint32_t i = 0; i < ringSize; ++i) {
        // The compute path needs a buffer the GPU can write, while the other path gets its
        // vertices copied in by Update.
        m_vertexBuffers[i] = m_gpuSimulation ? device->CreateStreamOutVertexStream(nullptr, vertexBytes, 0)
                                             : device->CreateVertexStream(nullptr, vertexBytes, 1);
        m_quadBuffers[i] = device->CreateVertexStream(nullptr, 4 * sizeof(S_WATER_VERTEX), 1);
        m_instanceBuffers[i] = device->CreateVertexStream(nullptr, std::uint64_t{capacity} * 8, 1);
        m_drawFences[i] = 0;
        if (!m_vertexBuffers[i] || !m_quadBuffers[i] || !m_instanceBuffers[i]) return false;
    }
    // Both declarations are prefixes of one element table: two elements for the simulation, three
    // with the instance stream. EnableSurfaceTexcoords uses all four, so the order of the table
    // must not change.
    m_patchDeclaration = device->CreateVertexDeclaration(kOceanPatchElements, 3);
    m_simulationDeclaration = device->CreateVertexDeclaration(kOceanPatchElements, 2);
    if (!m_patchDeclaration || !m_simulationDeclaration) return false;

    const bool shortIndices = UsesShortWaterIndices(n, m);
    const std::uint64_t indexBytes = std::uint64_t{m_patchIndexCount} * (shortIndices ? 2 : 4);
    m_patchIndices = device->CreateIndexStream(nullptr, indexBytes, shortIndices ? 1 : 2, 0);
    const std::uint16_t quadIndices[4] = {0, 2, 1, 3};
    m_quadIndices = device->CreateIndexStream(quadIndices, sizeof quadIndices, 1, 0);
    if (!m_patchIndices || !m_quadIndices) return false;

    // With a temporary allocator the indices are built in scratch memory and copied over; without
    // one, or when it has no room, the tile builds them straight in the locked index stream.
    void* scratch = temporary ? temporary->Alloc(indexBytes + 8, S_ALLOC_INFO{kOceanAllocTag, 0, 0}) : nullptr;
    void* indexMemory = scratch;
    if (!scratch) m_patchIndices->LockAll(&indexMemory, kOceanWriteDiscard);
    if (indexMemory)
        m_tile = CDX11ChoppyWaterTile::Create(m_allocator, indexMemory, n, m, sizeX, sizeZ, period, lodCount,
                                              maxLodDifference, m_patchIndexCount, options);
    if (scratch) {
        void* locked = nullptr;
        m_patchIndices->LockAll(&locked, kOceanWriteDiscard);
        // Copied only when the tile exists, since the scratch indices are filled by its creation.
        // Unlocking and freeing happen either way.
        if (locked && m_tile) std::memcpy(locked, scratch, indexBytes);
        if (locked) m_patchIndices->Unlock();
        temporary->Free(scratch);
    } else if (indexMemory) {
        // The direct path unlocks here even when the tile could not be made; the check for the
        // tile comes afterwards.
        m_patchIndices->Unlock();
    }
    if (!m_tile) return false;
    if (m_gpuSimulation && !m_tile->CreateGpuResources(device)) return false;
    return true;
}

// Also serves a half-built ocean, so each array and each object is tested before it is released.
CStatisticalOcean::~CStatisticalOcean() {
    auto drop = [](auto*& object) {
        if (object) ReleaseRefLocked(object);
        object = nullptr;
    };
    for (std::uint32_t i = 0; i < m_ringSize; ++i) {
        if (m_vertexBuffers) drop(m_vertexBuffers[i]);
        if (m_quadBuffers) drop(m_quadBuffers[i]);
        if (m_instanceBuffers) drop(m_instanceBuffers[i]);
    }
    drop(m_gridTexcoords);
    drop(m_surfaceTextures);
    drop(m_waveNoiseTextures);
    drop(m_bubbleReflectanceTextures);
    drop(m_bubbleTextures);
    drop(m_patchDeclarationUv);
    drop(m_patchDeclaration);
    drop(m_simulationDeclaration);
    drop(m_patchIndices);
    drop(m_quadIndices);
    // The tile stops its workers when it goes.
    drop(m_tile);
    // Last, because the buffers and declarations above were created from this device.
    drop(m_device);
}

void CStatisticalOcean::Destroy() {
    // The allocator is read before the destructor ends the object's life. The single Free also
    // returns the arrays, which lie in the same block.
    IMemoryAllocator* allocator = m_allocator;
    this->~CStatisticalOcean();
    allocator->Free(this);
}

// The texcoord stream itself is the switch: RunTransitions scrolls the surface texture only while
// it exists. Turning the feature off drops the stream but keeps the declaration for the next time,
// and turning it on twice builds nothing new.
bool CStatisticalOcean::EnableSurfaceTexcoords(bool enable, IMemoryAllocator* temporary) {
    if (!enable) {
        if (m_gridTexcoords) ReleaseRefLocked(m_gridTexcoords);
        m_gridTexcoords = nullptr;
        return true;
    }
    if (!m_patchDeclarationUv) {
        m_patchDeclarationUv = m_device->CreateVertexDeclaration(kOceanPatchElements, 4);
        if (!m_patchDeclarationUv) return false;
    }
    if (m_gridTexcoords) return true;
    const std::uint32_t columns = m_n + 3, rows = m_m + 3;
    const std::uint64_t bytes = std::uint64_t{columns} * rows * 4;
    m_gridTexcoords = m_device->CreateVertexStream(nullptr, bytes, 0);
    if (!m_gridTexcoords) return false;
    void* scratch = temporary ? temporary->Alloc(bytes, S_ALLOC_INFO{kOceanAllocTag, 0, 0}) : nullptr;
    void* target = scratch;
    if (!scratch) m_gridTexcoords->LockAll(&target, kOceanWriteDiscard);
    if (!target) return false;
    auto* uv = static_cast<std::uint16_t*>(target);
    auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c) {
            // Shifts by one for the border vertex. With n = 64, column 1 gives 0, column 33 gives
            // 0.5 and column 65 gives 1; the border columns 0 and 66 are clamped to the same 0 and
            // 1.
            const float u = clamp01((static_cast<float>(c) - 1.0f) / static_cast<float>(m_n));
            const float v = clamp01((static_cast<float>(r) - 1.0f) / static_cast<float>(m_m));
            // Two halves per vertex, which is the 4 bytes counted in the stream's size and the
            // element type declared for stream 2.
            uv[2 * (r * columns + c)] = FloatToHalf(u);
            uv[2 * (r * columns + c) + 1] = FloatToHalf(v);
        }
    if (scratch) {
        void* locked = nullptr;
        m_gridTexcoords->LockAll(&locked, kOceanWriteDiscard);
        if (locked) std::memcpy(locked, scratch, bytes);
        temporary->Free(scratch);
        if (!locked) return false;
    }
    // Reached with the stream locked on both paths, either from the direct lock or from the copy.
    m_gridTexcoords->Unlock();
    return true;
}

// One bit per parameter, so several immediate changes can wait for the same cycle to finish.
enum : std::uint32_t {
    kPendingWind = 1, kPendingWaveHeight = 2, kPendingChoppiness = 4, kPendingGravity = 8, kPendingSmallWave = 16,
    kPendingExponent = 32
};

// Each parameter setter has three ways. An eased change stores the whole distance from the tile's
// present value, of which RunTransitions adds a share per frame. An immediate one goes straight to
// an idle tile, or waits in m_pending while a cycle is in flight, because the tile is computing
// with the old value. Repeating the present target returns at once and does not restart the ease.
void CStatisticalOcean::SetWaveHeight(float value, bool immediate) {
    if (value == m_waveHeightTarget) return;
    m_waveHeightTarget = value;
    if (!immediate) m_waveHeightStep = value - m_tile->m_waveAmplitude;
    else if (m_tile->IsCycleInFlight()) m_pending.waveHeight = value, m_pending.mask |= kPendingWaveHeight;
    else m_tile->SetWaveAmplitude(value);
}

// Works like SetWaveHeight, but choppiness is the one pending value that does not mark the
// spectrum as dirty when it is applied.
void CStatisticalOcean::SetChoppiness(float value, bool immediate) {
    if (value == m_choppinessTarget) return;
    m_choppinessTarget = value;
    if (!immediate) m_choppinessStep = value - m_tile->m_fChoppyFactor;
    else if (m_tile->IsCycleInFlight()) m_pending.choppiness = value, m_pending.mask |= kPendingChoppiness;
    else m_tile->SetChoppyFactor(value);
}

void CStatisticalOcean::SetGravity(float value, bool immediate) {
    if (value == m_gravityTarget) return;
    m_gravityTarget = value;
    if (!immediate) m_gravityStep = value - m_tile->m_fGravity;
    else if (m_tile->IsCycleInFlight()) m_pending.gravity = value, m_pending.mask |= kPendingGravity;
    else m_tile->SetGravity(value);
}

void CStatisticalOcean::SetSmallWaveLength(float value, bool immediate) {
    if (value == m_smallWaveTarget) return;
    m_smallWaveTarget = value;
    if (!immediate) m_smallWaveStep = value - m_tile->m_fSmallWavesSupressLength;
    else if (m_tile->IsCycleInFlight()) m_pending.smallWaveLength = value, m_pending.mask |= kPendingSmallWave;
    else m_tile->SetSmallWavesSupressLength(value);
}

// Not covered by SetWindAndWaves, so a change of the exponent needs its own call.
void CStatisticalOcean::SetDirectionalExponent(float value, bool immediate) {
    if (value == m_exponentTarget) return;
    m_exponentTarget = value;
    if (!immediate) m_exponentStep = value - m_tile->m_fDirectionalDependence;
    else if (m_tile->IsCycleInFlight()) m_pending.exponent = value, m_pending.mask |= kPendingExponent;
    else m_tile->SetDirectionalDependence(value);
}

void CStatisticalOcean::SetWind(const Vector4& wind, bool immediate) {
    if (wind.x == m_windTarget.x && wind.y == m_windTarget.y && wind.z == m_windTarget.z && wind.w == m_windTarget.w)
        return;
    // The wind is kept horizontal: y is dropped, while w is carried along and takes no part in the
    // speed.
    const Vector4 target{wind.x, 0.0f, wind.z, wind.w};
    m_windTarget = target;
    m_windSpeedTarget = OceanLength3(target);
    if (immediate) {
        if (m_tile->IsCycleInFlight()) m_pending.wind = target, m_pending.mask |= kPendingWind;
        else m_tile->SetWind(target);
        return;
    }
    const Vector4& current = m_tile->m_vWind;
    const float currentSpeed = OceanLength3(current);
    m_windSpeedStep = m_windSpeedTarget - currentSpeed;
    // Its sign gives the direction of the turn, matching the rotation in RunTransitions. From a
    // wind along +z to one along +x it is positive, so the step is +90 degrees.
    const float cross = target.x * current.z - current.x * target.z;
    float cosine = 0.0f;
    if (m_windSpeedTarget != 0.0f && currentSpeed != 0.0f) {
        cosine = (target.x * current.x + target.y * current.y + target.z * current.z) / (m_windSpeedTarget * currentSpeed);
        // Rounding can push the quotient just past 1 or -1, where acos returns not-a-number.
        cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
    }
    // The winds are parallel, opposite, or one of them is still. Opposite winds turn by half a
    // circle; in the other cases the cosine is not negative and there is no turn.
    if (cross == 0.0f) m_windTurnStep = cosine < 0.0f ? mathconst::kPi : 0.0f;
    else m_windTurnStep = cross > 0.0f ? std::acos(cosine) : -std::acos(cosine);
}

// Must run while the tile is idle, so Update calls it after the finished cycle has been collected
// and before the next one gets its time.
void CStatisticalOcean::ApplyPendingImmediate() {
    const std::uint32_t mask = m_pending.mask;
    if (!mask) return;
    CDX11ChoppyWaterTile& tile = *m_tile;
    if (mask & kPendingWind) tile.SetWind(m_pending.wind);
    if (mask & kPendingWaveHeight) tile.SetWaveAmplitude(m_pending.waveHeight);
    if (mask & kPendingChoppiness) tile.SetChoppyFactor(m_pending.choppiness);
    if (mask & kPendingGravity) tile.SetGravity(m_pending.gravity);
    if (mask & kPendingSmallWave) tile.SetSmallWavesSupressLength(m_pending.smallWaveLength);
    if (mask & kPendingExponent) tile.SetDirectionalDependence(m_pending.exponent);
    // Set during the cycle just collected, they were meant for the image it left idle,
    // which the coming kick computes.
    if (mask & ~kPendingChoppiness) tile.m_spectrumDirty[tile.m_currentBuffer] = 1;
    m_pending.mask = 0;
}

void CStatisticalOcean::SetWindAndWaves(const Vector4& wind, float waveHeight, float choppiness, float smallWaveLength,
                                        float gravity, bool immediate) {
    SetWind(wind, immediate);
    SetWaveHeight(waveHeight, immediate);
    SetChoppiness(choppiness, immediate);
    SetSmallWaveLength(smallWaveLength, immediate);
    SetGravity(gravity, immediate);
}

// A wrap of 0 switches scrolling off along that axis, because WrapOceanOffset then returns 0.
void CStatisticalOcean::SetSurfaceTexture(CDX11TexContext* list, std::int32_t index, float wrapX, float wrapZ) {
    ReplaceOceanReference(m_surfaceTextures, list);
    m_surfaceTextureIndex = index;
    m_surfaceWrapX = wrapX;
    m_surfaceWrapZ = wrapZ;
}

void CStatisticalOcean::SetBubbleSpawnPoints(const S_BUBBLE_SPAWN_POINT* records, std::uint32_t count) {
    const std::uint32_t copied = records ? (count < kBubbleSpawnPoints ? count : kBubbleSpawnPoints) : 0;
    // Entries past the copied ones are cleared, so points from an earlier, longer list do not
    // linger. A null list clears them all.
    for (std::uint32_t i = 0; i < kBubbleSpawnPoints; ++i)
        m_spawnPoints[i] = i < copied ? records[i] : S_BUBBLE_SPAWN_POINT{0.0f, 0.0f, 0.0f, 0.0f};
    m_spawnPointCount = count;
}

// The order is fixed: move to a vertex buffer no draw is using, collect the finished image, apply
// waiting changes, ease the parameters, then set the time for the next cycle. Changing parameters
// before the collect would touch a tile whose cycle may still be running.
bool CStatisticalOcean::Update(float dt) {
    m_vertexRing = (m_vertexRing + 1) % m_ringSize;
    if (m_drawFences[m_vertexRing] != 0) {
        // Waits only for a fence recorded in the device's current frame; one from an earlier frame
        // is just cleared. A fence of 0 means the buffer has no draw to wait for.
        if (m_drawFenceFrames[m_vertexRing] == m_device->m_frameCounter) m_device->WaitDisplayList(m_drawFences[m_vertexRing]);
        m_drawFences[m_vertexRing] = 0;
    }
    if (m_gpuSimulation) {
        m_tile->ReadBackVertices();
    } else {
        CDX11VertexStream* buffer = m_vertexBuffers[m_vertexRing];
        void* target = nullptr;
        buffer->LockAll(&target, kOceanWriteDiscard);
        // Called even when the lock gave no memory, so the cycle is still completed and swapped;
        // only the copy is left out.
        m_tile->WaitAndSwapBuffers();
        if (target) {
            std::memcpy(target, m_tile->GetCompleteVertices(), std::uint64_t{m_tile->GetVertexCount()} * sizeof(S_WATER_VERTEX));
            buffer->Unlock();
        }
    }
    // Comes before RunTransitions, so an immediate value already equals its target there and is
    // not eased.
    ApplyPendingImmediate();
    m_time += dt;
    RunTransitions(dt);
    // The waves repeat after one period, so only the remainder is passed on: with a period of 10,
    // time 23.5 becomes 3.5. Wrapping before the cast to float keeps small steps exact enough
    // after a long run.
    const double t = std::fmod(m_time, static_cast<double>(m_period));
    m_tile->SetTime(static_cast<float>(t));
    // The tile has two buffers, and the exclusive or picks the one not about to be computed, so
    // the bounds belong to the image just collected.
    m_surfaceBounds = m_tile->m_bounds[m_tile->m_currentBuffer ^ 1u];
    return true;
}

void CStatisticalOcean::RunTransitions(float dt) {
    // The share of the whole change made this frame: dt 0.5 with a transition time of 2 gives
    // 0.25. A time of 0 or less gives 1, which completes the change in one step.
    const float rate = m_transitionTime > 0.0f ? dt / m_transitionTime : 1.0f;
    CDX11ChoppyWaterTile& tile = *m_tile;
    const Vector4 current = tile.m_vWind;
    if (std::memcmp(&current, &m_windTarget, sizeof current) != 0) {
        const float speed = OceanLength3(current);
        const float step = m_windSpeedStep * rate;
        const float angle = m_windTurnStep * rate;
        Vector4 next;
        if (speed < -kOceanTiny || speed > kOceanTiny) {
            // Speed and direction are eased apart, so a turning wind does not weaken on the way.
            // From speed 4 with a step of 2 and a rate of 0.25 the new speed is 4.5 and the scale
            // 1.125.
            const float scale = (speed + step) / speed;
            const Vector4 scaled{current.x * scale, current.y * scale, current.z * scale, current.w * scale};
            const float c = std::cos(angle), s = std::sin(angle);
            next = Vector4{c * scaled.x + s * scaled.z, scaled.y, scaled.z * c - scaled.x * s, scaled.w};
        } else {
            // A still wind has no direction to scale or turn, so it starts as a share of the
            // target vector.
            next = Vector4{m_windTarget.x * rate, m_windTarget.y * rate, m_windTarget.z * rate, m_windTarget.w * rate};
        }
        // The remaining speed or the remaining turn now has the opposite sign to its step, so the
        // target was passed. Taking the target itself makes the two winds identical, which is what
        // ends the transition at the byte comparison above.
        if ((m_windSpeedTarget - (speed + step)) * m_windSpeedStep < 0.0f ||
            (next.z * m_windTarget.x - next.x * m_windTarget.z) * m_windTurnStep < 0.0f)
            next = m_windTarget;
        tile.SetWind(next);
    }
    auto ease = [rate](float current, float target, float step) {
        const float next = current + step * rate;
        // Works for rising and falling values alike, as the product is negative only after an
        // overshoot. From 1 to 3 with a step of 2 and a rate of 0.4 the values are 1.8, 2.6 and
        // then 3 in place of 3.4.
        return (target - next) * step < 0.0f ? target : next;
    };
    if (tile.m_waveAmplitude != m_waveHeightTarget)
        tile.SetWaveAmplitude(ease(tile.m_waveAmplitude, m_waveHeightTarget, m_waveHeightStep));
    if (tile.m_fChoppyFactor != m_choppinessTarget)
        tile.SetChoppyFactor(ease(tile.m_fChoppyFactor, m_choppinessTarget, m_choppinessStep));
    if (tile.m_fGravity != m_gravityTarget) tile.SetGravity(ease(tile.m_fGravity, m_gravityTarget, m_gravityStep));
    if (tile.m_fSmallWavesSupressLength != m_smallWaveTarget)
        tile.SetSmallWavesSupressLength(ease(tile.m_fSmallWavesSupressLength, m_smallWaveTarget, m_smallWaveStep));
    if (tile.m_fDirectionalDependence != m_exponentTarget)
        tile.SetDirectionalDependence(ease(tile.m_fDirectionalDependence, m_exponentTarget, m_exponentStep));

    // The wind as eased so far, not its target, so the normal map and the scrolling turn gradually
    // with it.
    const Vector4& wind = tile.m_vWind;
    const float windLength = OceanLength3(wind);
    const bool hasWind = windLength < -kOceanTiny || windLength > kOceanTiny;
    if (m_angleFollowsWind && hasWind) {
        const Vector4 d{wind.x / windLength, wind.y / windLength, wind.z / windLength, 0.0f};
        const Vector4& ref = m_referenceDirection;
        float dot = d.x * ref.x + d.y * ref.y + d.z * ref.z;
        dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
        const float side = d.x * ref.z - ref.x * d.z;
        // acos gives no sign, so the side of the reference supplies it; when the two are in line,
        // the dot product decides. With the reference along +z, a wind along +x gives 90 degrees,
        // one along -x gives -90 and one along -z gives -180.
        const float sign = (side < -kOceanTiny || side > kOceanTiny) ? side : dot;
        const float degrees = std::acos(dot) * 57.29578f;
        m_normalMapAngle = sign < 0.0f ? -degrees : degrees;
    }
    if (m_scrollFollowsWind && hasWind) {
        const float speed = OceanLength3(m_scrollVelocity);
        // Takes only the direction from the wind; the scroll keeps its own speed.
        m_scrollVelocity = Vector4{wind.x / windLength * speed, wind.y / windLength * speed,
                                   wind.z / windLength * speed, wind.w};
    }
    if (m_gridTexcoords) {
        // fmod keeps the sign, so offsets lie between -wrap and wrap. With a wrap of 10, an offset
        // of -9.9 less 0.3 becomes -0.2.
        m_scrollOffsetX = WrapOceanOffset(m_scrollOffsetX - dt * m_scrollVelocity.x, m_surfaceWrapX);
        m_scrollOffsetZ = WrapOceanOffset(m_scrollOffsetZ - dt * m_scrollVelocity.z, m_surfaceWrapZ);
    }
    if (m_waveNoiseTextures) StepBubbleWaves(dt);
    m_waveBlock.waveParameter.z += dt;
}

void CStatisticalOcean::GetHeight(Vector4* position) const {
    m_tile->GetHeight(position);
    // The tile's heights are relative to the resting surface, so the water level is added on top.
    position->y += m_waterLevel;
}

void CStatisticalOcean::GetHeightAndNormal(Vector4* position, Vector4* normal) const {
    m_tile->GetHeightAndNormal(position, normal);
    position->y += m_waterLevel;
}

// Measures distance along the horizontal view direction, not straight to the point. With a draw
// distance of 1000, a point 250 ahead gets 0.75, one beside or behind the eye 1, and one past the
// limit 0. A camera looking straight down has no horizontal direction and gives 1 everywhere.
float CStatisticalOcean::GetAttenuation(const Vector4& p, const S_CAMERA& view) const {
    float ux = view.target.x - view.eye.x, uz = view.target.z - view.eye.z;
    const float length = std::sqrt(ux * ux + uz * uz);
    if (length > 0.0f) ux /= length, uz /= length;
    const float along = (p.x - view.eye.x) * ux + (p.z - view.eye.z) * uz;
    const float factor = 1.0f - along / m_drawDistance;
    return factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
}

bool CStatisticalOcean::GetSurfaceHeight(Vector4* position, const S_CAMERA* view) const {
    if (!m_tile->GetSurfaceHeight(position)) return false;
    // Scaled before the water level is added, so distant waves flatten towards the resting surface
    // and not towards height 0.
    if (view) position->y *= GetAttenuation(*position, *view);
    position->y += m_waterLevel;
    return true;
}

bool CStatisticalOcean::GetSurfaceHeightAndNormal(Vector4* position, Vector4* normal, const S_CAMERA* view) const {
    if (!m_tile->GetSurfaceHeightAndNormal(position, normal)) return false;
    if (view) {
        const float factor = GetAttenuation(*position, *view);
        position->y *= factor;
        normal->x *= factor;
        normal->z *= factor;
        // Rebuilds y so the normal keeps unit length. At a factor of 0.5, (0.6, 0.8, 0) becomes
        // about (0.3, 0.954, 0), and at 0 it points straight up. The test against zero guards the
        // root from rounding.
        const float rest = 1.0f - normal->x * normal->x - normal->z * normal->z;
        normal->y = std::sqrt(rest > 0.0f ? rest : 0.0f);
    }
    position->y += m_waterLevel;
    return true;
}

// The largest distance from the resting surface, up or down, in the image last collected by
// Update: bounds of -1.5 and 1.2 give 1.5. The water level is not included.
float CStatisticalOcean::GetMaxWaveHeight() const {
    const float top = std::fabs(m_surfaceBounds.maximum.y), bottom = std::fabs(m_surfaceBounds.minimum.y);
    return top > bottom ? top : bottom;
}

} // namespace fzgl
