// The render manager's shadow set: the arena its shadow objects live in, the mappers of
// each frame buffer and the seven channels whose workers fit them beside the step.
#include "game/render/RenderManager.h"
#include "game/render/RenderMath.h"

#include "engine/core/MemoryHeap.h"
#include "engine/core/Resource.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/ShadowMapChannel.h"
#include "engine/shadow/ShadowMapWorker.h"
#include "engine/shadow/ShadowMapper.h"
#include "engine/shadow/ShadowMapperFactory.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <algorithm>
#include <new>

namespace {

// Every mapper of the set takes the renderer's bias: scale 1, bias 0.0015, no derived
// slope term.
void SetRendererBias(fzgl::CShadowMapper* mapper) {
    // With these values UpdateShadowParamConstant writes 0.5 (half of 1.0) and 0.0015 into the
    // first two components, or both negated when the mapper's m_negateBias is set.
    mapper->m_constantBias = 1.0f;
    mapper->m_minSlopeBias = 0.0015f;
    mapper->m_slopeBiasScale = -1.0f;
}

// Has one entry for each of the four cascade records a mapper holds, although the set is created
// with a count of kCascadeCount, which is 2.
constexpr float kCascadeSplits[4] = {1500.0f, 6000.0f, 6000.0f, 6000.0f};
constexpr std::uint32_t kCascadeCount = 2;
constexpr std::uint32_t kResultReceivers = 1;
// Used both for the channels' caster limit and for the size of their results, so the two can't
// drift apart.
constexpr std::uint32_t kResultCasters = CRenderManager::kShadowRequestCasters;

} // namespace

// Starts with Terminate, so a repeated call rebuilds everything from nothing. The result of
// CreateShadowSet is dropped on purpose: the manager counts as initialised even without a complete
// shadow set, and users of the set must cope with null members.
void CRenderManager::Init() {
    Terminate();
    CreateWorkMemory();
    (void)CreateShadowSet();
    m_initialised = true;
}

void CRenderManager::Terminate() {
    m_initialised = false;
    ReleaseShadowSet();
    ReleaseWorkMemory();
    for (std::uint32_t& value : m_shadowValues) value = 0;
    // The pooled stage objects let their resources go; the objects stay for the next use.
    ResetStageModelPool();
}

// Builds the set in the order category lists, mappers, channels with their results. Each piece is
// stored in its member as soon as it exists, so a false return halfway leaves a partial set that
// ReleaseShadowSet can take down.
bool CRenderManager::CreateShadowSet(std::uint64_t arenaBytes) {
    // An existing arena counts as an existing set, complete or not. After a failure
    // ReleaseShadowSet has to run before another attempt can build anything.
    if (m_shadowArena != nullptr) return true;
    m_shadowArenaBlock = SystemHeapAllocAligned(16, arenaBytes);
    if (m_shadowArenaBlock == nullptr) return false;
    m_shadowArena = new (std::nothrow) fzgl::CMemoryAllocator;
    if (m_shadowArena == nullptr) {
        // ReleaseShadowSet returns early when there is no arena object, so the block must be freed
        // here.
        SystemHeapFree(m_shadowArenaBlock);
        m_shadowArenaBlock = nullptr;
        return false;
    }
    m_shadowArena->Initialize(m_shadowArenaBlock, arenaBytes, 4, 4, 16);
    fzgl::IMemoryAllocator* arena = m_shadowArena;
    if (!CreateCategoryLists()) return false;

    for (std::uint32_t b = 0; b < kBuffers; ++b) {
        // The mapper comes back with one reference, which the member owns until ReleaseShadowSet
        // drops it. The same holds for the cube and plain mappers below.
        auto* mapper = CreateShadowMapper<fzgl::CCascadeShadowMapper>(arena, fzgl::GetShadowBiasConstantTable(), 0);
        if (mapper == nullptr) return false;
        m_cascadeMappers[b] = mapper;
        SetCascadeSplits(mapper, kCascadeCount, kCascadeSplits);
        SetRendererBias(mapper);
    }
    for (std::uint32_t g = 0; g < kCubeGroups; ++g) {
        for (std::uint32_t b = 0; b < kBuffers; ++b) {
            auto* mapper = CreateShadowMapper<fzgl::CCubeShadowMapper>(arena, fzgl::GetCubeShadowConstantTable(), 0);
            if (mapper == nullptr) return false;
            m_cubeMappers[g][b] = mapper;
            SetRendererBias(mapper);
        }
    }
    for (std::uint32_t b = 0; b < kBuffers; ++b) {
        m_plainMappers[b] = CreateShadowMapper<fzgl::CShadowMapper>(arena, fzgl::GetShadowBiasConstantTable(), 0);
        if (m_plainMappers[b] == nullptr) return false;
        SetRendererBias(m_plainMappers[b]);
    }

    // A copy of the renderer's configuration, changed only in its caster limit to match the
    // results made below.
    fzgl::ShadowChannelConfig config = fzgl::kRendererShadowChannelConfig;
    config.maxCasters = kResultCasters;
    // Makes one result for each frame buffer and stops at the first failure. Those already made
    // stay in the array for the release.
    const auto makeResults = [](fzgl::CShadowMapChannel* channel, fzgl::CShadowMapChannelResult** results) {
        for (std::uint32_t b = 0; b < kBuffers; ++b) {
            results[b] = channel->CreateResult(kResultReceivers, kResultCasters);
            if (results[b] == nullptr) return false;
        }
        return true;
    };
    m_cascadeChannel =
        fzgl::CreateShadowMapChannel(fzgl::EShadowChannelKind::kCascade, config, arena);
    if (m_cascadeChannel == nullptr || !makeResults(m_cascadeChannel, m_cascadeResults)) return false;
    for (std::uint32_t g = 0; g < kCubeGroups; ++g) {
        m_cubeChannels[g] =
            fzgl::CreateShadowMapChannel(fzgl::EShadowChannelKind::kCube, config, arena);
        if (m_cubeChannels[g] == nullptr || !makeResults(m_cubeChannels[g], m_cubeResults[g])) return false;
    }
    m_uniformChannel =
        fzgl::CreateShadowMapChannel(fzgl::EShadowChannelKind::kUniform, config, arena);
    if (m_uniformChannel == nullptr) return false;
    // The uniform channel's results are made like the cascade ones: the larger kind's
    // results serve the smaller kind.
    return makeResults(m_cascadeChannel, m_uniformResults);
}

// Stops all workers first, then gathers the figures for the log, then releases in the reverse of
// the creation order. Null members are skipped throughout, so a partly built set goes the same
// way.
void CRenderManager::ReleaseShadowSet() {
    if (m_shadowArena == nullptr) return;
    // Slot 0 is the cascade channel, the cube channels follow, and the uniform channel is last.
    // The totals below depend on this order.
    fzgl::CShadowMapChannel* channels[2 + kCubeGroups] = {m_cascadeChannel};
    for (std::uint32_t g = 0; g < kCubeGroups; ++g) channels[1 + g] = m_cubeChannels[g];
    channels[1 + kCubeGroups] = m_uniformChannel;
    std::uint64_t fitted[3] = {};
    // The least value starts at the maximum so that the first channel replaces it. The log line is
    // written only when at least one worker was stopped, so the starting value is never printed.
    std::uint64_t least = ~0ull, most = 0, reserved = 0;
    std::uint32_t workers = 0;
    for (std::uint32_t c = 0; c < 2 + kCubeGroups; ++c) {
        fzgl::CShadowMapChannel* channel = channels[c];
        if (channel == nullptr) continue;
        // Stopped ahead of the release, so their stack use can be read.
        channel->StopWorker();
        ++workers;
        // With seven channels, slot 0 adds to the cascade total, slots 1 to 5 to the cube total
        // and slot 6 to the uniform total.
        fitted[c == 0 ? 0 : c <= kCubeGroups ? 1 : 2] += channel->Processed();
        least = std::min(least, channel->StackHighWater());
        most = std::max(most, channel->StackHighWater());
        reserved = std::max(reserved, channel->StackSize());
    }
    // Counted here because ReleaseCategoryLists below empties the slots.
    std::uint32_t lists = 0;
    for (const auto& view : m_categoryLists) {
        for (const CDisplayListMgr::SDisplayListBase* list : view) lists += list != nullptr ? 1u : 0u;
    }
    if (workers > 0) {
        LogPrintf(GetLog(),
                  "Render Manager : shadow set released (%u display lists), %u channel workers stopped (stack "
                  "high-water %llu .. %llu of %llu bytes) after fitting %llu cascade, %llu cube, %llu uniform "
                  "requests\n",
                  lists, workers, static_cast<unsigned long long>(least), static_cast<unsigned long long>(most),
                  static_cast<unsigned long long>(reserved), static_cast<unsigned long long>(fitted[0]),
                  static_cast<unsigned long long>(fitted[1]), static_cast<unsigned long long>(fitted[2]));
    }
    const auto releaseResults = [](fzgl::CShadowMapChannelResult** results) {
        for (std::uint32_t b = 0; b < kBuffers; ++b) {
            if (results[b] != nullptr) results[b]->Release();
            results[b] = nullptr;
        }
    };
    const auto releaseChannel = [](fzgl::CShadowMapChannel*& channel) {
        if (channel != nullptr) channel->Release();
        channel = nullptr;
    };
    // Each channel goes before its own results. The uniform results were made by the cascade
    // channel, which is still there when they are released.
    releaseChannel(m_uniformChannel);
    releaseResults(m_uniformResults);
    for (std::uint32_t g = kCubeGroups; g-- > 0;) {
        releaseChannel(m_cubeChannels[g]);
        releaseResults(m_cubeResults[g]);
    }
    releaseChannel(m_cascadeChannel);
    releaseResults(m_cascadeResults);
    for (std::uint32_t b = kBuffers; b-- > 0;) {
        if (m_plainMappers[b] != nullptr) fzgl::ReleaseRefLocked(m_plainMappers[b]);
        m_plainMappers[b] = nullptr;
    }
    for (std::uint32_t g = kCubeGroups; g-- > 0;) {
        for (std::uint32_t b = kBuffers; b-- > 0;) {
            if (m_cubeMappers[g][b] != nullptr) fzgl::ReleaseRefLocked(m_cubeMappers[g][b]);
            m_cubeMappers[g][b] = nullptr;
        }
    }
    for (std::uint32_t b = kBuffers; b-- > 0;) {
        if (m_cascadeMappers[b] != nullptr) fzgl::ReleaseRefLocked(m_cascadeMappers[b]);
        m_cascadeMappers[b] = nullptr;
    }
    // The last users of the arena. ReleaseCategoryLists frees through m_shadowArena, so it can't
    // move below the arena's Terminate.
    ReleaseCategoryLists();
    m_shadowArena->Terminate();
    delete m_shadowArena;
    m_shadowArena = nullptr;
    // Freed only after the allocator object, which managed this block, is gone.
    SystemHeapFree(m_shadowArenaBlock);
    m_shadowArenaBlock = nullptr;
}

fzgl::IMemoryAllocator* CRenderManager::GetShadowArena() const { return m_shadowArena; }

void CRenderManager::SetShadowValue(std::uint32_t value) {
    std::lock_guard<std::mutex> lock(m_frameLock);
    // Dropped without notice when no buffer is being written. Larger values are limited to the
    // number of cube groups, so with five groups a 9 is stored as 5.
    if (m_writing >= 0) m_shadowValues[m_writing] = value > kCubeGroups ? kCubeGroups : value;
}

// Reads the value kept with the drawn buffer, so a value the update side sets for another buffer
// doesn't change the frame being drawn. Without a drawn buffer the result is 0.
std::uint32_t CRenderManager::GetShadowValue() const {
    std::lock_guard<std::mutex> lock(m_frameLock);
    const std::int32_t b = DrawnBufferLocked();
    return b >= 0 ? m_shadowValues[b] : 0u;
}
