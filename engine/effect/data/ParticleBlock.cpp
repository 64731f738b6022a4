/*
 * Runs particle effects directly inside one flat byte block, reading and writing its fields by
 * offset and passing the work on each item to the function record installed for its table. Only
 * the verifier checks links and counts against the block's bounds; the other functions follow them
 * as they stand, so a block has to pass it first. A reset or copy then puts the run-time fields in
 * order before the block is stepped. The family registry is shared by all blocks. Fade state links
 * the functions: stepping moves the factor, the factor decides whether emitters still count as
 * alive, and the end of a fade clears a flag on the owner.
 */
#include "engine/effect/data/ParticleBlock.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace pb = particleblock;

namespace {

// Holds the installed pointers, not copies, so a family record must outlive its installation.
const S_PARTICLE_ITEM_FAMILY* g_particleItemFamilies[kParticleItemTableCount] = {};

// The end-of-fade threshold is a hundred times smaller than the emitters' one. By the time a fade
// may finish, IsParticleBlockAlive no longer asks the emitters, and only living elements can hold
// it open.
constexpr float kFadeFinishedFactor = 1.1920929e-5f;
constexpr float kEmittersQuietFactor = 0.0011920929f;

// Calls `visit(item, index, entry)` for every item of one table in order.
template <typename Visit>
void ForEachBlockItem(std::uint8_t* block, std::uint32_t table, Visit visit) {
    const std::uint32_t count = BlockItemCount(block, table);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t* entry = BlockItemEntry(block, table, k);
        visit(EffectLinkTarget(entry), k, entry);
    }
}

// Compares the length with the room left instead of adding it to the pointer, so a huge length
// cannot wrap. The pointer tests must come first: with `at` past `end` the difference would be
// negative and turn into a huge unsigned number.
bool BlockSpanInside(const std::uint8_t* at, std::uint64_t bytes, const std::uint8_t* begin, const std::uint8_t* end) {
    return at >= begin && at <= end && bytes <= static_cast<std::uint64_t>(end - at);
}

bool VerifyBlockTable(const std::uint8_t* block, std::uint64_t size, std::uint32_t table) {
    const std::uint32_t count = BlockItemCount(block, table);
    // An empty table passes before its family is looked up, so a block without force fields, say,
    // needs no force field family.
    if (count == 0) return true;
    // Items are checked against the other items of their block, so the tables are
    // bounded: a count the size alone allows would make loading quadratic in it.
    if (count > pb::kMaxTableItems) return false;
    const S_PARTICLE_ITEM_FAMILY* family = g_particleItemFamilies[table];
    // Elements are read at their flag and capacity words by the block itself.
    const std::uint32_t floor = table == kElementTable ? 16u : 8u;
    // The floor is what this file reads from an item itself: size and kind fill 8 bytes, and an
    // element's flags and capacity at offsets 8 and 12 make it 16. Testing the family's minimum is
    // enough, because each record is held to that minimum below.
    if (!family || family->minRecordSize < floor) return false;
    const std::uint8_t* end = block + size;
    // Offsets are signed 32-bit: computed in 64 bits so no wrap can bring one back inside.
    const std::int64_t link = EffectI32(block + pb::kTables + 4 * table);
    // A link counts from its own position. Table 2 has its link at 24 + 8 = 32, so a link of 40
    // puts the entry array at 72, right behind the header.
    const std::int64_t arrayAt = std::int64_t{pb::kTables + 4 * table} + link;
    // The start is tested first, so the subtraction that gives the remaining room cannot wrap.
    if (arrayAt < 0 || static_cast<std::uint64_t>(arrayAt) > size ||
        std::uint64_t{count} * 4 > size - static_cast<std::uint64_t>(arrayAt))
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::int64_t entryAt = arrayAt + 4 * std::int64_t{k};
        // Item links count from their own entry, not from the array's start: with the array at 72,
        // entry 1 lies at 76, and a link of 24 leads to 100.
        const std::int64_t itemAt = entryAt + EffectI32(block + entryAt);
        if (itemAt < 0 || static_cast<std::uint64_t>(itemAt) > size) return false;
        const std::uint8_t* item = block + itemAt;
        // The family's minimum has to fit before size and kind may be read; only then can the size
        // the record claims be checked in turn.
        if (!BlockSpanInside(item, family->minRecordSize, block, end)) return false;
        const std::uint32_t recordSize = EffectU32(item);
        const std::int32_t kind = EffectI32(item + 4);
        if (recordSize < family->minRecordSize || !BlockSpanInside(item, recordSize, block, end)) return false;
        if (kind < 0 || static_cast<std::uint32_t>(kind) >= family->kindCount) return false;
        // Runs last, so the family's check can count on a record that lies inside the block and
        // has a known kind.
        if (family->verify && !family->verify(item, block, end)) return false;
    }
    return true;
}

} // namespace

// An index outside the tables is ignored. Removing a family affects existing blocks too, since
// their items are looked up here on each call.
void InstallParticleItemFamily(std::uint32_t table, const S_PARTICLE_ITEM_FAMILY* family) {
    if (table < kParticleItemTableCount) g_particleItemFamilies[table] = family;
}

const S_PARTICLE_ITEM_FAMILY* GetParticleItemFamily(std::uint32_t table) {
    return table < kParticleItemTableCount ? g_particleItemFamilies[table] : nullptr;
}

bool VerifyParticleBlock(const std::uint8_t* block, std::uint64_t size) {
    // The length test comes first because the size word itself lies in the header. The stored size
    // must match exactly: CopyParticleBlock later copies that many bytes without being told the
    // real length.
    if (size < pb::kHeaderBytes || EffectU32(block + pb::kSize) != size) return false;
    for (std::uint32_t t = 0; t < kParticleItemTableCount; ++t)
        if (!VerifyBlockTable(block, size, t)) return false;
    // The fade divides by its duration and warm-up runs the step at once: both must be
    // values a step can use.
    const float duration = EffectF32(block + pb::kFadeDuration);
    // With mode 0 BeginBlockFadeOut never starts a fade, so the duration may then hold anything.
    if (EffectU16(block + pb::kFadeMode) != 0 && !(std::isfinite(duration) && duration > 0.0f)) return false;
    const float stepTime = EffectF32(block + pb::kWarmUpStepTime);
    // A step time of zero is accepted; warm-up then ends by its step count.
    if (EffectU32(block + pb::kWarmUpSteps) != 0 && !(std::isfinite(stepTime) && stepTime >= 0.0f)) return false;
    return true;
}

std::uint32_t BlockItemCount(const std::uint8_t* block, std::uint32_t table) {
    return EffectU32(block + pb::kCounts + 4 * table);
}

// Neither table nor index is checked here; callers stay below BlockItemCount.
std::uint8_t* BlockItemEntry(std::uint8_t* block, std::uint32_t table, std::uint32_t index) {
    return EffectLinkTarget(block + pb::kTables + 4 * table) + 4 * std::uint64_t{index};
}

std::uint8_t* BlockItem(std::uint8_t* block, std::uint32_t table, std::uint32_t index) {
    return EffectLinkTarget(BlockItemEntry(block, table, index));
}

namespace {

// Clearing and init run item by item in table order, so an emitter's init sees elements that are
// not yet cleared or initialised. Each item is cleared before its own init, which would otherwise
// start from foreign pointers.
void InitBlockItems(std::uint8_t* block, bool fresh) {
    for (std::uint32_t t = 0; t < kParticleItemTableCount; ++t) {
        const S_PARTICLE_ITEM_FAMILY* family = g_particleItemFamilies[t];
        if (!family) continue;
        // A loaded or copied block holds nothing of its own yet: the file's or the
        // source's bytes are no pools and no counted textures of this block.
        const bool clear = fresh && (t == kElementTable || t == kEmitterTable);
        ForEachBlockItem(block, t, [&](std::uint8_t* item, std::uint32_t, std::uint8_t*) {
            if (clear && family->clearRuntime) family->clearRuntime(item);
            if (family->init) family->init(item, block);
        });
    }
    // Only the 16-bit flag: the mode beside it is authored data and must survive.
    SetEffectU16(block + pb::kFading, 0);
    SetEffectF32(block + pb::kFadeElapsed, 0.0f);
    SetEffectF32(block + pb::kFadeFactor, 1.0f);
}

// Does nothing for a table whose family is not installed, so callers need only test the single
// slot they use.
template <typename Call>
void ForEachFamilyItem(std::uint8_t* block, std::uint32_t table, Call call) {
    const S_PARTICLE_ITEM_FAMILY* family = g_particleItemFamilies[table];
    if (!family) return;
    ForEachBlockItem(block, table, [&](std::uint8_t* item, std::uint32_t k, std::uint8_t* entry) {
        call(*family, item, k, entry);
    });
}

} // namespace

// Leaves clearRuntime out, so elements and emitters keep the run-time fields they own. The state
// word is only raised from 0 to 1; other values stay.
void ResetParticleBlock(std::uint8_t* block) {
    if (EffectU32(block + pb::kStateWord) == 0) SetEffectU32(block + pb::kStateWord, 1);
    InitBlockItems(block, false);
}

void ResetLoadedParticleBlock(std::uint8_t* block) {
    if (EffectU32(block + pb::kStateWord) == 0) SetEffectU32(block + pb::kStateWord, 1);
    InitBlockItems(block, true);
}

// The links survive a plain copy because they are relative to themselves. The destination needs
// room for the source's stored size and must not overlap it. The owner is set before the items are
// initialised, so their init finds the new one in the block. A copy of a fading block starts
// unfaded.
void CopyParticleBlock(std::uint8_t* destination, const std::uint8_t* source, void* newOwner) {
    std::memcpy(destination, source, EffectU32(source + pb::kSize));
    SetEffectU64(destination + pb::kOwner, reinterpret_cast<std::uintptr_t>(newOwner));
    InitBlockItems(destination, true);
}

// Stops at the first element that fails; those before it keep what they were given, and nothing is
// undone here. The family is touched only inside the loop, so a block without elements needs none.
bool CreateBlockElementResources(std::uint8_t* block, IMemoryAllocator* allocator, void* particleAllocator) {
    const S_PARTICLE_ITEM_FAMILY* family = g_particleItemFamilies[kElementTable];
    const std::uint32_t count = BlockItemCount(block, kElementTable);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t* item = BlockItem(block, kElementTable, k);
        if (family->createResources && !family->createResources(item, allocator, particleAllocator)) return false;
    }
    return true;
}

void ReleaseBlockElementResources(std::uint8_t* block, IMemoryAllocator* allocator) {
    ForEachFamilyItem(block, kElementTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.releaseResources) f.releaseResources(item, allocator);
    });
}

// The order matters: the fade factor is updated first, then emitters prepare, force fields update,
// elements move their particles, and emitters emit last, after the elements' update.
void StepParticleBlock(std::uint8_t* block, float dt) {
    if (EffectU16(block + pb::kFading) != 0) {
        const float elapsed = EffectF32(block + pb::kFadeElapsed) + dt;
        SetEffectF32(block + pb::kFadeElapsed, elapsed);
        const float duration = EffectF32(block + pb::kFadeDuration);
        float factor = EffectF32(block + pb::kFadeFactor);
        // Mode 1 fades in a straight line from the elapsed time: 0.5 of a duration of 2 gives
        // 0.75. Other modes shrink the current factor in proportion: with duration 2 and a step of
        // 0.1, 1.0 drops by 0.15 to 0.85, then to 0.7225.
        if (EffectU16(block + pb::kFadeMode) == 1)
            factor = duration > elapsed ? (duration - elapsed) / duration : 0.0f;
        else
            factor -= factor * 3.0f * dt / duration;
        SetEffectF32(block + pb::kFadeFactor, factor);
        // A fade ends only when the factor is down and no element is alive; until then it stays
        // on, with a linear factor resting at 0. The factor keeps its low value afterwards, until
        // a reset or SetBlockFadeFactor changes it.
        if (factor < kFadeFinishedFactor && !IsParticleBlockAlive(block)) {
            ForEachFamilyItem(block, kElementTable, [](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
                if (f.releaseUnpinned) f.releaseUnpinned(item);
            });
            // The owner is optional. Clearing its lowest flag bit is how it learns that the fade
            // is over.
            auto* owner = reinterpret_cast<CParticleEffect*>(static_cast<std::uintptr_t>(EffectU64(block + pb::kOwner)));
            if (owner) owner->m_state.flags &= ~1u;
            SetEffectU16(block + pb::kFading, 0);
        }
    }
    ForEachFamilyItem(block, kEmitterTable, [dt](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.preStep) f.preStep(item, dt);
    });
    ForEachFamilyItem(block, kForceFieldTable, [dt](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.step) f.step(item, dt);
    });
    ForEachFamilyItem(block, kElementTable, [dt](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.step) f.step(item, dt);
    });
    ForEachFamilyItem(block, kEmitterTable, [dt](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.postStep) f.postStep(item, dt);
    });
}

void WarmUpParticleBlock(std::uint8_t* block) {
    const std::uint32_t asked = EffectU32(block + pb::kWarmUpSteps);
    const float stepTime = EffectF32(block + pb::kWarmUpStepTime);
    const std::uint32_t steps = asked < pb::kMaxWarmUpSteps ? asked : pb::kMaxWarmUpSteps;
    float warmed = 0.0f;
    // Both limits are tested before a step, so the last one may go past the seconds limit: steps
    // of 4 seconds run at 0, 4 and 8 and end at 12. With a step time of 0 the sum never grows and
    // the step limit ends the loop.
    for (std::uint32_t i = 0; i < steps && warmed < pb::kMaxWarmUpSeconds; ++i) {
        StepParticleBlock(block, stepTime);
        warmed += stepTime;
    }
}

void BeginBlockFadeOut(std::uint8_t* block) {
    const std::uint16_t mode = EffectU16(block + pb::kFadeMode);
    // A fade already running is left alone, so repeated calls do not restart it.
    if (mode == 0 || EffectU16(block + pb::kFading) != 0) return;
    SetEffectU16(block + pb::kFading, 1);
    const float duration = EffectF32(block + pb::kFadeDuration);
    // A linear fade starts at the time that matches the current factor, so the brightness does not
    // jump: duration 2 and factor 0.75 give 2 - 1.5 = 0.5. Other modes continue from the factor
    // itself and need no such time.
    const float elapsed = mode == 1 ? duration - duration * EffectF32(block + pb::kFadeFactor) : 0.0f;
    SetEffectF32(block + pb::kFadeElapsed, elapsed);
}

void SetBlockFadeFactor(std::uint8_t* block, float factor) {
    SetEffectF32(block + pb::kFadeFactor, factor);
    // A running linear fade works out its factor from the elapsed time on each step and would
    // overwrite the new one. Moving the time along prevents that: duration 4 and factor 0.25 give
    // 3 seconds elapsed.
    if (EffectU16(block + pb::kFading) != 0 && EffectU16(block + pb::kFadeMode) == 1) {
        const float duration = EffectF32(block + pb::kFadeDuration);
        SetEffectF32(block + pb::kFadeElapsed, duration - duration * factor);
    }
}

// A single living element is enough, whatever the fade. Once one is found, the remaining items are
// passed over without a call.
bool IsParticleBlockAlive(std::uint8_t* block) {
    bool alive = false;
    ForEachFamilyItem(block, kElementTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t k, std::uint8_t*) {
        if (!alive && f.isAlive && f.isAlive(item, k)) alive = true;
    });
    if (alive) return true;
    // Emitters that still run no longer keep a block alive once it has faded this far.
    if (EffectF32(block + pb::kFadeFactor) < kEmittersQuietFactor) return false;
    ForEachFamilyItem(block, kEmitterTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t k, std::uint8_t*) {
        if (!alive && f.isAlive && f.isAlive(item, k)) alive = true;
    });
    return alive;
}

void RouteBlockCommand(std::uint8_t* block, std::uint32_t word, const void* argument) {
    // Bits 8 to 15 choose the table and bits 24 to 31 the item: 0x02009100 goes to emitter 2. The
    // other bits are not read here, but the handler gets the whole word.
    const std::uint32_t targetClass = (word >> 8) & 0xFF;
    std::uint32_t table;
    switch (targetClass) {
    case 0x91: table = kEmitterTable; break;
    case 0x92: table = kBurstItemTable; break;
    case 0x93:
    case 0x95: table = kElementTable; break;
    case 0x94: table = kForceFieldTable; break;
    default: return;
    }
    const S_PARTICLE_ITEM_FAMILY* family = g_particleItemFamilies[table];
    if (!family || !family->command) return;
    const std::uint32_t item = word >> 24;
    const std::uint32_t count = BlockItemCount(block, table);
    // 0xFF addresses all items and is exempt from the range test; on an empty table the loop then
    // simply does not run.
    if (item != 0xFF && item >= count) return;
    const std::uint32_t first = item == 0xFF ? 0 : item;
    const std::uint32_t last = item == 0xFF ? count : item + 1;
    for (std::uint32_t k = first; k < last; ++k) {
        // Each item gets its own copy: a handler may write into the slot.
        std::uint8_t slot[8];
        // Eight bytes are read whatever the command, so the argument must point to at least that
        // many.
        std::memcpy(slot, argument, 8);
        std::uint8_t* entry = BlockItemEntry(block, table, k);
        family->command(EffectLinkTarget(entry), word, slot, entry);
    }
}

bool BlockHasParticleManagers(std::uint8_t* block) {
    bool found = false;
    ForEachFamilyItem(block, kElementTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (!found && f.hasParticleManager && f.hasParticleManager(item)) found = true;
    });
    return found;
}

// Has no effect; the emitters' preStep calls are made by StepParticleBlock.
void BlockPreStepHook(std::uint8_t*, float) {}

void CollectBlockVisible(std::uint8_t* block, IEffectEngine* engine, CEffectCamera* camera) {
    ForEachFamilyItem(block, kElementTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.cull) f.cull(item, engine, camera);
    });
}

// Neither total is set to zero here, so the caller has to give both a starting value; a block
// without elements leaves them untouched.
void CountBlockParticles(std::uint8_t* block, std::uint32_t* live, std::uint32_t* capacity) {
    ForEachFamilyItem(block, kElementTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.countParticles) f.countParticles(item, live, capacity);
    });
}

void SetBlockMeshContainer(std::uint8_t* block, CEffectMeshContainer* meshes) {
    ForEachFamilyItem(block, kElementTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.setMeshContainer) f.setMeshContainer(item, meshes);
    });
}

void BlockEmitBurst(std::uint8_t* block, float count) {
    // NaN and negative counts emit nothing; the count stays a float, so no conversion
    // of an out-of-range value to an integer can occur.
    if (!(count > 0.0f) || BlockItemCount(block, kEmitterTable) == 0) return;
    // Fractions are dropped: 2.9 becomes 2.0, and 0.5 passes the test above but arrives as 0.0.
    // Each emitter gets the full count, not a share of it.
    const float whole = std::trunc(count);
    ForEachFamilyItem(block, kEmitterTable, [whole](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.emitCount) f.emitCount(item, whole, 0.0f);
    });
}

// The same request goes to each burst item in turn. It may carry the address of a caller's buffer,
// which must then last for the whole call.
void BlockEmitAt(std::uint8_t* block, std::uint64_t request) {
    ForEachFamilyItem(block, kBurstItemTable, [request](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.emitAt) f.emitAt(item, request);
    });
}

// Reads the flag word straight from the record, so the answer does not depend on the installed
// family.
bool BlockHasGpuElement(std::uint8_t* block) {
    const std::uint32_t count = BlockItemCount(block, kElementTable);
    for (std::uint32_t k = 0; k < count; ++k)
        if (EffectU32(BlockItem(block, kElementTable, k) + pb::kElementFlags) & pb::kGpuElementFlag) return true;
    return false;
}

bool BlockGpuPrepare(std::uint8_t* block, CEffectCamera* camera, std::uint32_t value) {
    bool any = false;
    ForEachFamilyItem(block, kElementTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.gpuPrepare && (EffectU32(item + pb::kElementFlags) & pb::kGpuElementFlag) && f.gpuPrepare(item, camera, value))
            any = true;
    });
    return any;
}

// Draws by the GPU flag alone; what BlockGpuPrepare returned is not remembered here, so acting on
// it is up to the caller.
void BlockGpuDraw(std::uint8_t* block, CEffectCamera* camera) {
    ForEachFamilyItem(block, kElementTable, [&](const S_PARTICLE_ITEM_FAMILY& f, std::uint8_t* item, std::uint32_t, std::uint8_t*) {
        if (f.gpuDraw && (EffectU32(item + pb::kElementFlags) & pb::kGpuElementFlag)) f.gpuDraw(item, camera);
    });
}

std::uint32_t BlockGpuCapacityOfKind(std::uint8_t* block, std::int32_t kind) {
    std::uint32_t total = 0;
    const std::uint32_t count = BlockItemCount(block, kElementTable);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t* item = BlockItem(block, kElementTable, k);
        // The kind alone decides: an element counts even without the GPU flag, and its whole
        // capacity is added, not its living particles.
        if (EffectI32(item + 4) == kind) total += EffectU32(item + pb::kElementCapacity);
    }
    return total;
}

} // namespace fzgl
