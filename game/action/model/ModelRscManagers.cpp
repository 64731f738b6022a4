/*
 * Turns resource bytes held in memory into models, textures and motions, and keeps the models and
 * textures in fixed pools of records found by id through the resource list. Setup sizes a pool and
 * has to succeed before Create can take a record from it; Destroy drops the object's reference and
 * resets the record. Models need a second step, ResolveShaders, which binds nothing until
 * SetModelShaderScene has supplied a scene and can be repeated until then. Billboards share the
 * model pool and its allocator, but their list entries point to an array of copies instead of one
 * record, so they override creation, binding and destruction.
 */
#include "game/action/model/ModelRscManagers.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/model/ModelData.h"
#include "engine/model/MotionData.h"
#include "engine/model/Scene.h"
#include "source/system/GraphicsLock.h"

#include <atomic>
#include <new>

namespace {

// Atomic because the scene can be set on one thread while another binds. It is a plain pointer
// with no reference taken, so whoever sets it has to set null before the scene goes away.
std::atomic<fzgl::CScene*> g_modelShaderScene{nullptr};

constexpr std::uint64_t kRscAlign = 16;
// Rounds up by adding 15 and clearing the low four bits, which works because the alignment is a
// power of two: 20 becomes 35, then 32, while 32 becomes 47, then 32 again.
std::uint64_t RscAlignUp(std::uint64_t v) { return (v + kRscAlign - 1) & ~(kRscAlign - 1); }

// Binding through the scene; without one nothing is bound yet and nothing failed.
bool BindModelShaders(fzgl::CModelData* model, bool* bound) {
    // Loaded once, so the null test and the call below see the same scene even if it is replaced
    // meanwhile.
    fzgl::CScene* scene = GetModelShaderScene();
    *bound = scene != nullptr;
    // A null model counts as success. With a scene set, bound is true even when resolving fails,
    // so the two results have to be read separately.
    return scene == nullptr || model == nullptr || scene->ResolveModelShaders(model);
}

} // namespace

void SetModelShaderScene(fzgl::CScene* scene) { g_modelShaderScene.store(scene); }
fzgl::CScene* GetModelShaderScene() { return g_modelShaderScene.load(); }

// Returns null when the stream refuses the bytes or the model can't be built. The source bytes are
// not freed here; that stays with the caller.
fzgl::CModelData* CreateModelDataFromMemory(const void* data, std::uint32_t size, fzgl::IMemoryAllocator* allocator) {
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(data, 0, size)) return nullptr;
    // Taken after the attach test, so the early return can't leave the graphics lock held. Model
    // creation works on the device and stays inside the lock.
    LockGraphics();
    fzgl::CModelData* model =
        fzgl::CModelData::CreateModelData(&stream, fzgl::CDX11GraphicsDevice::GetInstance(), allocator, nullptr);
    UnlockGraphics();
    stream.Close();
    // The mesh records' first word is their name hash here, which the shader binding
    // matches: the flag bit the original readers set there is not set.
    return model;
}

// Tests the device as well, since the texture is made by a call on it; a missing device gives null
// like empty data does.
fzgl::CDX11TexContext* CreateTexContextFromMemory(const void* data, std::uint64_t size) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CByteArrayInputStream stream;
    if (device == nullptr || data == nullptr || size == 0 || !stream.Attach(data, 0, size)) return nullptr;
    fzgl::CDX11TexContext* context = device->CreateTextureFromStream(&stream);
    stream.Close();
    return context;
}

fzgl::CMotionData2* CreateMotionFromMemory(const void* data, std::uint32_t size, fzgl::IMemoryAllocator* allocator) {
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(data, 0, size)) return nullptr;
    fzgl::CMotionData2* motion = fzgl::CMotionData2::CreateFromStream(&stream, allocator);
    stream.Close();
    return motion;
}

// --- model managers ---

void CVeskModelRscMgrBase::SetupShared(std::uint32_t modelCount, std::uint32_t readSetCount,
                                       std::uint64_t sharedBytes) {
    // Drops any earlier pool first, so setup can be run again with other sizes. With a total of 0
    // the manager then simply stays empty.
    Terminate();
    const std::uint32_t total = modelCount + readSetCount;
    if (total == 0) return;
    if (!InitializeList(total)) return;
    // One block: the allocator's bucket table and shared memory, then the records.
    const std::uint64_t shared = RscAlignUp(sharedBytes + 8 * 16 + kRscAlign);
    // Both parts are rounded to 16, so the records start aligned. For 512000 shared bytes the
    // first part is 512000 + 128 + 16 = 512144, already a multiple of 16, and the records begin at
    // that offset.
    const std::uint64_t records = RscAlignUp(sizeof(CVeskModelRscData) * total);
    m_block = SystemHeap::Alloc(16, shared + records, true);
    if (m_block == nullptr) {
        TerminateList();
        return;
    }
    // The allocator is given the first part alone, so its allocations can't run into the records
    // behind it.
    m_allocator.Initialize(m_block, shared, 4, 4, 16);
    m_records = reinterpret_cast<CVeskModelRscData*>(static_cast<std::uint8_t*>(m_block) + shared);
    for (std::uint32_t i = 0; i < total; ++i) new (&m_records[i]) CVeskModelRscData{};
    m_recordCount = total;
    m_sharedSize = sharedBytes;
    m_modelCount = modelCount;
}

void CVeskModelRscMgrBase::Terminate() {
    if (m_block != nullptr) {
        // The allocator's own tables lie in the block, so it has to be shut down before the block
        // is freed.
        m_allocator.Terminate();
        SystemHeap::Free(m_block, true);
    }
    m_block = nullptr;
    m_records = nullptr;
    m_recordCount = 0;
    m_sharedSize = 0;
    m_modelCount = 0;
    TerminateList();
}

// A readKind of -1 marks a free record; the billboards use this count to check for room before
// taking several.
std::uint32_t CVeskModelRscMgrBase::CountFreeRecords() const {
    std::uint32_t free = 0;
    for (std::uint32_t i = 0; i < m_recordCount; ++i) free += m_records[i].readKind == -1 ? 1 : 0;
    return free;
}

// Finds a free record but doesn't mark it. The caller has to set readKind before the next call, or
// the same record is handed out twice.
CVeskModelRscData* CVeskModelRscMgrBase::TakeRecord() {
    for (std::uint32_t i = 0; i < m_recordCount; ++i)
        if (m_records[i].readKind == -1) return &m_records[i];
    return nullptr;
}

CVeskModelRscData* CVeskModelRscMgrBase::Create(void* data, std::uint32_t size, std::int32_t, std::int32_t readKind) {
    // Kinds other than 0 are refused. On this return and the next the source bytes are not
    // released, so they remain the caller's.
    if (readKind != 0) return nullptr;
    CVeskModelRscData* record = TakeRecord();
    if (record == nullptr) return nullptr;
    // A refused file still takes the record: the entry counts as built, its model null.
    record->data = CreateModelDataFromMemory(data, size, &m_allocator);
    record->readSet = nullptr;
    record->readKind = 0;
    ReleaseSourceData(data);
    return record;
}

void CVeskModelRscMgrBase::DestroyRecord(CVeskModelRscData* record) {
    if (record == nullptr) return;
    // Models are dropped by the loader on "BackRead" and by model objects on the
    // stepping thread, so the count changes under the resource lock.
    if (record->data != nullptr) fzgl::ReleaseRefLocked(record->data);
    *record = CVeskModelRscData{};
}

void CVeskModelRscMgrBase::Destroy(CVeskModelRscData* record, std::int32_t) { DestroyRecord(record); }

bool CVeskModelRscMgrBase::ResolveShaders() {
    bool result = true;
    for (std::uint32_t i = 0; i < GetCapacity(); ++i) {
        SVeskRscEntry* entry = GetEntry(i);
        // Skips empty entries, those not built yet and those already bound, so repeated passes
        // touch only what is left.
        if (entry->id < 0 || (entry->state & kRscBuiltBit) == 0 || (entry->state & kRscBoundBit) != 0) continue;
        fzgl::CModelData* model = static_cast<CVeskModelRscData*>(entry->value)->data;
        if (model == nullptr) continue;
        bool bound = false;
        // The binding stands before the &&, so it still runs after an earlier model has failed;
        // the other way round, one failure would skip all later models.
        result = BindModelShaders(model, &bound) && result;
        // A failed binding is reported by this pass only.
        if (bound) entry->state |= kRscBoundBit;
    }
    return result;
}

// Null means either that the id has no built entry or that its file was refused when the record
// was filled.
fzgl::CModelData* CVeskModelRscMgrBase::FindModel(std::int32_t id) const {
    const CVeskModelRscData* record = FindBuilt(id);
    return record != nullptr ? record->data : nullptr;
}

// --- billboards ---

void CVeskBillboardModelRscMgr::Setup(std::uint32_t modelCount, std::uint32_t readSets, const void*) {
    // No billboards are drawn in non-combat scenes: their memory is a token.
    SetupShared(modelCount, readSets, modelCount == 0 ? 16 : 512000);
}

CVeskModelRscData* CVeskBillboardModelRscMgr::Create(void* data, std::uint32_t size, std::int32_t,
                                                     std::int32_t readKind) {
    // All copies or none: the room is checked before anything is taken, so a shortage leaves no
    // half-filled set behind.
    if (readKind != 0 || CountFreeRecords() < kCopies) return nullptr;
    static constexpr fzgl::S_ALLOC_INFO kInfo{44, 0};
    auto** copies = static_cast<CVeskModelRscData**>(m_allocator.Alloc(sizeof(CVeskModelRscData*) * kCopies, kInfo));
    if (copies == nullptr) return nullptr;
    for (std::uint32_t k = 0; k < kCopies; ++k) {
        // Needs no null test, as the count above covers kCopies takes and each turn marks its
        // record used before the next.
        CVeskModelRscData* record = TakeRecord();
        record->data = CreateModelDataFromMemory(data, size, &m_allocator);
        record->readKind = 0;
        copies[k] = record;
        ReleaseSourceData(data);
    }
    // The list keeps the copy array where a record would stand.
    return reinterpret_cast<CVeskModelRscData*>(copies);
}

void CVeskBillboardModelRscMgr::Destroy(CVeskModelRscData* record, std::int32_t) {
    auto** copies = reinterpret_cast<CVeskModelRscData**>(record);
    if (copies == nullptr) return;
    for (std::uint32_t k = 0; k < kCopies; ++k) DestroyRecord(copies[k]);
    // The array comes from the manager's allocator, not the pool, and is freed last because the
    // loop above reads the record pointers from it.
    m_allocator.Free(copies);
}

bool CVeskBillboardModelRscMgr::ResolveShaders() {
    bool result = true;
    for (std::uint32_t i = 0; i < GetCapacity(); ++i) {
        SVeskRscEntry* entry = GetEntry(i);
        if (entry->id < 0 || (entry->state & kRscBuiltBit) == 0 || (entry->state & kRscBoundBit) != 0) continue;
        auto** copies = static_cast<CVeskModelRscData**>(entry->value);
        bool bound = false;
        // A copy whose model is null passes as success, so unlike the plain models no separate
        // test is needed here.
        for (std::uint32_t k = 0; k < kCopies; ++k) result = BindModelShaders(copies[k]->data, &bound) && result;
        if (bound) entry->state |= kRscBoundBit;
    }
    return result;
}

// The built bit is tested before the value is read as a copy array, and a copy number of kCopies
// or more gives null.
fzgl::CModelData* CVeskBillboardModelRscMgr::FindModelCopy(std::int32_t id, std::uint32_t copy) const {
    const SVeskRscEntry* entry = FindEntry(id);
    if (entry == nullptr || (entry->state & kRscBuiltBit) == 0 || copy >= kCopies) return nullptr;
    return static_cast<CVeskModelRscData* const*>(entry->value)[copy]->data;
}

// --- texture managers ---

void CVeskTextureRscMgrBase::Setup(std::uint32_t textureCount, std::uint32_t readSetCount) {
    Terminate();
    const std::uint32_t total = textureCount + readSetCount;
    if (total == 0 || !InitializeList(total)) return;
    // Textures use no shared allocator, so the block holds records alone. If it can't be had, the
    // list is taken down again and the manager is left empty.
    void* block = SystemHeap::Alloc(16, sizeof(CVeskTextureRscData) * total, true);
    if (block == nullptr) {
        TerminateList();
        return;
    }
    m_records = static_cast<CVeskTextureRscData*>(block);
    for (std::uint32_t i = 0; i < total; ++i) new (&m_records[i]) CVeskTextureRscData{};
    m_recordCount = total;
}

void CVeskTextureRscMgrBase::Terminate() {
    if (m_records != nullptr) SystemHeap::Free(m_records, true);
    m_records = nullptr;
    m_recordCount = 0;
    TerminateList();
}

CVeskTextureRscData* CVeskTextureRscMgrBase::Create(void* data, std::uint32_t size, std::int32_t,
                                                    std::int32_t readKind) {
    if (readKind != 0) return nullptr;
    for (std::uint32_t i = 0; i < m_recordCount; ++i) {
        CVeskTextureRscData& record = m_records[i];
        if (record.readKind != -1) continue;
        // A texture that can't be created still uses up the record: the entry exists with null
        // data, and FindTexture returns null for it.
        record.data = CreateTexContextFromMemory(data, size);
        record.readKind = 0;
        ReleaseSourceData(data);
        return &record;
    }
    return nullptr;
}

void CVeskTextureRscMgrBase::Destroy(CVeskTextureRscData* record, std::int32_t) {
    if (record == nullptr) return;
    // The reference is dropped under the resource lock, as for models, and before the reset below
    // would lose the pointer.
    if (record->data != nullptr) fzgl::ReleaseRefLocked(record->data);
    *record = CVeskTextureRscData{};
}

fzgl::CDX11TexContext* CVeskTextureRscMgrBase::FindTexture(std::int32_t id) const {
    const CVeskTextureRscData* record = FindBuilt(id);
    return record != nullptr ? record->data : nullptr;
}
