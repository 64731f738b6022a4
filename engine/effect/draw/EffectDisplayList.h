#pragma once
// One view's effects for one frame: registered items go into depth buckets (no sort),
// the last frame end joins the buckets far to near and has the primitive recorder turn
// them into vertices and draw entries. A ring of frame records lets the render thread
// draw one frame while the updating thread registers the next; they meet only in the
// records' states and the list's lock.
#include "engine/core/Resource.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class CDX11Buffer;
class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CDX11VertexStream;
class CEffectDrawContext;
class CEffectObject;
class IEffectShader;
class IMemoryAllocator;

enum : std::uint32_t {
    kEffectFrameFree = 0,
    kEffectFrameRegistering = 1,
    kEffectFrameRegistered = 2,
    kEffectFrameDrawing = 3,
};

struct S_EFFECT_FRAME {
    std::atomic<std::uint32_t> state;
    std::uint32_t entryCapacity;
    std::uint64_t counters[2];
    std::uint32_t frameOption;
    std::uint32_t extraGiven;
    CDX11VertexStream* stream;
    S_EFFECT_DRAW_LIST list; // its own vertex area, entry array and view block
    Matrix44 inverseView;
    S_CAMERA camera;
    std::uint8_t extra[96];
    std::uint32_t gpuCount;
    CEffectObject** gpuList;
    std::uint8_t* gpuLanes; // each listed object's filing lane
};

class CDX11EffectDisplayList final : public CResource {
public:
    class CEffectRegister final : public IEffectEngine {
    public:
        void Register(void* item, float depth) override;
        CDX11EffectDisplayList* m_list = nullptr;
    };

    // Holds the list's lock over a batch of registrations from this thread (an
    // object's whole cull), so that each item does not take it again.
    class CRegistrationScope {
    public:
        explicit CRegistrationScope(CDX11EffectDisplayList& list);
        ~CRegistrationScope();
        CRegistrationScope(const CRegistrationScope&) = delete;
        CRegistrationScope& operator=(const CRegistrationScope&) = delete;

    private:
        CDX11EffectDisplayList* m_list; // null when an outer scope holds the lock
        const CDX11EffectDisplayList* m_outer; // another list's scope this one is inside
    };

    // Entries and GPU objects filed from this thread while it lasts go to `lane` (0 when
    // none is set). Several threads filing one frame (the effect channels' workers, each
    // its own lane) meet in an order of their timing; at the frame's end each bucket and
    // the GPU list are put in lane order, each lane in its filing order, so the frame
    // draws in the same order every run and its blends give the same pixels.
    static constexpr std::uint32_t kFilingLanes = 8;
    class CFilingLane {
    public:
        explicit CFilingLane(std::uint32_t lane);
        ~CFilingLane();
        CFilingLane(const CFilingLane&) = delete;
        CFilingLane& operator=(const CFilingLane&) = delete;

    private:
        std::uint32_t m_previous;
    };

    // Null unless device, bucketCount, entryCapacity, frameCount and allocator are
    // given (vertexCapacity may be 0), and on no memory or no vertex stream. A null
    // gpuListCapacity means 128, a pointed-to 0 no GPU lists.
    static CDX11EffectDisplayList* Create(CDX11GraphicsDevice* device, std::uint32_t bucketCount,
                                          std::uint32_t entryCapacity, std::uint32_t vertexCapacity,
                                          std::uint32_t frameCount, IMemoryAllocator* allocator,
                                          const std::uint32_t* gpuListCapacity);

    // False while the previous frame is open. `lightVector` (null: zero) is the
    // lights' first direction, which the recorder splits quads by.
    bool BeginFrame(std::uint32_t endCount, const S_CAMERA* view, const std::uint8_t* extra96,
                    const Vector4* lightVector);
    void AddEntry(void* item, float depth, void* resource);
    // An item kept by a registering thread until it files a batch of them at once.
    struct SPendingEntry {
        void* item;
        float depth;
        void* resource;
    };
    // Files `count` items in their order under one hold of the list's lock.
    void AddEntries(const SPendingEntry* entries, std::uint32_t count);
    void RegisterEffectObject(CEffectObject* object);
    void RegisterGpuObject(CEffectObject* object);
    // Lets go of the GPU objects every frame record holds, drawn or not. Called before
    // effect data is released: the objects live in the data's memory, and a record
    // would otherwise release them at its next use, after the memory went back.
    void ReleaseGpuObjects();
    void EndFrame(EffectPrimitiveRecorder* recorder);
    std::uint32_t WaitFrameRegistered();
    // Copies the camera of the frame a draw would take now, holding it as a draw does
    // so that the step's next frame cannot be written under the copy; false (nothing
    // written) when no registered frame waits to be drawn.
    bool CopyDrawableCamera(S_CAMERA* out);
    // The registered frame a draw would take now let go undrawn (a scene ending before
    // its last frame was drawn); false when none waits.
    bool DiscardDrawableFrame();
    // Copies the current frame's vertices into the shared stream and draws it; with the
    // front group, the frame's GPU objects are stepped and prepared for the view (the
    // override, or the frame's own). False when the current record holds no
    // registered frame (drawn already, or none yet).
    bool Draw(const S_CAMERA* viewOverride = nullptr, bool drawBackGroup = true, bool drawFrontGroup = true,
              std::uint32_t backOption = 0);
    // The same, the entries submitted through `draw` with `shader` (null: the draw
    // context's default shader) and the list's draw state; a null `draw` submits nothing.
    bool Draw(CEffectDrawContext* draw, IEffectShader* shader, const void* lights, const void* object,
              const S_CAMERA* viewOverride, bool drawBackGroup, bool drawFrontGroup, std::uint32_t backOption);
    const std::uint32_t* DrawStateWords() const { return m_drawState; }
    // The light-output passes of the frame's GPU objects (flag bit 7 for A, bit 8 for
    // B) into the four output buffers (any may be null); the total the objects wrote.
    // An element whose range would end past light `end` (the room the renderer's buffers
    // have) is skipped, so a running total never writes past them.
    static constexpr std::uint32_t kNoLightEnd = 0xFFFFFFFFu;
    std::uint32_t RecordGpuLightOutputA(CDX11Buffer* r0, CDX11Buffer* r1, CDX11Buffer* r2, const void* request,
                                        std::uint32_t base, CDX11Buffer* r3, std::uint32_t end = kNoLightEnd);
    std::uint32_t RecordGpuLightOutputB(CDX11Buffer* r0, CDX11Buffer* r1, CDX11Buffer* r2, const void* request,
                                        std::uint32_t base, CDX11Buffer* r3, std::uint32_t end = kNoLightEnd);
    static void RecordGpuSteps(CDX11SynergisticGraphicsContext* context, CEffectObject** objects, std::uint32_t count);
    static void RunGpuPreparePasses(CEffectObject** objects, std::uint32_t count, CEffectCamera* camera);
    bool IsFull() const { return m_usedEntries >= m_entryCapacity; }

    void Destroy() override;

    IEffectEngine* Engine() { return &m_effectRegister; }
    const S_EFFECT_FRAME& CurrentFrame() const { return m_frames[m_currentFrame.load(std::memory_order_acquire)]; }
    S_EFFECT_FRAME& Frame(std::uint32_t i) { return m_frames[i]; }

    CEffectRegister m_effectRegister;
    IMemoryAllocator* m_allocator = nullptr;
    S_EFFECT_NODE* m_entryPool = nullptr;
    std::uint32_t m_entryCapacity = 0;
    std::uint32_t m_peakEntries = 0;
    std::uint32_t m_peakVertices = 0;
    std::uint32_t m_frameOption = 255;
    std::uint32_t m_frameCount = 0;
    // Published after the record it names is marked as being registered.
    std::atomic<std::uint32_t> m_currentFrame{0};
    S_EFFECT_FRAME* m_frames = nullptr;
    // Threads asleep on a record's state (registration, draw, teardown).
    std::atomic<std::uint32_t> m_stateSleepers{0};
    // The draw-state record: the 14 blend words first.
    alignas(16) std::uint32_t m_drawState[24] = {};
    S_EFFECT_NODE** m_buckets = nullptr;
    std::uint32_t m_bucketCount = 0;
    std::uint32_t m_maxBucket = 0;
    float m_depthScale = 0.0f;
    std::uint32_t m_usedEntries = 0;
    std::uint32_t m_droppedEntries = 0;
    std::atomic<std::uint32_t> m_openCount{0};
    // The view's near and far give no depth scale: nothing of the frame is filed.
    bool m_refuseFrame = false;
    void* m_currentResource = nullptr;
    CEffectCamera m_camera;
    plat::CriticalSection m_lock;
    std::uint8_t m_options[2] = {1, 0};
    std::uint32_t m_gpuListCapacity = 0;
    // Entries of the frames drawn so far (the drawing thread's count).
    std::atomic<std::uint64_t> m_drawnEntries{0};

private:
    CDX11EffectDisplayList() = default;
    ~CDX11EffectDisplayList() override = default;
    void EmptyGpuList(S_EFFECT_FRAME& frame);
    void FileEntry(void* item, float t, void* resource);
    void ListGpuObject(CEffectObject* object);
    std::uint32_t RecordGpuLightOutput(bool second, CDX11Buffer* const outputs[4], const void* request,
                                       std::uint32_t base, std::uint32_t end);
};

// L(x) = 2m + e - 2 for x = m 2^e, m in [0.5, 1); -128 for x not above 0.
float CheapLog2(float x);

} // namespace fzgl
