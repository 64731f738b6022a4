#pragma once
// Particle elements: plain records of the effect data driven through one constant
// table of 29 operations per kind. Callers read the kind and call its row; they never
// switch on the kind. Boolean results are tested in their low byte only.
//
// The element's particles live in pool blocks chained from the record; the shared
// operations below create, fill, advance, empty and destroy them.
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;
class IEffectEngine;
class CEffectCamera;
class CEffectMeshContainer;
struct SPoolBlock;
struct SBlockHeader;

constexpr std::uint32_t kElementKindCount = 12;

struct S_PARTICLE_ELEMENT_OPS {
    void (*updateParticle)(std::uint8_t* element, std::uint8_t* particle, float dt);    // 0
    void (*handleCommand)(std::uint8_t* element, std::uint32_t word, void** argument); // 1
    void (*reset)(std::uint8_t* element);                                              // 2
    void (*update)(std::uint8_t* element, float dt, bool advanceHook);                 // 3
    void (*cull)(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera); // 4
    void (*killOrphans)(std::uint8_t* element, std::uint32_t childIndex);              // 5
    void (*refreshCallback)(std::uint8_t* element);                                    // 6
    void (*deselectParticle)(std::uint8_t* element, std::uint8_t* particle);           // 7
    void (*selectParticle)(std::uint8_t* element, std::uint8_t* particle);             // 8
    std::uint8_t (*isAlive)(std::uint8_t* element);                                    // 9
    std::uint32_t (*getVertexCount)(std::uint8_t* element);                            // 10
    std::uint8_t* (*getColorBytes)(std::uint8_t* element, std::uint8_t* particle);     // 11
    std::uint8_t* (*getParticleHook)(std::uint8_t* element);                           // 12
    std::uint8_t* (*getProxyDesc)(std::uint8_t* element);                              // 13
    std::uint32_t (*getProxyId)(std::uint8_t* element);                                // 14
    std::uint8_t (*createResources)(std::uint8_t* element, IMemoryAllocator* allocator); // 15
    void (*releaseResources)(std::uint8_t* element);                                   // 16
    void (*rebindDrawCallback)(std::uint8_t* element);                                 // 17
    void (*updateParticleHook)(std::uint8_t* element, float dt);                       // 18
    void (*setMeshContainer)(std::uint8_t* element, CEffectMeshContainer* meshes);     // 19
    void (*clearRuntime)(std::uint8_t* element, std::uint32_t childIndex);             // 20
    void (*setParticleManager)(std::uint8_t* element, void* manager);                  // 21
    std::uint8_t (*hasParticleManager)(std::uint8_t* element);                         // 22
    void (*setProxyParamA)(std::uint8_t* element, std::uint64_t value);                // 23
    void (*setProxyParamB)(std::uint8_t* element, std::uint64_t value);                // 24
    std::uint8_t (*gpuRecordPass)(std::uint8_t* element, float dt, std::uint32_t stage); // 25
    std::uint8_t (*gpuPrepare)(std::uint8_t* element, CEffectCamera* camera, std::uint32_t mode); // 26
    void (*gpuDraw)(std::uint8_t* element, CEffectCamera* camera);                     // 27
    void (*gpuFinish)(std::uint8_t* element);                                          // 28
};

// One row a kind. The two GPU light kinds have rows that hold no CPU particles: their
// outputs are the renderer's lights.
extern const S_PARTICLE_ELEMENT_OPS ParticleElementOpTable[kElementKindCount];
const S_PARTICLE_ELEMENT_OPS& ElementOps(const std::uint8_t* element);
// A kind whose records hold CPU particle places (every kind but the two light kinds,
// which the load check verifies by their own layout).
bool IsElementKindBuilt(std::int32_t kind);

// Shared pool operations.
std::uint8_t* AllocateParticle(std::uint8_t* element);
// Null when the pool is full or the particle died within the rest of its frame.
std::uint8_t* SpawnParticle(std::uint8_t* element, const std::uint8_t* source, const float* matrix,
                            const float* position, std::uint8_t* parent, float remainingTime);
std::uint16_t FreeParticle(std::uint8_t* element, std::uint8_t* particle, SPoolBlock* block);
void UpdateElement(std::uint8_t* element, float dt, bool advanceHook);
void ResetElement(std::uint8_t* element);
void ReleaseElementResources(std::uint8_t* element, IMemoryAllocator* allocator);
void ReleaseUnpinnedBlocks(std::uint8_t* element);
void CountParticles(std::uint8_t* element, std::uint32_t* live, std::uint32_t* capacity);
std::uint32_t CountLiveParticles(std::uint8_t* element);
SPoolBlock* ElementFirstBlock(const std::uint8_t* element);
// The value operator of entry `index` of the element's operator table.
std::uint8_t* GetElementOperator(std::uint8_t* element, std::uint32_t index);
// Releases the GPU particle and work buffers (counted references) and nulls them.
void ReleaseGpuBuffers(std::uint8_t* element);
// The element callback the game hangs on an element, called for every live particle.
using ParticleElementCallback = void (*)(std::uint8_t* element, std::uint8_t* particle, float step);
// Calls the element callback (when there is one) on every live particle with the
// frame's step, or the particle's own time value (attribute 3) when that is smaller.
void ForEachParticleCallback(std::uint8_t* element, float dt);

// The kind-0 particle step (age, life test, pattern frame), called directly by the
// update walk.
void SpriteParticleStep(std::uint8_t* element, std::uint8_t* particle, float dt);

// The group forms of the command senders: item i of a group element's child-element,
// emitter-record or emission-source list gets the command straight from its handler.
// An index past its list drops the command.
void PutGroupElementParameter(std::uint8_t* group, std::uint32_t i, std::uint32_t selector, std::uint64_t value);
void GetGroupElementParameter(std::uint8_t* group, std::uint32_t i, std::uint32_t selector, void* destination);
void SetGroupEmitterRecordMode(std::uint8_t* group, std::uint32_t i, std::int32_t mode, float rate);
void GetGroupEmitterRecordMode(std::uint8_t* group, std::uint32_t i, std::int32_t* mode, float* rate);
void SetGroupBurstRecord(std::uint8_t* group, std::uint32_t i, void* record);
void GetGroupBurstRecord(std::uint8_t* group, std::uint32_t i, void* record);

// Load check of one element record lying in [blockBegin, blockEnd).
bool VerifyParticleElement(const std::uint8_t* element, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd);
// Installs the element family into the particle block verifier and loops.
void InstallParticleElementFamily();

} // namespace fzgl
