#include "game/effect/EffectFileTrial.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/graphics/GraphicsDevice.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "source/system/LogFile.h"

#include <cstring>

namespace Effect {

namespace {

// The variants without GPU particles: the trial builds no GPU element.
constexpr std::int32_t kTrialEffectDataFileId = 4369;
constexpr std::int32_t kTrialEffectMeshFileId = 4386;
constexpr int kTrialSteps = 120;

// Builds, steps and releases one object of the data: a file that verified must play.
// Counts the elements, the pool slots they were built with and, after the bursts the
// game fires when it plays an effect and two seconds of steps, the live particles.
bool PlayTrialEffect(const fzgl::CEffectData* data, fzgl::IMemoryAllocator* allocator, SEffectFileTrialCounts& counts) {
    fzgl::CEffectObject* object = fzgl::CEffectObject::CreateFromData(data, allocator, nullptr);
    if (object == nullptr) return data->GetContainerCount() == 0;
    for (std::uint32_t c = 0; c < object->GetContainerCount(); ++c) {
        fzgl::CEffectContainer& container = object->Container(c);
        for (std::uint32_t k = 0; k < container.m_childCount; ++k) {
            fzgl::CEffect* child = container.GetChild(k);
            if (child == nullptr || child->m_type != fzgl::kParticleEffectType) continue;
            std::uint8_t* block = static_cast<fzgl::CParticleEffect*>(child)->m_block;
            counts.elements += fzgl::BlockItemCount(block, fzgl::kElementTable);
            std::uint32_t live = 0, capacity = 0;
            fzgl::CountBlockParticles(block, &live, &capacity);
            counts.poolSlots += capacity;
        }
        // One burst at the container's origin, as playing the effect fires it.
        const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::uint8_t burst[24] = {};
        burst[0] = 1;
        burst[4] = 1; // a point, no direction
        const float* at = origin;
        std::memcpy(burst + 8, &at, sizeof(at));
        for (std::uint32_t k = 0; k < container.m_childCount; ++k) {
            fzgl::CEffect* child = container.GetChild(k);
            if (child == nullptr || child->m_type != fzgl::kParticleEffectType) continue;
            fzgl::BlockEmitAt(static_cast<fzgl::CParticleEffect*>(child)->m_block, reinterpret_cast<std::uintptr_t>(burst));
        }
        for (int step = 0; step < kTrialSteps; ++step) container.Step(1.0f / 60.0f);
        std::uint32_t live = 0, capacity = 0;
        container.GetParticleCounts(&live, &capacity);
        counts.liveParticles += live;
    }
    fzgl::ReleaseEffectRef(object);
    return true;
}

// One item: inflate, load, play. False when the item is refused.
bool TrialEffectItem(const std::uint8_t* item, std::uint32_t size, fzgl::IMemoryAllocator* allocator,
                     SEffectFileTrialCounts& counts) {
    CChunkedZlibBlob blob;
    blob.Attach(item, size);
    const std::uint32_t plain = blob.GetSize();
    if (plain == 0) return false;
    void* bytes = allocator->AllocAligned(plain, 16, fzgl::S_ALLOC_INFO{fzgl::kEffectAllocTag, 0, 0});
    if (bytes == nullptr) return false;
    bool ok = blob.DecodeInto(bytes);
    if (ok) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes, 0, plain);
        fzgl::CEffectData* data = fzgl::CEffectData::CreateEffectData(&stream, allocator);
        ok = data != nullptr && PlayTrialEffect(data, allocator, counts);
        if (data != nullptr) data->Destroy();
    }
    allocator->Free(bytes);
    return ok;
}

void TrialEffectData(SEffectFileTrialCounts& counts, fzgl::IMemoryAllocator* allocator) {
    CPackedContainer container;
    if (!container.LoadFile(0, kTrialEffectDataFileId)) {
        LogPrintf(GetLog(), "Effect Data Refused : %d\n", kTrialEffectDataFileId);
        ++counts.refused;
        return;
    }
    for (std::uint32_t i = 0; i < container.GetCountHeld(); ++i) {
        const std::uint32_t size = container.GetItemSize(i);
        const std::uint8_t* item = container.GetItem(i);
        if (size == 0 || item == nullptr) continue;
        if (TrialEffectItem(item, size, allocator, counts)) {
            ++counts.effectData;
        } else {
            LogPrintf(GetLog(), "Effect Data Refused : %u\n", i);
            ++counts.refused;
        }
    }
}

void TrialEffectMeshes(SEffectFileTrialCounts& counts, fzgl::IMemoryAllocator* allocator) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const std::uint32_t size = GetArchiveFileSize(kTrialEffectMeshFileId);
    if (device == nullptr || size == 0) return;
    void* bytes = ReadArchiveFile(kTrialEffectMeshFileId, nullptr, 0, 0, allocator);
    fzgl::CEffectMeshContainer* meshes = nullptr;
    if (bytes != nullptr) {
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes, 0, size);
        meshes = fzgl::CEffectMeshContainer::CreateEffectMeshContainer(device, &stream, allocator, nullptr);
        allocator->Free(bytes);
    }
    if (meshes == nullptr) {
        LogPrintf(GetLog(), "Effect Meshes Refused : %d\n", kTrialEffectMeshFileId);
        ++counts.refused;
        return;
    }
    counts.meshes += meshes->m_meshCount;
    fzgl::ReleaseRefLocked(meshes);
}

} // namespace

SEffectFileTrialCounts RunEffectFileTrial() {
    SEffectFileTrialCounts counts;
    fzgl::IMemoryAllocator* allocator = fzgl::EffectAllocatorOrSystem(nullptr);
    if (allocator == nullptr) return counts;
    fzgl::InstallParticleElementFamily();
    fzgl::InstallParticleEmitterFamilies();
    TrialEffectData(counts, allocator);
    TrialEffectMeshes(counts, allocator);
    LogPrintf(GetLog(), "Effects : %u effect data, %u meshes, %u refused, %u elements, %u pool slots, live particles %u\n",
              counts.effectData, counts.meshes, counts.refused, counts.elements, counts.poolSlots, counts.liveParticles);
    return counts;
}

} // namespace Effect
