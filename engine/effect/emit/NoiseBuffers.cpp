/*
 * Keeps one shared set of three immutable shader-resource buffers behind a user count. Acquiring
 * counts the caller first and then creates each buffer that is still null, seeding the value and
 * vector tables before their bytes are uploaded; releasing counts down and drops all three at
 * zero. The count and the pointers change only under the lock from EffectRandomLock. The pointer
 * getters take no lock, so a buffer is held for a caller only between its own acquire and release.
 */
#include "engine/effect/emit/NoiseBuffers.h"

#include "engine/core/Resource.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/Sync.h"

namespace fzgl {

namespace {

// Buffer element formats of the device's table and its immutable usage.
constexpr std::uint32_t kFormatR32G32B32A32Float = 0;
constexpr std::uint32_t kFormatR32Float = 23;
constexpr std::uint32_t kFormatR32Sint = 25;
constexpr std::uint32_t kUsageImmutable = 1;

std::uint32_t g_noiseUsers = 0;
CDX11Buffer* g_permutationBuffer = nullptr;
CDX11Buffer* g_valueBuffer = nullptr;
CDX11Buffer* g_vectorBuffer = nullptr;

void MakeBuffer(CDX11GraphicsDevice* device, CDX11Buffer*& buffer, const void* data, std::uint64_t bytes,
                std::uint32_t format) {
    // An existing buffer is kept, so repeated calls fill only the gaps; with a null device the
    // pointer stays null.
    if (buffer || !device) return;
    buffer = device->CreateBuffer(data, bytes, format, kUsageImmutable, plat::kBindShaderResource, false);
}

void DropBuffer(CDX11Buffer*& buffer) {
    if (buffer) ReleaseRefLocked(buffer);
    // Nulling the pointer is what lets a later acquisition create the buffer again.
    buffer = nullptr;
}

} // namespace

bool AcquireNoiseBuffers(CDX11GraphicsDevice* device) {
    plat::Lock lock(EffectRandomLock());
    // The caller is counted even if a buffer cannot be made, so every acquire needs its release.
    ++g_noiseUsers;
    MakeBuffer(device, g_permutationBuffer, NoisePermutation, sizeof NoisePermutation, kFormatR32Sint);
    if (!g_valueBuffer) {
        SeedNoiseValueTable(0); // builds nothing once the table exists
        MakeBuffer(device, g_valueBuffer, NoiseValueTable, sizeof NoiseValueTable, kFormatR32Float);
    }
    if (!g_vectorBuffer) {
        SeedNoiseVectorTable(0);
        MakeBuffer(device, g_vectorBuffer, NoiseVectorTable, sizeof NoiseVectorTable, kFormatR32G32B32A32Float);
    }
    return g_noiseUsers != 0;
}

std::uint32_t ReleaseNoiseBuffers() {
    plat::Lock lock(EffectRandomLock());
    // A release without an acquisition has nothing to give back.
    if (g_noiseUsers == 0) return 0;
    // With two users the first release answers 1 and keeps the buffers; the second answers 0 and
    // drops them.
    if (--g_noiseUsers == 0) {
        DropBuffer(g_permutationBuffer);
        DropBuffer(g_valueBuffer);
        DropBuffer(g_vectorBuffer);
    }
    return g_noiseUsers;
}

std::uint32_t NoiseUserCount() {
    plat::Lock lock(EffectRandomLock());
    return g_noiseUsers;
}
CDX11Buffer* NoisePermutationBuffer() { return g_permutationBuffer; }
CDX11Buffer* NoiseValueBuffer() { return g_valueBuffer; }
CDX11Buffer* NoiseVectorBuffer() { return g_vectorBuffer; }

} // namespace fzgl
