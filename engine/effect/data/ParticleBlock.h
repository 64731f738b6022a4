#pragma once
// The particle effect block: a relocatable record loaded verbatim from the effect file,
// holding four item tables (emitters, burst items, elements, force fields) reached only
// through self-relative offsets, the fade-out state and the warm-up settings. It is
// copied whole for a clone, so every link stays inside it (the verifier sees to that).
//
// What an item does belongs to its family (emitters, elements, ...), whose code lands
// on its own and installs a family record here. Until a family is installed the
// verifier refuses any block with an item of it, so the loops below never meet an item
// whose family is missing.
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;
class IEffectEngine;
class CEffectCamera;
class CEffectMeshContainer;

namespace particleblock {
constexpr std::uint32_t kSize = 0;
constexpr std::uint32_t kStateWord = 4;
constexpr std::uint32_t kCounts = 8;  // u32 count of table t at kCounts + 4 t
constexpr std::uint32_t kTables = 24; // i32 link of table t at kTables + 4 t
constexpr std::uint32_t kFading = 40;
constexpr std::uint32_t kFadeMode = 42;
constexpr std::uint32_t kFadeDuration = 44;
constexpr std::uint32_t kFadeElapsed = 48;
constexpr std::uint32_t kFadeFactor = 52;
constexpr std::uint32_t kOwner = 56;
constexpr std::uint32_t kWarmUpSteps = 64;
constexpr std::uint32_t kWarmUpStepTime = 68;
constexpr std::uint32_t kHeaderBytes = 72;
// The most items one table of a block may hold.
constexpr std::uint32_t kMaxTableItems = 256;
// Element record fields the block reads itself.
constexpr std::uint32_t kElementFlags = 8;
constexpr std::uint32_t kElementCapacity = 12;
constexpr std::uint32_t kGpuElementFlag = 0x200;
// Warm-up runs at once on the updating thread: a file asking for more is cut short.
constexpr std::uint32_t kMaxWarmUpSteps = 600;
constexpr float kMaxWarmUpSeconds = 10.0f;
} // namespace particleblock

enum ParticleItemTable : std::uint32_t {
    kEmitterTable = 0,
    kBurstItemTable = 1,
    kElementTable = 2,
    kForceFieldTable = 3,
    kParticleItemTableCount = 4,
};

// One family of block items, as the family's code installs it. Any slot may be null
// (nothing to do). Items start {u32 record size, i32 kind}.
struct S_PARTICLE_ITEM_FAMILY {
    std::uint32_t minRecordSize; // at least 8
    std::uint32_t kindCount;     // kinds 0 .. kindCount - 1
    // The record's own links and counts, against the block it lies in.
    // Reads only: several records of a damaged file may overlap, so a check that wrote
    // could change what another check already passed.
    bool (*verify)(const std::uint8_t* item, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd);
    void (*init)(std::uint8_t* item, std::uint8_t* block);
    void (*clearRuntime)(std::uint8_t* item);
    // The whole command word; entry is the item's offset entry in its table.
    void (*command)(std::uint8_t* item, std::uint32_t word, void* argument, std::uint8_t* entry);
    bool (*isAlive)(std::uint8_t* item, std::uint32_t index);
    void (*preStep)(std::uint8_t* item, float dt);
    // Force fields' frame update; elements' particle update.
    void (*step)(std::uint8_t* item, float dt);
    // Emitters' emission of the step.
    void (*postStep)(std::uint8_t* item, float dt);
    void (*emitCount)(std::uint8_t* item, float count, float time);
    void (*emitAt)(std::uint8_t* item, std::uint64_t request);
    void (*releaseUnpinned)(std::uint8_t* item);
    bool (*createResources)(std::uint8_t* item, IMemoryAllocator* allocator, void* particleAllocator);
    // Also frees the item's proxies and takes it out of the particle manager table.
    void (*releaseResources)(std::uint8_t* item, IMemoryAllocator* allocator);
    void (*cull)(std::uint8_t* item, IEffectEngine* engine, CEffectCamera* camera);
    void (*countParticles)(std::uint8_t* item, std::uint32_t* live, std::uint32_t* capacity);
    void (*setMeshContainer)(std::uint8_t* item, CEffectMeshContainer* meshes);
    bool (*hasParticleManager)(std::uint8_t* item);
    // Elements' GPU preparation for a view (slot 26) and GPU draw (slot 27).
    bool (*gpuPrepare)(std::uint8_t* item, CEffectCamera* camera, std::uint32_t value);
    void (*gpuDraw)(std::uint8_t* item, CEffectCamera* camera);
};

// Installs (or, with null, removes) the family of one table.
void InstallParticleItemFamily(std::uint32_t table, const S_PARTICLE_ITEM_FAMILY* family);
const S_PARTICLE_ITEM_FAMILY* GetParticleItemFamily(std::uint32_t table);

// Checks a block of `size` bytes without writing it; false when a link leaves the
// block, a count or kind is out of range, a fade or warm-up value cannot be stepped, or
// an item's family is not installed. Run-time fields are set on each copy (reset).
bool VerifyParticleBlock(const std::uint8_t* block, std::uint64_t size);

std::uint32_t BlockItemCount(const std::uint8_t* block, std::uint32_t table);
std::uint8_t* BlockItemEntry(std::uint8_t* block, std::uint32_t table, std::uint32_t index);
std::uint8_t* BlockItem(std::uint8_t* block, std::uint32_t table, std::uint32_t index);

void ResetParticleBlock(std::uint8_t* block);
// As reset, for bytes fresh from a file: the elements' run-time fields (pool pointers
// among them) hold whatever the file held, so they are cleared first.
void ResetLoadedParticleBlock(std::uint8_t* block);
void CopyParticleBlock(std::uint8_t* destination, const std::uint8_t* source, void* newOwner);
bool CreateBlockElementResources(std::uint8_t* block, IMemoryAllocator* allocator, void* particleAllocator);
void ReleaseBlockElementResources(std::uint8_t* block, IMemoryAllocator* allocator);
void StepParticleBlock(std::uint8_t* block, float dt);
void WarmUpParticleBlock(std::uint8_t* block);
void BeginBlockFadeOut(std::uint8_t* block);
void SetBlockFadeFactor(std::uint8_t* block, float factor);
bool IsParticleBlockAlive(std::uint8_t* block);
// An item index at or above its table's count drops the command.
void RouteBlockCommand(std::uint8_t* block, std::uint32_t word, const void* argument);
bool BlockHasParticleManagers(std::uint8_t* block);
void BlockPreStepHook(std::uint8_t* block, float dt);
void CollectBlockVisible(std::uint8_t* block, IEffectEngine* engine, CEffectCamera* camera);
void CountBlockParticles(std::uint8_t* block, std::uint32_t* live, std::uint32_t* capacity);
void SetBlockMeshContainer(std::uint8_t* block, CEffectMeshContainer* meshes);
void BlockEmitBurst(std::uint8_t* block, float count);
void BlockEmitAt(std::uint8_t* block, std::uint64_t request);
bool BlockHasGpuElement(std::uint8_t* block);
// The GPU preparation and draw of every GPU element in table order; the preparation is
// true when any element's was (every one is called).
bool BlockGpuPrepare(std::uint8_t* block, CEffectCamera* camera, std::uint32_t value);
void BlockGpuDraw(std::uint8_t* block, CEffectCamera* camera);
// Sum of the capacities of the elements of one kind (10: light output A, 11: B).
std::uint32_t BlockGpuCapacityOfKind(std::uint8_t* block, std::int32_t kind);

} // namespace fzgl
