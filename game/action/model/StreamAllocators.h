#pragma once
// The GPU stream allocators of the actor resources: areas of one large vertex or index
// buffer handed to models built in stream mode, in address order, compacted a few moves
// at a time. An area moved by compaction stays reserved until a later frame, because
// the frame that moved it may still draw from its old range. No manager builds models
// in stream mode yet, so the allocators are set up and taken down with the manager set
// and otherwise stay idle.
#include <cstdint>

namespace fzgl {
class CDX11VertexStream;
class CDX11IndexStream;
} // namespace fzgl

struct SVeskStreamRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// A wrapper over an engine stream naming one range of it.
template <class TStream>
class CVeskStreamBaseTmpl {
public:
    virtual ~CVeskStreamBaseTmpl() = default;
    // Copies the range when one is given; without one only tells the stream.
    virtual void SetRange(const SVeskStreamRange* range) = 0;
    const SVeskStreamRange& GetRange() const { return m_range; }
    TStream* GetStream() const { return m_stream; }
    void SetStream(TStream* stream) { m_stream = stream; }

protected:
    TStream* m_stream = nullptr;
    SVeskStreamRange m_range;
};

class CVeskVertexStream final : public CVeskStreamBaseTmpl<fzgl::CDX11VertexStream> {
public:
    void SetRange(const SVeskStreamRange* range) override;
};
class CVeskIndexStream final : public CVeskStreamBaseTmpl<fzgl::CDX11IndexStream> {
public:
    void SetRange(const SVeskStreamRange* range) override;
};

// An area: a wrapper and the resource id whose data it holds; an id of 1500 or more (-1
// included) is a hole.
template <class TWrapper>
struct CVeskStreamAreaTmpl {
    TWrapper* wrapper = nullptr;
    std::int32_t id = -1;
    bool IsHole() const { return static_cast<std::uint32_t>(id) >= 1500; }
    std::uint64_t Size() const { return wrapper->GetRange().size; }
};

template <class TStream, class TWrapper, class TArea>
class CVeskStreamAllocatorTmpl {
public:
    static constexpr std::uint32_t kAreaCount = 128;
    static constexpr std::uint32_t kMovedCount = 3;
    static constexpr std::int32_t kMovedHoleId = 1500;
    enum : std::uint32_t { kAllocWaiting = 1, kCompactionWanted = 2 };

    CVeskStreamAllocatorTmpl() = default;
    CVeskStreamAllocatorTmpl(const CVeskStreamAllocatorTmpl&) = delete;
    CVeskStreamAllocatorTmpl& operator=(const CVeskStreamAllocatorTmpl&) = delete;
    virtual ~CVeskStreamAllocatorTmpl() { TermStreamAllocator(); }

    // Gives the allocator its buffer of `bytes` (the stream may be null while nothing
    // draws from it); false for 0 bytes or when already given.
    bool InitStreamAllocator(TStream* stream, std::uint64_t bytes);
    void TermStreamAllocator();
    bool IsGiven() const { return m_bufferBytes > 0; }

    // Appends an area of `size` bytes for resource `id` behind the last one (the pending
    // allocation), over a free hole at the end when there is one; false when the buffer
    // or the records run out.
    bool AppendArea(std::uint64_t size, std::int32_t id);
    // The appended area gets its id; an allocation then waits to be finished.
    void SetLastAreaId(std::int32_t id);
    // The model is built: its area keeps the bytes it really used (lastAllocBytes) and
    // the rest of the area becomes a hole behind it.
    void FinishAreaAllocation(std::int32_t id);
    void SetLastAllocBytes(std::uint64_t bytes) { m_lastAllocBytes = bytes; }
    // The area of the id becomes a hole; compaction is wanted.
    void FreeAreaById(std::int32_t id);
    // One compaction step at frame `frameCount`; true when it changed the list.
    bool CompactStreams(std::uint64_t frameCount);

    bool IsBusy() const { return (m_allocFlags & kCompactionWanted) != 0; }
    std::uint32_t GetAllocFlags() const { return m_allocFlags; }
    std::uint32_t GetAreaCount() const;
    const TArea* GetArea(std::uint32_t i) const { return i < kAreaCount ? m_areas[i] : nullptr; }
    const TArea* GetLastArea() const;
    const TArea* FindArea(std::int32_t id) const;
    std::uint32_t GetMovedCount() const;

private:
    TArea* TakeSpare();
    void FreeRecord(TArea* area);
    void InsertAt(std::uint32_t at, TArea* area);
    void RemoveAt(std::uint32_t at);
    bool IsMoved(const TArea* area) const;
    std::int32_t IndexOf(std::int32_t id) const;
    // The moves of one compaction step from position i; false when nothing moved.
    bool MoveInto(std::uint32_t i, TArea** from);

    TStream* m_stream = nullptr;
    TArea* m_areas[kAreaCount + 1] = {};
    TArea* m_moved[kMovedCount + 1] = {};
    TArea m_spares[kAreaCount];
    TWrapper m_wrappers[kAreaCount];
    std::uint64_t m_bufferBytes = 0;
    std::uint64_t m_lastAllocBytes = 0;
    std::uint32_t m_allocFlags = 0;
    std::uint64_t m_moveFrame = 0;
};

class CVeskVertexStreamAllocator final
    : public CVeskStreamAllocatorTmpl<fzgl::CDX11VertexStream, CVeskVertexStream,
                                      CVeskStreamAreaTmpl<CVeskVertexStream>> {};
class CVeskIndexStreamAllocator final
    : public CVeskStreamAllocatorTmpl<fzgl::CDX11IndexStream, CVeskIndexStream, CVeskStreamAreaTmpl<CVeskIndexStream>> {
};
