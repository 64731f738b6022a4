/*
 * Owns everything a simulation scene needs and controls how it is built and torn down: pools,
 * contact graph, worker threads, step thread and body lists. Bodies live either in the registered
 * list, known to the collision world and the graph, or in the detached list, known to neither.
 * Memory for bodies, joints, contacts and graph parts is carved from one block sized from the
 * counts given at creation, so those counts limit what the scene can hold. Construction runs as a
 * chain that stops at the first failure, and the destructor copes with a scene that is only partly
 * built. Teardown order matters: threads stop first, then bodies go, then the graph, the pools and
 * finally the collision world.
 */
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysFamily.h"
#include "engine/physics/SolverBlocks.h"
#include "engine/physics/WorkerPool.h"

#include <cmath>
#include <new>

#include "engine/core/System.h"
#include "engine/math/MathVector.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysStepThread.h"
#include "platform/Sync.h"

namespace fzgl {

namespace {

const S_ALLOC_INFO kSceneAllocInfo{kPhysAllocTag, 0, 0};

// The pools' heaps: 16-byte alignment, 16 buckets of 8 bytes at the slice's start,
// and a 32-byte header in front of every block, the free one included.
constexpr int32_t kPoolAlignShift = 4;
constexpr int32_t kPoolBucketShift = 4;
constexpr int32_t kPoolBucketCount = 16;
constexpr uint64_t kPoolBucketBytes = 8 * kPoolBucketCount;
constexpr uint64_t kPoolHeaderBytes = 32;

uint64_t PoolSliceBytes(uint64_t count, uint64_t objectSize) {
    // Rounds the object up to 16 bytes and adds the block header: an object of 100 bytes takes 112
    // + 32 = 144, so ten of them need 1440 plus 128 for the buckets.
    const uint64_t unit = ((objectSize + 15) & ~uint64_t(15)) + kPoolHeaderBytes;
    const uint64_t blocks = count * unit;
    // A count of zero still leaves room for one header, because the free block has one too.
    return kPoolBucketBytes + (blocks < kPoolHeaderBytes ? kPoolHeaderBytes : blocks);
}

constexpr uint32_t kSceneGraphCallbackId = 1;
constexpr uint64_t kSceneEventCapacity = 100;

}  // namespace

S_PHYS_POOL_SIZES ComputePhysPoolSizes(uint32_t d, uint32_t s, uint32_t j) {
    S_PHYS_POOL_SIZES sizes{};
    // The entity pool serves two block sizes, with and without a motion record, so its size is
    // summed by hand instead of through PoolSliceBytes.
    const uint64_t dyn = ((sizeof(CPhysDynamicEntityBlock) + 15) & ~uint64_t(15)) + kPoolHeaderBytes;
    const uint64_t sta = ((sizeof(CPhysEntity) + 15) & ~uint64_t(15)) + kPoolHeaderBytes;
    const uint64_t bodies = uint64_t(d) * dyn + uint64_t(s) * sta;
    sizes.entity = kPoolBucketBytes + (bodies < kPoolHeaderBytes ? kPoolHeaderBytes : bodies);
    sizes.joint = PoolSliceBytes(j, GetLargestJointSize());
    // Contacts and edges are budgeted per dynamic body. With 100 dynamic bodies, 50 static ones
    // and 20 joints this gives 1600 contacts, 150 graph nodes, 620 edges and 100 islands.
    sizes.contact = PoolSliceBytes(16ull * d, GetPhysObjectSize(EPhysObject::Contact));
    sizes.graphNode = PoolSliceBytes(uint64_t(d) + s, GetPhysObjectSize(EPhysObject::GraphNode));
    sizes.graphEdge = PoolSliceBytes(uint64_t(j) + 6ull * d, GetPhysObjectSize(EPhysObject::GraphEdge));
    sizes.island = PoolSliceBytes(d, GetPhysObjectSize(EPhysObject::Island));
    return sizes;
}

CPhysScene::CPhysScene(IMemoryAllocator* allocator, IMemoryAllocator* frameAllocator, IMemoryAllocator* physicsAllocator)
    : m_postStepEvents(physicsAllocator),
      m_preStepEvents(physicsAllocator),
      m_activeEntities(physicsAllocator),
      m_rigidClusterRangeArray(200, allocator),
      m_rigidClusterNodeList(200, allocator),
      m_rigidClusterEdgeList(200, allocator),
      m_allocator(allocator),
      m_frameAllocator(frameAllocator),
      m_physicsAllocator(physicsAllocator),
      m_entityList(200, allocator),
      m_detachedEntityList(200, allocator),
      m_familyList(200, allocator),
      m_constraintList(200, allocator) {
    // The constraint list is still empty, so the first joint is the end position.
    m_firstJoint = m_constraintList.End();
    // Passing the scale's own default back in derives the gravity vector from the direction and
    // scale.
    SetGravityScale(m_gravityScale);
}

CPhysScene* CPhysScene::Create(IMemoryAllocator* allocator, IMemoryAllocator* frameAllocator,
                               IMemoryAllocator* physicsAllocator, CCollisionWorld* world, uint32_t dynamicCount,
                               uint32_t staticCount, uint32_t jointCount, const S_PHYS_THREAD_DESC* threadDesc) {
    if (allocator == nullptr || world == nullptr) return nullptr;
    void* block = allocator->AllocAligned(sizeof(CPhysScene), alignof(CPhysScene), kSceneAllocInfo);
    if (block == nullptr) return nullptr;
    auto* scene = new (block) CPhysScene(allocator, frameAllocator, physicsAllocator);
    // The default sleep energy is a global, so creating a scene resets it for bodies of other
    // scenes that rely on the default.
    g_defaultSleepEnergy = scene->m_unitScale * scene->m_unitScale * 0.005f;
    scene->m_collisionWorld = world;

    // From here each step runs only if the ones before it succeeded, and a single failure path
    // below undoes whatever was done.
    bool ok = false;
    if (void* g = allocator->Alloc(sizeof(CPhysContactGraph), kSceneAllocInfo)) {
        scene->m_contactGraph = new (g) CPhysContactGraph(scene, allocator, physicsAllocator, world);
        ok = scene->m_contactGraph->Initialize();
    }
    ok = ok && scene->StartWorkerPool(threadDesc);
    const int32_t priority = threadDesc != nullptr ? threadDesc->stepThreadPriority : 0;
    ok = ok && scene->StartStepThread(&priority);
    ok = ok && scene->LayPools(dynamicCount, staticCount, jointCount);
    if (ok) {
        CPhysContactGraph* graph = scene->m_contactGraph;
        ok = world->RegisterCallback(kSceneGraphCallbackId, 0, kCallbackBoth, graph->GetPairCallback());
        // Set as soon as the first callback is in, so that if the second registration fails the
        // destructor still removes the first.
        scene->m_graphCallbacksRegistered = ok;
        ok = ok && world->RegisterCallback(kSceneGraphCallbackId, 1, kCallbackBoth, graph->GetResultCallback());
    }
    ok = ok && (scene->m_postStepEvents.Capacity() >= kSceneEventCapacity ||
                scene->m_postStepEvents.Reserve(kSceneEventCapacity));
    ok = ok && (scene->m_preStepEvents.Capacity() >= kSceneEventCapacity ||
                scene->m_preStepEvents.Reserve(kSceneEventCapacity));
    if (!ok) {
        // The destructor checks for parts that were not created. It does not release the world
        // here, because the scene's reference is taken only after success.
        scene->~CPhysScene();
        allocator->Free(block);
        return nullptr;
    }
    AddRefLocked(world);
    scene->m_worldReferenced = true;
    scene->m_refCount = 1;
    return scene;
}

CPhysScene* CPhysScene::CreateWithWorkerCount(IMemoryAllocator* allocator, IMemoryAllocator* frameAllocator,
                                              IMemoryAllocator* physicsAllocator, CCollisionWorld* world,
                                              uint32_t dynamicCount, uint32_t staticCount, uint32_t jointCount,
                                              int32_t workerCount) {
    // Fixes both thread priorities and leaves just the worker count to the caller.
    const S_PHYS_THREAD_DESC desc{0, -2, workerCount};
    return Create(allocator, frameAllocator, physicsAllocator, world, dynamicCount, staticCount, jointCount, &desc);
}

CPhysScene* CPhysScene::CreateWithWorld(IMemoryAllocator* allocator, IMemoryAllocator* frameAllocator,
                                        IMemoryAllocator* physicsAllocator, uint32_t dynamicCount,
                                        uint32_t staticCount, uint32_t jointCount, int32_t workerCount,
                                        const S_PHYS_SYSTEM_DESC* systemDesc) {
    CCollisionContext* context = CCollisionContext::Get();
    if (context != nullptr) {
        // An existing context is shared and gains a reference. Otherwise one is created, and
        // either way this function holds one reference to pass on or give back.
        AddRefLocked(context);
    } else {
        // The allocator for a new context is the one in the system description if given, else the
        // running system's, else the scene's own.
        IMemoryAllocator* chosen = allocator;
        if (systemDesc != nullptr && systemDesc->allocator != nullptr) {
            chosen = systemDesc->allocator;
        } else if (CDX11System* system = GetSystem()) {
            chosen = system->m_allocator;
        }
        const S_COLLISION_CONTEXT_DESC desc{nullptr, systemDesc != nullptr ? systemDesc->systemParam : nullptr, nullptr};
        const uint64_t capacity = systemDesc != nullptr && systemDesc->worldCapacity != 0 ? systemDesc->worldCapacity : 1;
        context = CCollisionContext::Create(chosen, capacity, &desc, 512, true);
    }
    if (context == nullptr) return nullptr;
    // The world is sized for dynamic and static bodies together, so bodies of both kinds can be
    // registered at once.
    CCollisionWorld* world = context->CreateWorld(uint64_t(dynamicCount) + staticCount);
    CPhysScene* scene = world != nullptr ? CreateWithWorkerCount(allocator, frameAllocator, physicsAllocator, world,
                                                                 dynamicCount, staticCount, jointCount, workerCount)
                                         : nullptr;
    // The scene holds its own reference to the world.
    if (world != nullptr) ReleaseRefLocked(world);
    if (scene == nullptr) {
        ReleaseRefLocked(context);
        return nullptr;
    }
    // The context reference passes to the scene, whose destructor releases it after the world.
    scene->m_collisionContext = context;
    return scene;
}

bool CPhysScene::LayPools(uint32_t d, uint32_t s, uint32_t j) {
    const S_PHYS_POOL_SIZES sizes = ComputePhysPoolSizes(d, s, j);
    m_poolBlockSize = sizes.Total();
    m_poolBlock = m_allocator->AllocAligned(m_poolBlockSize, 16, kSceneAllocInfo);
    if (m_poolBlock == nullptr) {
        m_poolBlockSize = 0;
        return false;
    }
    auto* at = static_cast<unsigned char*>(m_poolBlock);
    // The order here must match the pools array below, as slices and pools are paired by index.
    const uint64_t slices[6] = {sizes.entity, sizes.joint, sizes.contact, sizes.graphNode, sizes.graphEdge, sizes.island};
    CMemoryAllocator* pools[6] = {&m_entityPool, &m_jointPool, &m_contactPool, &m_graphNodePool, &m_graphEdgePool, &m_islandPool};
    for (int i = 0; i < 6; ++i) {
        pools[i]->Initialize(at, slices[i], kPoolAlignShift, kPoolBucketShift, kPoolBucketCount);
        // Every slice size is a multiple of 16, so each pool starts 16-byte aligned as long as the
        // block does.
        at += slices[i];
    }
    return true;
}

void CPhysScene::UnlayPools() {
    // Also reached when creation failed before the pools were laid, so Terminate has to accept a
    // pool that was not initialised. Objects in the pools must be destroyed beforehand, because
    // their memory goes with the block.
    for (CMemoryAllocator* pool : {&m_entityPool, &m_jointPool, &m_contactPool, &m_graphNodePool, &m_graphEdgePool, &m_islandPool})
        pool->Terminate();
    if (m_poolBlock != nullptr) m_allocator->Free(m_poolBlock);
    m_poolBlock = nullptr;
    m_poolBlockSize = 0;
}

void CPhysScene::UnregisterGraphCallbacks() {
    if (!m_graphCallbacksRegistered || m_collisionWorld == nullptr || m_contactGraph == nullptr) return;
    // Only while the entries are still this scene's: another scene may have taken id 1.
    const gp::LazyFunctionoid* ours[2] = {m_contactGraph->GetPairCallback(), m_contactGraph->GetResultCallback()};
    for (int32_t list = 0; list < 2; ++list) {
        const S_COLLISION_CALLBACK_LIST& entries = m_collisionWorld->GetCallbacks(list);
        for (uint64_t i = 0; i < entries.count; ++i) {
            // Both the id and the function must match, so an entry another scene registered under
            // the same id is left in place. The walk stops after a removal because the list has
            // changed.
            if (entries.items[i].id == kSceneGraphCallbackId && entries.items[i].function == ours[list]) {
                m_collisionWorld->UnregisterCallback(kSceneGraphCallbackId, list);
                break;
            }
        }
    }
    m_graphCallbacksRegistered = false;
}

CPhysScene::~CPhysScene() {
    // The threads work on the scene's data, so they must be gone before any of it is taken apart.
    StopStepThread();
    StopWorkerPool();
    if (m_contactGraph != nullptr) {
        // Bodies are removed while the graph and the collision world still exist, because
        // RemoveEntity calls into both.
        Reset();
        UnregisterGraphCallbacks();
        m_contactGraph->~CPhysContactGraph();
        m_allocator->Free(m_contactGraph);
        m_contactGraph = nullptr;
    }
    UnlayPools();
    // Released only if Create took a reference. The world goes before the context that created it.
    if (m_worldReferenced && m_collisionWorld != nullptr) ReleaseRefLocked(m_collisionWorld);
    m_collisionWorld = nullptr;
    if (m_collisionContext != nullptr) ReleaseRefLocked(m_collisionContext);
    m_collisionContext = nullptr;
    m_rigidClusterEdgeList.Clear();
    m_rigidClusterNodeList.Clear();
    m_rigidClusterRangeArray.Clear();
    m_activeEntities.Free();
    m_postStepEvents.Free();
    m_preStepEvents.Free();
    m_constraintList.Clear();
    m_familyList.Clear();
    m_detachedEntityList.Clear();
    m_entityList.Clear();
}

void CPhysScene::Destroy() {
    // Read before the destructor runs, since the member cannot be used afterwards.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPhysScene();
    allocator->Free(this);
}

void CPhysScene::Reset() {
    // Families (ragdolls) go before the bodies they hold.
    while (!m_familyList.Empty()) {
        auto* family = static_cast<IPhysFamily*>(m_familyList.First()->payload);
        // The cell is erased before the family is destroyed, so the loop advances even when the
        // payload is null.
        m_familyList.Erase(m_familyList.First());
        if (family != nullptr) family->DestroyFamily();
    }
    while (!m_entityList.Empty()) RemoveEntity(nullptr, static_cast<CPhysEntity*>(m_entityList.First()->payload));
    while (!m_detachedEntityList.Empty())
        RemoveEntity(nullptr, static_cast<CPhysEntity*>(m_detachedEntityList.First()->payload));
    // Cleared after the bodies, whose removal still uses their graph nodes and rigid clusters.
    if (m_contactGraph != nullptr) m_contactGraph->Clear();
    // A reset scene steps as a new one would: the block solver and the shuffle
    // generator start over.
    DestroyBlockSolver(this);
    m_shuffleState = 1;
    m_rigidClusterRangeArray.Clear();
    m_rigidClusterNodeList.Clear();
    m_rigidClusterEdgeList.Clear();
    // The next registered body makes ReserveActiveEntities grow the array again.
    m_activeEntities.Free();
    m_preStepEvents.Resize(0);
    m_postStepEvents.Resize(0);
    // Ids start again from zero, so an id kept from before the reset may name a different body
    // afterwards.
    m_nextEntityId = 0;
    m_stepCount = m_substepIndex = m_islandIndex = 0;
    m_activeEntityCount.store(0);
    m_requestLoadCapacities = m_requestLoadPropagation = 0;
    m_clustersDirty = m_topologyChanged = 1;
}

bool CPhysScene::IsValidEntityDesc(const S_PHYS_ENTITY_DESC& desc) const {
    const auto unit = [](const Quaternion& q) {
        const float d = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f;
        // The test is on squared length: a quaternion of length 1.0005 gives about 0.001 and
        // passes, while 1.001 gives about 0.002 and fails.
        return d > -0.0011920929f && d < 0.0011920929f;
    };
    // Mass and moments must be above zero because their reciprocals are taken elsewhere. Zero
    // friction and zero restitution are accepted.
    return desc.inertia.x > 0.0f && desc.inertia.y > 0.0f && desc.inertia.z > 0.0f && desc.mass > 0.0f &&
           unit(desc.rotation) && unit(desc.principalRotation) && !(desc.friction < 0.0f) &&
           !(desc.restitution < 0.0f);
}

// Builds a body around an existing shape and returns null if it is refused. Checks that need no
// undoing come first, and later failures fall through to the rollback at the end. The caller must
// hold its own reference to the shape, since the rollback still uses the shape after the body is
// destroyed.
CPhysEntity* CPhysScene::AddEntity(const S_PHYS_ENTITY_DESC& desc, uint8_t registerInWorld) {
    if (desc.shape == nullptr || m_poolBlock == nullptr) return nullptr;
    const Vector4 p = desc.position;
    const Quaternion q = desc.rotation;
    const Vector4 qv{q.x, q.y, q.z, q.w};
    if (!IsVector4Finite(&p) || !IsVector4Finite(&qv)) return nullptr;
    const bool dynamic = desc.kind == kPhysBodyDynamic;
    // Mass, inertia and unit rotations are checked for dynamic bodies only. Other kinds just need
    // a finite position and rotation.
    if (dynamic && !IsValidEntityDesc(desc)) return nullptr;
    // Room in the active array is made before anything is changed, because MarkActive cannot grow
    // it.
    if (registerInWorld && !ReserveActiveEntities()) return nullptr;
    CPhysRefList& list = registerInWorld ? m_entityList : m_detachedEntityList;

    // A dynamic body gets its motion record in the same block. RemoveEntity frees the block
    // through the body pointer, so the body must stay at the block's start.
    const uint64_t size = dynamic ? sizeof(CPhysDynamicEntityBlock) : sizeof(CPhysEntity);
    void* block = m_entityPool.Alloc(size, kSceneAllocInfo);
    if (block == nullptr) return nullptr;
    CCollisionShape* shape = desc.shape;
    // A refused body leaves its shape as it found it.
    const Quaternion oldOrientation = *shape->GetOrientation();
    const Vector4 oldCentre = shape->GetCentre();
    shape->LockWords();
    const uint16_t oldMask = shape->m_listenerMask;
    shape->m_listenerMask = dynamic ? uint16_t(2) : uint16_t(oldMask | 2);
    shape->UnlockWords();
    S_PHYS_MOTION* motion = dynamic ? &static_cast<CPhysDynamicEntityBlock*>(block)->motion : nullptr;
    auto* body = new (block) CPhysEntity(this, desc, motion);
    body->m_id = m_nextEntityId++;
    // The shape is placed before AddObject, so the collision world takes it in at its final pose.
    shape->SetOrientation(desc.rotation);
    shape->SetCentre(desc.position);

    bool ok = !registerInWorld || m_collisionWorld->AddObject(shape);
    // Remembers that AddObject succeeded, so that the rollback removes the shape only if it was
    // really added.
    bool inWorld = ok && registerInWorld;
    if (ok) {
        body->AttachShape(shape);
        if (!dynamic) {
            // Without a motion record there is nothing to derive the pose from, so it is stored on
            // the body directly.
            body->m_localPosition = desc.position;
            body->m_localRotation = desc.rotation;
            body->CPhysObject::SetPose(desc.position, desc.rotation);
        }
        S_AABB box{};
        shape->GetAabb(&box);
        // The size is the mean of the three box edges: a box of 1 by 2 by 3 gives 2.
        body->m_size = ((box.maximum.x - box.minimum.x) + (box.maximum.y - box.minimum.y) +
                        (box.maximum.z - box.minimum.z)) / 3.0f;
        body->m_listNode = list.PushBack(body);
        ok = body->m_listNode != nullptr;
    }
    if (ok && registerInWorld) ok = m_contactGraph->AddNode(body) != nullptr;
    if (ok) {
        if (registerInWorld) m_topologyChanged = 1;
        return body;
    }
    if (inWorld) m_collisionWorld->RemoveObject(shape);
    if (body->m_listNode != nullptr) list.Erase(body->m_listNode);
    shape->LockWords();
    shape->m_listenerMask = oldMask;
    // The owner is cleared only if it is this body, so the shape does not keep pointing at freed
    // memory.
    if (shape->m_physicsOwner == body) shape->m_physicsOwner = nullptr;
    shape->UnlockWords();
    body->~CPhysEntity();
    m_entityPool.Free(block);
    shape->SetOrientation(oldOrientation);
    shape->SetCentre(oldCentre);
    return nullptr;
}

CPhysEntity* CPhysScene::AddEntityChecked(const S_PHYS_ENTITY_DESC& desc) { return AddEntity(desc, 1); }

// Creates the capsule shape and a dynamic body for it in one call. It needs a collision context
// that already exists and returns null without one.
CPhysEntity* CPhysScene::AddCapsuleEntity(float halfLength, float radius, float density, float friction,
                                          float restitution, const Vector4& position, const Quaternion& rotation) {
    CCollisionContext* context = CCollisionContext::Get();
    if (context == nullptr) return nullptr;
    S_CAPSULE record{};
    record.centre = Vector4{0, 0, 0, 1};
    record.axis = Vector4{0, 1, 0, 0};
    record.halfLength = halfLength;
    record.radius = radius;
    CCollisionShape* shape = CCollisionShape::CreateCapsule(context, record);
    if (shape == nullptr) return nullptr;
    const float h = 2.0f * halfLength + radius;
    const float r = radius;
    const float m = density * r * r * (h + 4.0f * r / 3.0f);
    const float side = m * (h * h / 12.0f + r * r / 4.0f);
    S_PHYS_ENTITY_DESC desc{};
    desc.position = position;
    desc.rotation = rotation;
    desc.centreOfMass = Vector4{0, 0, 0, 1};
    desc.principalRotation = Quaternion{0, 0, 0, 1};
    // The capsule lies along local y, so y carries the moment about the long axis while x and z
    // share the same sideways moment.
    desc.inertia = Vector4{side, m * r * r / 2.0f, side, 1.0f};
    desc.mass = m;
    desc.friction = friction;
    desc.restitution = restitution;
    desc.kind = kPhysBodyDynamic;
    desc.shape = shape;
    desc.localFrame = 1;
    CPhysEntity* body = AddEntityChecked(desc);
    // The body took its own reference; the creation's goes.
    ReleaseRefLocked(shape);
    return body;
}

bool CPhysScene::ReserveActiveEntities() {
    // Counts the body about to be registered as well, so that each registered body can have a
    // slot.
    const uint64_t registered = m_entityList.Count() + 1;
    uint64_t size = m_activeEntities.Count();
    if (size >= registered) return true;
    // Starts at 16 and doubles: with 40 bodies registered, 41 slots are needed and the size goes
    // 16, 32, 64. New slots are filled with null.
    size = size < 16 ? 16 : size;
    while (size < registered) size *= 2;
    return m_activeEntities.Resize(size, nullptr);
}

// Moves a detached body into the simulation. It fails for a body that already has a graph node or
// has no shape, and on a later failure it undoes the earlier steps in reverse, leaving the body
// detached.
bool CPhysScene::RegisterEntity(CPhysEntity* body) {
    if (body->m_graphNode != nullptr || body->m_shape == nullptr) return false;
    if (!ReserveActiveEntities()) return false;
    if (!m_collisionWorld->AddObject(body->m_shape)) return false;
    if (m_contactGraph->AddNode(body) == nullptr) {
        m_collisionWorld->RemoveObject(body->m_shape);
        return false;
    }
    // A cell lives in its own list's chunks: a new one is taken from the other list.
    PhysCell* cell = m_entityList.PushBack(body);
    if (cell == nullptr) {
        m_contactGraph->RemoveNode(body->m_graphNode);
        m_collisionWorld->RemoveObject(body->m_shape);
        return false;
    }
    // The old cell is erased only after the new one exists, so the body is always in one of the
    // lists.
    m_detachedEntityList.Erase(body->m_listNode);
    body->m_listNode = cell;
    m_topologyChanged = 1;
    return true;
}

// Takes a body out of everything that refers to it and then destroys it. The cell after it is
// handed back through next, so a caller walking the list can carry on.
void CPhysScene::RemoveEntity(PhysCell** next, CPhysEntity* body) {
    DropEventsOf(body);
    if (S_PHYS_MOTION* motion = body->m_motion) {
        const int32_t slot = motion->m_activeIndex;
        // The slot is set to null and not closed up, so the other bodies keep their indices and
        // readers of the array must expect null entries.
        if (slot >= 0 && uint64_t(slot) < m_activeEntities.Count()) m_activeEntities[uint64_t(slot)] = nullptr;
        motion->m_activeIndex = -1;
    }
    const bool registered = body->m_graphNode != nullptr;
    if (registered) {
        // A rigid cluster containing the node is dissolved first, while the node is still in the
        // graph.
        if (body->m_graphNode->rigidCluster != nullptr)
            m_contactGraph->DissolveRigidCluster(body->m_graphNode->rigidCluster);
        m_contactGraph->RemoveNode(body->m_graphNode);
        if (body->m_shape != nullptr) m_collisionWorld->RemoveObject(body->m_shape);
        m_topologyChanged = 1;
    }
    // Having a graph node is what marks a body as registered, and so it decides which list holds
    // the cell.
    CPhysRefList& list = registered ? m_entityList : m_detachedEntityList;
    PhysCell* following = body->m_listNode != nullptr ? list.Erase(body->m_listNode) : nullptr;
    if (next != nullptr) *next = following;
    body->~CPhysEntity();
    m_entityPool.Free(body);
}

// Gives the body a slot in the active array and may be called from several threads at once. The
// index goes from -1 to -3 while claimed and then to the slot, so when two threads mark the same
// body only one goes on.
void CPhysScene::MarkActive(CPhysEntity* body) {
    S_PHYS_MOTION* motion = body->m_motion;
    if (motion == nullptr) return;
    std::atomic_ref<int32_t> index(motion->m_activeIndex);
    int32_t expected = -1;
    // -3 holds the claim while the slot is found.
    if (!index.compare_exchange_strong(expected, -3)) return;
    const int32_t size = int32_t(m_activeEntities.Count());
    int32_t slot = m_activeEntityCount.load();
    do {
        // When the array is full the claim is undone, which lets a later call try again.
        if (slot >= size) {
            index.store(-1);
            return;
        }
    } while (!m_activeEntityCount.compare_exchange_weak(slot, slot + 1));
    // The body is stored before its index is published, so a thread that reads a valid index finds
    // the slot filled.
    m_activeEntities[uint64_t(slot)] = body;
    index.store(slot);
}

void CPhysScene::ResetAllocatorPeaks() {
    m_allocator->ResetPeak();
    if (m_frameAllocator != nullptr) m_frameAllocator->ResetPeak();
    if (m_physicsAllocator != nullptr) m_physicsAllocator->ResetPeak();
}

void CPhysScene::SetUnitScale(float scale) {
    m_unitScale = scale;
    // Lengths scale with the unit and energy with its square: a scale of 2 gives a tolerance of
    // 0.001 and a sleep energy of 0.02. The sleep energy is global and affects other scenes too.
    m_contactTolerance = scale * 0.0005f;
    m_contactToleranceSq = m_contactTolerance * m_contactTolerance;
    g_defaultSleepEnergy = scale * scale * 0.005f;
}

void CPhysScene::SetGravityScale(float scale) {
    m_gravityScale = scale;
    m_gravity = Vector4{m_gravityDirection.x * scale, m_gravityDirection.y * scale, m_gravityDirection.z * scale, 0.0f};
}

bool CPhysScene::StartWorkerPool(const S_PHYS_THREAD_DESC* threadDesc) {
    void* block = m_allocator->Alloc(sizeof(CPhysWorkerPool), kSceneAllocInfo);
    if (block == nullptr) return false;
    m_workerPool = new (block) CPhysWorkerPool(m_allocator, m_physicsAllocator);
    const S_PHYS_WORKER_POOL_DESC desc{0, threadDesc != nullptr ? threadDesc->workerPriority : 0,
                                       threadDesc != nullptr ? threadDesc->workerCount : 0};
    if (!m_workerPool->Init(desc)) {
        // Also destroys and frees the pool object whose Init has just failed.
        StopWorkerPool();
        return false;
    }
    // Taken from the pool itself, so it holds the number the pool reports and not the number
    // requested.
    m_workerCount = m_workerPool->GetThreadCount();
    return true;
}

void CPhysScene::StopWorkerPool() {
    // The block solver posts to the pool: it goes first.
    DestroyBlockSolver(this);
    if (m_workerPool == nullptr) return;
    m_workerPool->~CPhysWorkerPool();
    m_allocator->Free(m_workerPool);
    m_workerPool = nullptr;
}

bool CPhysScene::StartStepThread(const int32_t* priority) {
    void* block = m_allocator->Alloc(sizeof(S_PHYS_STEP_THREAD), kSceneAllocInfo);
    if (block == nullptr) return false;
    auto* record = new (block) S_PHYS_STEP_THREAD{};
    // The scene pointer is set before the thread is created, because the thread reads it from the
    // record.
    record->user = this;
    if (!CreatePhysThread(record, &CPhysScene::StepThreadMain, priority != nullptr ? *priority : 0)) {
        record->~S_PHYS_STEP_THREAD();
        m_allocator->Free(block);
        return false;
    }
    // Stored only once the thread exists, so StopStepThread has nothing to close after a failed
    // start.
    m_stepThread = record;
    return true;
}

void CPhysScene::KickStepThread() {
    // Starts one step on the step thread. Pair it with WaitStepThreadDone before touching data
    // that the step uses. Without a step thread both calls do nothing.
    if (m_stepThread != nullptr) KickPhysThread(m_stepThread);
}

void CPhysScene::WaitStepThreadDone() {
    if (m_stepThread != nullptr) WaitPhysThreadDone(m_stepThread);
}

void CPhysScene::StopStepThread() {
    if (m_stepThread == nullptr) return;
    // The thread is closed before its record is destroyed, as its loop keeps using the record
    // until it returns.
    ClosePhysThread(m_stepThread);
    m_stepThread->~S_PHYS_STEP_THREAD();
    m_allocator->Free(m_stepThread);
    m_stepThread = nullptr;
}

uint32_t CPhysScene::StepThreadMain(void* argument) {
    auto* record = static_cast<S_PHYS_STEP_THREAD*>(argument);
    WaitPhysThreadStart(record);
    for (;;) {
        // Checked after waking and before stepping, so a thread woken in order to stop does not
        // run another step.
        if (TakePhysStopRequest(record)) return 1;
        (void)static_cast<CPhysScene*>(record->user)->Step();
        // Signalled only after Step has returned, and before the thread waits for its next start.
        SignalPhysThreadDone(record);
        WaitPhysThreadStart(record);
    }
}

}  // namespace fzgl
