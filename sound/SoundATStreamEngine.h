#pragma once
// Plays a queue of stream segments back to back on a small pool of stream players:
// gapless joins, overlaps and cross-fades, loops left when a later segment is queued,
// and fade-outs timed against a segment's end. Each segment is a window of an engine
// file that is already open, whose first bytes may be served from a caller's cache.
// A worker thread advances the queue every 3 ms; Pass is that work, and tests that
// turn the worker's own passes off call it at a time of their choosing.
#include "engine/core/Resource.h"
#include "sound/SoundStreamFile.h"
#include "sound/fzsl/stream/FzslStream.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class CDX11CriticalSection;
class CDX11SimpleThread;
class CSoundDevice;
class CSoundStreamPlayer;
class CSoundStreamset;
class IMemoryAllocator;

struct ATStreamEngineDesc {
    CSoundDevice* device = nullptr;
    std::uint32_t channels = 2;  // 2..4
    std::uint32_t marginMs = 1000;
    std::uint32_t modeA = 0, modeB = 0;
    std::uint32_t priorityIndex = 3;
    std::uint32_t threadWord = 0;
};

struct ATSegmentStatus {
    std::uint32_t state = 0;
    fzsl::SStreamChannelStatus library;
};

class CSoundATStreamEngine final : public CSafeResource {
public:
    // Segment flags.
    static constexpr std::uint32_t kTail = 1, kNoJoin = 2, kLoop = 4, kStartOffset = 8, kCrossFadeIn = 16,
                                   kFadeOutScheduled = 32, kStartSeen = 64;
    static constexpr std::uint32_t kFadeOutCurveMask = 0xF00, kCrossFadeCurveMask = 0xF000;

    class CCachedSoundStreamFile final : public CSoundStreamFile {
    public:
        void SetLock(CDX11CriticalSection* lock) { m_lock = lock; }
        std::int32_t Close(std::uint32_t* errorOut) override;
        std::int32_t Read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                          std::uint32_t* errorOut) override;
        bool SetCache(const void* block, std::uint64_t size);
        const void* GetCache(std::uint64_t* size);
        void DropCache();

    private:
        CDX11CriticalSection* m_lock = nullptr;
        const std::uint8_t* m_cache = nullptr;
        std::uint64_t m_cacheSize = 0;
    };

    struct SChannel {
        CSoundStreamPlayer* player = nullptr;
        CSoundStreamset* set = nullptr;
        SChannel* prev = nullptr;
        SChannel* next = nullptr;
    };

    struct SSegment {
        std::uint32_t id = 0;
        CCachedSoundStreamFile file;
        CDX11CriticalSection* lock = nullptr;
        SChannel* channel = nullptr;
        std::uint32_t position = 0;
        std::uint32_t playFlags = 0;
        std::uint32_t overlap = 0;
        std::uint32_t end = 0;
        std::uint32_t lastTick = 0;
        std::uint32_t userWord = 0;
        std::uint8_t started = 0;
        std::uint8_t cached = 0;
        std::uint8_t stopSent = 0;
        std::uint32_t flags = 0;
        std::uint32_t rate = 0, loopStart = 0, loopLength = 0;
        std::uint32_t startOffset = 0, crossFade = 0, fadeOut = 0;
        std::int32_t fadeOutOffset = 0;
        std::uint32_t loopCounter = 0;
        SSegment* prev = nullptr;
        SSegment* next = nullptr;
    };

    template <class T>
    struct SList {
        T* head = nullptr;
        T* tail = nullptr;
        void PushBack(T* item) {
            item->prev = tail;
            item->next = nullptr;
            (tail ? tail->next : head) = item;
            tail = item;
        }
        void PushFront(T* item) {
            item->prev = nullptr;
            item->next = head;
            (head ? head->prev : tail) = item;
            head = item;
        }
        void Remove(T* item) {
            (item->prev ? item->prev->next : head) = item->next;
            (item->next ? item->next->prev : tail) = item->prev;
            item->prev = item->next = nullptr;
        }
    };

    // Null for a channel count outside 2..4, an allocator that is not thread-safe
    // (null: the system allocator) or any failure, with everything made released.
    static CSoundATStreamEngine* Create(const ATStreamEngineDesc& desc, IMemoryAllocator* allocator);
    void Destroy() override;

    // Tests: the worker threads made from now on leave every pass to Pass.
    static void SetManualPasses(bool manual);
    // One worker pass at millisecond tick `now`.
    void Pass(std::uint32_t now);

    std::uint32_t QueueSegment(std::uint64_t file, std::uint64_t offset, std::uint64_t size, std::uint32_t overlap,
                               std::uint32_t length, std::uint32_t playFlags, std::uint32_t userWord);
    std::uint32_t QueueSegmentEx(std::uint32_t options, std::uint64_t file, std::uint64_t offset, std::uint64_t size,
                                 const void* cache, std::uint64_t cacheSize, std::int32_t startOffset,
                                 std::uint32_t rate, std::uint32_t loopStart, std::uint32_t loopLength,
                                 std::uint32_t crossFade, std::uint32_t fadeOut, std::uint32_t nextStart,
                                 std::uint32_t playFlags, std::uint32_t userWord);
    bool ReplaceSegment(std::uint32_t id, std::uint64_t file, std::uint64_t offset, std::uint64_t size,
                        std::uint32_t overlap, std::uint32_t length, std::uint32_t playFlags, std::uint32_t userWord);
    bool StopSegment(std::uint32_t id, std::uint32_t fadeMs);
    void StopAll();
    void StopAllFade(std::uint32_t fadeMs);
    void SetTailLoop(bool loop);
    bool SetSegmentLoop(std::uint32_t id, bool loop);

    bool CanQueue();
    bool IsIdle();
    bool HasSegment(std::uint32_t id);
    std::uint32_t GetSegmentPosition(std::uint32_t id);
    std::uint32_t GetSegmentUserWord(std::uint32_t id);
    std::uint32_t GetSegmentIdByIndex(std::uint32_t index);
    std::uint32_t GetSegmentState(std::uint32_t id);
    bool GetSegmentStatus(std::uint32_t id, fzsl::SStreamChannelStatus* out);
    std::uint32_t GetState();
    bool GetStatus(fzsl::SStreamChannelStatus* out);
    bool GetSegmentCrossFade(std::uint32_t id, std::uint32_t* offset, std::uint32_t* time, std::int32_t* curve);
    bool GetSegmentFadeOut(std::uint32_t id, std::int32_t* start, std::uint32_t* time, std::int32_t* curve);
    std::uint32_t GetChannelCount() const { return static_cast<std::uint32_t>(m_channelCount); }
    float GetFirstChannelValue();
    bool IsCacheFree(const void* block);

    void SetVolume(float forQueue, float forStopping);
    void SetPitch(float pitch);
    void SetFloatParam(float value);
    void SetLowPass(std::uint32_t hz);
    bool SetOutputVolume(std::uint32_t output, float level);
    void SetOutputVolumes(const float levels[6]);
    void SetMasterVolume(float level, std::uint32_t fadeMs);
    void SetStartFlag(std::uint8_t flag);
    bool SetMargin(std::uint32_t ms);
    void HoldAll();
    void ReleaseHoldAll(std::int32_t count);
    void PauseAll();
    void ResumeAll();
    float GetVolume();
    float GetPitch();
    float GetFloatParam();
    std::uint32_t GetLowPass();
    std::uint32_t GetMargin();

    CSoundStreamPlayer* AcquireChannel();
    void ReturnChannel(bool toPlaying, CSoundStreamset* set);
    void Commit();

    // A caller's option word in the layout QueueSegmentEx reads.
    static std::uint32_t MakeQueueOptions(std::uint32_t publicOptions);
    // Library fade mode of a curve field value (0x100/0x1000 ... 0x300/0x3000).
    static std::uint32_t CurveMode(std::uint32_t field);

    bool IsRunning() const { return m_running.load(std::memory_order_acquire) != 0; }

private:
    friend struct ATStreamEngineProbe;  // tests: the id counter
    CSoundATStreamEngine() = default;
    static std::uint32_t WorkerEntry(CDX11SimpleThread* thread, void* argument);
    void Shutdown();
    SSegment* Find(std::uint32_t id);
    SSegment* TakeRecord();
    // A free record holding an open window, or null (not usable, none free, no window).
    SSegment* OpenRecord(std::uint64_t file, std::uint64_t offset, std::uint64_t size);
    void FreeRecord(SSegment* s);
    void FreeChannel(SChannel* c);
    std::uint32_t StreamState(SChannel* c);
    void CommitChannels(SChannel* a, SChannel* b);
    void StopAndWait(SChannel* c);
    void StartSegment(SSegment* s, std::uint32_t now);
    std::uint32_t Elapsed(SSegment* s, std::uint32_t now);
    void Advance(SSegment* s, std::uint32_t now, const fzsl::SStreamChannelStatus* status);
    bool Usable() const { return IsRunning() && !m_direct; }
    SSegment* LastStarted();
    static std::uint32_t ATRemainingOf(const SSegment* s);
    static std::uint32_t ATSlotBitOf(CSoundStreamPlayer* player);

    CSoundDevice* m_device = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CDX11CriticalSection* m_lock = nullptr;
    CDX11SimpleThread* m_thread = nullptr;
    std::int32_t m_channelCount = 0;
    std::uint32_t m_modeA = 0, m_modeB = 0;
    std::uint32_t m_margin = 1000;
    std::atomic<std::uint32_t> m_running{0};
    bool m_manual = false;
    SChannel* m_channels = nullptr;
    SList<SChannel> m_freeChannels, m_playingChannels;
    SChannel* m_direct = nullptr;
    SSegment* m_segments = nullptr;
    SList<SSegment> m_queue, m_stopping, m_freeSegments;
    std::uint32_t m_nextId = 1;
    float m_volume = 1.0f, m_pitch = 0.0f, m_floatParam = 0.0f;
    std::uint32_t m_lowPass = 0;
    std::uint8_t m_startFlag = 0;
    std::uint8_t m_paused = 0;
};

} // namespace fzgl
