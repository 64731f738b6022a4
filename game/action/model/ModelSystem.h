#pragma once
// The model system: the pool of main model objects, the frame's model modules, and the
// passes that spread their pose and hierarchy lists over the model workers by joint
// load (the workers start on the first fifth while the rest is recorded; a child is
// encoded after its parent into the parent's stream), the scale palettes, the pose
// groups, the hair records captured per render buffer and the deferred release that
// keeps a model object out of the pool while a drawn frame may still read it.
#include "engine/math/MathTypes.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/MocOps.h"
#include "game/action/model/PoseGroups.h"

#include <cstddef>
#include <cstdint>

struct CVeskBoneOperationRing;
class CVeskModuleModelBase;

namespace fzgl {
class CDX11SynergisticGraphicsContext;
}

// One render buffer's per-frame memory: joint matrices, palettes and poses reserved
// while a frame is recorded, all given back at once when the buffer comes round again.
class CRenderFrameBuffer {
public:
    void Attach(std::uint8_t* memory, std::size_t bytes) {
        m_memory = memory;
        m_capacity = bytes;
        m_used = 0;
    }
    void Reset() { m_used = 0; }
    // Null when the bytes do not fit.
    void* Reserve(std::size_t bytes, std::size_t alignment = 16);
    std::size_t GetUsed() const { return m_used; }

private:
    std::uint8_t* m_memory = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
};

// Per-joint scale palettes by percentage: the common ones made once and kept, others
// made when asked and discarded at the next hierarchy pass.
class ScalePaletteCache {
public:
    static constexpr std::uint32_t kRecords = 100;
    static constexpr std::uint32_t kEntries = 6000;
    static constexpr std::uint32_t kDefaultJoints = 128;

    void CreateDefaults();
    // The entries for percent and at least that many joints; null when 100 or no room.
    const Vector4* FindOrCreate(std::uint32_t percent, std::uint32_t joints);
    void Purge();
    void Clear();
    std::uint32_t GetRecordsUsed() const { return m_recordsUsed; }
    std::uint32_t GetEntriesUsed() const { return m_entriesUsed; }

private:
    struct SRecord {
        std::uint32_t percent;
        std::uint32_t first;
        std::uint32_t count;
        bool kept;
    };
    const Vector4* Make(std::uint32_t percent, std::uint32_t joints, bool kept);

    SRecord m_records[kRecords] = {};
    std::uint32_t m_recordsUsed = 0;
    std::uint32_t m_entriesUsed = 0;
    Vector4 m_entries[kEntries];
};

// The still poses of copy actors: slots 0-15 of 128 joint records, slots 16-99 of 85;
// a record is a rotation quaternion and a translation.
class CopySlotTable {
public:
    static constexpr std::uint32_t kSlots = 100;
    static constexpr std::uint32_t kFirstCopySlot = 16;
    static constexpr std::uint32_t kLongJoints = 128;
    static constexpr std::uint32_t kCopyJoints = 85;
    static constexpr std::uint32_t kEntries = kFirstCopySlot * kLongJoints + (kSlots - kFirstCopySlot) * kCopyJoints;
    struct SJointRecord {
        Quaternion rotation;
        Vector4 translation;
    };

    // The first free slot of 16-99, -1 when all are taken.
    std::int32_t AcquireCopySlot();
    void Release(std::uint32_t slot);
    SJointRecord* SlotAddress(std::uint32_t slot);
    void Clear();

private:
    std::uint64_t m_used[2] = {};
    SJointRecord m_entries[kEntries];
};

class CVeskModelSystem {
public:
    static constexpr std::uint32_t kPoolSlots = 4000;
    static constexpr std::uint32_t kFrameListSize = 1200;
    static constexpr std::uint32_t kVisibleListSize = 600;
    static constexpr std::uint32_t kHairRecords = 64;
    static constexpr std::uint32_t kReleaseGroups = 6;
    static constexpr std::uint32_t kReleaseAge = 4;
    static constexpr std::uint32_t kPosedJointsOnWorkers = 128;
    static constexpr std::uint32_t kWorkers = 3;
    static constexpr std::uint32_t kChannelModels = 1200;

    CVeskModelSystem();
    ~CVeskModelSystem();
    void Initialize();
    void Reset();
    bool IsInitialised() const { return m_initialised; }

    // The channels of a scene's game systems.
    bool CreateChannels(std::uint32_t workers, std::uint32_t models);
    void DestroyChannels();

    void BeginFrame();
    void RegisterModelModule(CVeskModuleModelBase* module);
    void DispatchModelObjects(std::uint32_t mode);
    void FinishPoses(std::uint32_t mode);
    void RunFunctionsPre(std::uint32_t mode);
    void RunFunctionsPost(std::uint32_t mode);
    void DispatchHierarchy(std::uint32_t mode);
    void CaptureHairSimulations(std::uint32_t mode);
    // The draw side: simulates the hair captured for the draw buffer.
    void SimulateHair(fzgl::CDX11SynergisticGraphicsContext* context, const Vector4& viewer0, const Vector4& viewer1);
    void UpdateReleaseKey();
    void DisableDeferredRelease();
    // Releases the groups older than four frames whose objects no frame buffer the draw
    // can still read names; the count released.
    std::uint64_t StepDeferredReleases();
    std::uint64_t GetDrawHeldReleases() const { return m_drawHeldReleases; }

    CVeskMainModelObject* AcquireMainModelObject();
    void ReleaseMainModelObject(CVeskMainModelObject* object);
    bool QueueHairSimulation(CVeskHairSimulateModelObject* record);
    CVeskHairSimulateModelObject* const* HairListOf(std::uint32_t buffer) const;
    float CaptureTimeForDraw() const;
    CVeskHairSimulateModelObject* FirstFreeHairRecord() const { return m_hairFree[0]; }
    // The bone operations the motion modules add while a pass records their pose lists;
    // null before Initialize.
    CVeskBoneOperationRing* GetBoneOperationRing() const { return m_boneRing; }

    CVeskMocOpRecorder& GetRecorder() { return m_recorder; }
    const CVeskMocOpRecorder& GetRecorder() const { return m_recorder; }
    ScalePaletteCache& GetScalePalettes() { return *m_palettes; }
    // Null before Initialize.
    CopySlotTable* GetCopySlots() { return m_copySlots; }
    // The pose groups of the running pose pass.
    PoseGroupTable& GetPoseGroups() { return m_poseGroups; }
    CRenderFrameBuffer* GetUpdateFrameBuffer();
    std::uint32_t GetUsedMainModelObjects() const { return m_poolUsed; }
    std::uint32_t GetFrameListCount() const { return m_frameCount; }
    // The first null entry of the frame list (of the visible list with `second`); the
    // list's size when none is null.
    std::uint32_t FindFreeRegistration(bool second) const;
    CVeskModuleModelBase* const* GetFrameList(std::uint32_t* count) const {
        *count = m_frameCount;
        return m_frameList;
    }
    std::uint32_t GetVisibleListCount() const { return m_visibleCount; }
    // Models with a pose of their own handed to the workers in this frame's pose passes.
    std::uint32_t GetPosedModels() const { return m_posedModels; }
    // Models whose function objects changed their pose buffer in this frame.
    void CountFunctionStep() { ++m_functionSteps; }
    std::uint32_t GetFunctionSteps() const { return m_functionSteps; }
    std::uint32_t GetReleaseKey() const { return m_releaseKey; }
    // Counts the frames begun; registration stamps a module with it.
    std::uint32_t GetFrameSerial() const { return m_frameSerial; }
    // The frame count the release key follows (none: the key counts its own calls).
    void SetFrameCountSource(std::uint32_t (*source)()) { m_frameCountSource = source; }
    // The game time stored with each capture.
    void SetGameTime(float seconds) { m_gameTime = seconds; }

private:
    bool PassesViewTest(std::uint32_t mode, CVeskModuleModelBase* module) const;
    CVeskModuleModelBase* const* ListOf(std::uint32_t mode, std::uint32_t* count) const;
    void ReleaseNow(CVeskMainModelObject* object);
    // Frees the blocks and returns every table to its constructed contents.
    void Release();
    std::uint64_t ReleaseGroups(bool all);

    struct SPoolSlot {
        alignas(16) std::uint8_t bytes[sizeof(CVeskMainModelObject)];
        SPoolSlot* next;
    };
    // A group's objects wait for their key to age and for the render side to retire
    // every buffer up to `serial`, the one being recorded when the last of them was
    // released: in a window the draw can lag further behind the step than the age.
    struct SReleaseGroup {
        std::uint32_t key;
        bool used;
        CVeskMainModelObject* head;
        std::uint64_t serial;
        // Old by its key while the draw still held a buffer up to `serial`.
        bool heldByDraw;
    };

    CVeskMocOpRecorder m_recorder;
    SPoolSlot* m_pool = nullptr;
    SPoolSlot* m_poolFree = nullptr;
    std::uint32_t m_poolUsed = 0;
    bool m_initialised = false;
    bool m_deferring = false;
    std::uint32_t m_releaseKey = 0;
    SReleaseGroup m_groups[kReleaseGroups] = {};
    CVeskModuleModelBase* m_frameList[kFrameListSize] = {};
    CVeskModuleModelBase* m_visibleList[kVisibleListSize] = {};
    std::uint32_t m_frameCount = 0;
    std::uint32_t m_visibleCount = 0;
    std::uint32_t m_posedModels = 0;
    std::uint32_t m_functionSteps = 0;
    std::uint32_t m_frameSerial = 1;
    ScalePaletteCache* m_palettes = nullptr;
    CopySlotTable* m_copySlots = nullptr;
    CVeskBoneOperationRing* m_boneRing = nullptr;
    PoseGroupTable m_poseGroups;
    std::uint8_t* m_frameMemory = nullptr;
    CRenderFrameBuffer m_frameBuffers[CVeskMainModelObject::kBuffers];
    std::uint32_t m_frameBufferIndex = 0xFFFFFFFFu;
    CVeskHairSimulateModelObject m_hairRecords[kHairRecords];
    CVeskHairSimulateModelObject* m_hairFree[kHairRecords + 1] = {};
    CVeskHairSimulateModelObject* m_hairLists[CVeskMainModelObject::kBuffers][kHairRecords + 1] = {};
    float m_captureTimes[CVeskMainModelObject::kBuffers] = {};
    float m_lastSimulated = -1.0f;
    float m_gameTime = 0.0f;
    std::uint32_t (*m_frameCountSource)() = nullptr;
    // The release key's own count of frames while no frame count is installed.
    std::uint32_t m_releaseSteps = 0;
    // Objects freed later than their key's age because the draw still held them, logged
    // as the scene's deferral ends.
    std::uint64_t m_drawHeldReleases = 0;
};

// The scene's model system (null outside an action system).
CVeskModelSystem* GetModelSystem();
void InstallModelSystem(CVeskModelSystem* system);
