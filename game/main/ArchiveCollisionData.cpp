/*
 * Turns a fixed run of archive entries into reference-counted collision objects and holds them in
 * one file-level record. The load obtains the context first, because reading an entry takes its
 * allocator from there, then works through shape sets, mesh, hull and heightfields. A non-null
 * context marks the record as loaded, so another load returns at once until a release has nulled
 * it. A missing or refused entry leaves a null pointer and does not fail the load. The getters
 * hand out the stored pointers without adding a reference.
 */
#include "game/main/ArchiveCollisionData.h"

#include "engine/collision/HeightField.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/ConvexHullResource.h"
#include "engine/physics/MeshBvhResource.h"
#include "engine/physics/ShapeSetResource.h"
#include "game/main/DataArchive.h"
#include "source/system/LogFile.h"

namespace {

constexpr std::uint32_t kArchiveCollisionSlots = 512;
// Both ids are inclusive, hence the + 1: 6443 to 6445 gives 3 shape sets, and the heightfield
// range works the same way.
constexpr std::uint32_t kArchiveShapeSetCount = kArchiveShapeSetLastId - kArchiveShapeSetFirstId + 1;
constexpr std::uint32_t kArchiveHeightFieldCount = kArchiveHeightFieldLastId - kArchiveHeightFieldFirstId + 1;

struct ArchiveCollisionData {
    fzgl::CCollisionContext* context = nullptr;
    fzgl::CShapeSetResource* shapeSets[kArchiveShapeSetCount] = {};
    fzgl::CMeshBvhResource* mesh = nullptr;
    fzgl::CConvexHullResource* hull = nullptr;
    fzgl::CHeightField* heightFields[kArchiveHeightFieldCount] = {};
    S_ARCHIVE_COLLISION_COUNTS counts{};
};

ArchiveCollisionData g_archiveCollision;

// The file bytes live only as long as the reader call. They are freed on success and on refusal
// alike, so an object that a reader returns must not depend on them afterwards.
template <typename Loaded, typename Reader>
Loaded* ReadArchiveCollisionEntry(std::int32_t id, Reader reader) {
    const std::uint32_t size = GetArchiveFileSize(id);
    // Leaving here keeps an absent entry out of both the log and the refused count.
    if (size == 0) return nullptr;
    fzgl::IMemoryAllocator* allocator = g_archiveCollision.context->GetAllocator();
    auto* bytes = static_cast<std::uint8_t*>(ReadArchiveFile(id, nullptr, 0, 0, allocator));
    Loaded* loaded = bytes != nullptr ? reader(bytes, size, allocator) : nullptr;
    if (bytes != nullptr) allocator->Free(bytes);
    // A file that could not be read also arrives here with a null result, so refused counts failed
    // reads as well as rejected contents.
    if (loaded == nullptr) {
        LogPrintf(GetLog(), "Collision Data Refused : %d\n", id);
        ++g_archiveCollision.counts.refused;
    }
    return loaded;
}

// Takes the pointer by reference so that the owner's field itself becomes null; a repeated release
// then finds nothing to drop.
template <typename Object>
void ReleaseArchiveCollisionObject(Object*& object) {
    if (object != nullptr) fzgl::ReleaseRefLocked(object);
    object = nullptr;
}

} // namespace

bool LoadArchiveCollisionData() {
    ArchiveCollisionData& data = g_archiveCollision;
    if (data.context != nullptr) return true;
    fzgl::CCollisionContext* existing = fzgl::CCollisionContext::Get();
    const fzgl::S_COLLISION_CONTEXT_DESC adopt{nullptr, nullptr, existing};
    // An existing context is passed in through the descriptor; without one the descriptor pointer
    // is null.
    data.context = fzgl::CCollisionContext::Create(nullptr, 1, existing != nullptr ? &adopt : nullptr,
                                                   kArchiveCollisionSlots, true);
    if (data.context == nullptr) {
        LogPrintf(GetLog(), "Collision Context Failed\n");
        return false;
    }
    // The counts are built up by increments below, so they must start from zero on each real load.
    data.counts = S_ARCHIVE_COLLISION_COUNTS{};
    fzgl::CCollisionContext* context = data.context;
    for (std::uint32_t i = 0; i < kArchiveShapeSetCount; ++i) {
        data.shapeSets[i] = ReadArchiveCollisionEntry<fzgl::CShapeSetResource>(
            kArchiveShapeSetFirstId + std::int32_t(i),
            [context](const std::uint8_t* bytes, std::uint32_t size, fzgl::IMemoryAllocator*) {
                return fzgl::CShapeSetResource::Build(context, bytes, size);
            });
        // The slot stays null rather than being closed up, so an index keeps matching its id: with
        // 6444 refused, index 1 is null and 6445 is still at index 2.
        if (data.shapeSets[i] == nullptr) continue;
        ++data.counts.shapeSets;
        data.counts.shapes += data.shapeSets[i]->GetShapeCount();
    }
    data.mesh = ReadArchiveCollisionEntry<fzgl::CMeshBvhResource>(
        kArchiveCollisionMeshId, [context](const std::uint8_t* bytes, std::uint32_t size, fzgl::IMemoryAllocator* a) {
            return fzgl::CMeshBvhResource::CreateFromImage(bytes, size, a, context->GetMeshPlanes());
        });
    data.counts.meshes = data.mesh != nullptr ? 1 : 0;
    data.hull = ReadArchiveCollisionEntry<fzgl::CConvexHullResource>(
        kArchiveCollisionHullId, [](const std::uint8_t* bytes, std::uint32_t size, fzgl::IMemoryAllocator* a) {
            return fzgl::CConvexHullResource::CreateFromImage(bytes, size, a);
        });
    data.counts.hulls = data.hull != nullptr ? 1 : 0;
    for (std::uint32_t i = 0; i < kArchiveHeightFieldCount; ++i) {
        data.heightFields[i] = ReadArchiveCollisionEntry<fzgl::CHeightField>(
            kArchiveHeightFieldFirstId + std::int32_t(i),
            [](const std::uint8_t* bytes, std::uint32_t size, fzgl::IMemoryAllocator* a) {
                return fzgl::CreateHeightFieldFromMemory(bytes, size, a);
            });
        if (data.heightFields[i] != nullptr) ++data.counts.heightFields;
    }
    LogPrintf(GetLog(), "Collision Data : %u shape sets (%u shapes), %u meshes, %u hulls, %u heightfields\n",
              data.counts.shapeSets, data.counts.shapes, data.counts.meshes, data.counts.hulls,
              data.counts.heightFields);
    return true;
}

void ReleaseArchiveCollisionData() {
    ArchiveCollisionData& data = g_archiveCollision;
    for (fzgl::CShapeSetResource*& set : data.shapeSets) ReleaseArchiveCollisionObject(set);
    ReleaseArchiveCollisionObject(data.mesh);
    ReleaseArchiveCollisionObject(data.hull);
    for (fzgl::CHeightField*& field : data.heightFields) ReleaseArchiveCollisionObject(field);
    // The context goes last, after the objects that were loaded through it. Nulling it is also
    // what allows the next load to run.
    ReleaseArchiveCollisionObject(data.context);
    data.counts = S_ARCHIVE_COLLISION_COUNTS{};
}

// Returns a copy, which is all zeros before a load and after a release.
S_ARCHIVE_COLLISION_COUNTS GetArchiveCollisionCounts() { return g_archiveCollision.counts; }

// The index counts from the first shape set id, so 0 means entry 6443; an index past the end
// answers null.
fzgl::CShapeSetResource* GetArchiveShapeSet(std::uint32_t index) {
    return index < kArchiveShapeSetCount ? g_archiveCollision.shapeSets[index] : nullptr;
}
fzgl::CMeshBvhResource* GetArchiveCollisionMesh() { return g_archiveCollision.mesh; }
fzgl::CConvexHullResource* GetArchiveCollisionHull() { return g_archiveCollision.hull; }
fzgl::CHeightField* GetArchiveHeightField(std::uint32_t index) {
    return index < kArchiveHeightFieldCount ? g_archiveCollision.heightFields[index] : nullptr;
}
