/*
 * Carries out GPU calls on the CPU against plain memory: clears, copies, updates and resolves
 * change real bytes, while draws and dispatches are only recorded and timed. CreateStorage hangs
 * the memory on a resource, and Execute then takes each call, moves a fake clock and hands what is
 * not a query, flush or marker to RunWork. Two counters stand in for the progress of the GPU:
 * ending a query takes the next submitted number, and its answer is ready once the completed
 * number has caught up. Execute holds the mutex throughout RunWork, so nothing called from there
 * may lock it again.
 */
#include "platform/gpu/GpuNullBackend.h"

#include "platform/gpu/GpuDisplay.h"
#include "platform/gpu/GpuNullStorage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

// The cast is unchecked and relies on CreateStorage having set the backing. A resource without one
// gives null, which Bytes and BytesPointer test for and the other callers do not.
GpuNullStorage* NullStorageOf(const GpuResource& r) { return static_cast<GpuNullStorage*>(r.Backing()); }

// Subresources run through all mips of one slice before the next: with 4 mips, subresource 6 is
// slice 1, mip 2. Anything but a 2D texture counts as a single slice.
std::uint32_t NullSliceOf(const GpuResource& r, std::uint32_t sub) {
    return r.Kind() == GpuResourceKind::Texture2D ? sub / static_cast<const GpuTexture2D&>(r).Desc().mipLevels : 0;
}
std::uint32_t NullMipOf(const GpuResource& r, std::uint32_t sub) {
    if (r.Kind() == GpuResourceKind::Texture2D) return sub % static_cast<const GpuTexture2D&>(r).Desc().mipLevels;
    return sub;
}
// Byte offset of pixel column x (a block column when compressed) and the row index
// of pixel row y, for copies inside one subresource.
std::uint32_t NullColumnBytes(const GpuResource& r, std::uint32_t x) {
    // Boxes on buffers are in bytes already.
    if (r.Kind() == GpuResourceKind::Buffer) return x;
    const GpuFormatInfo* info = GetFormatInfo(r.Format());
    // An x inside a block falls back to the start of that block. In an 8-bit block format x = 8 is
    // block column 2, at 2 * 8 * 2 = 32 bytes. The format must have a table row, as the pointer is
    // used untested.
    return info->blockCompressed ? (x / 4) * info->bitsPerElement * 2 : x * info->bitsPerElement / 8;
}
std::uint32_t NullRowIndex(const GpuResource& r, std::uint32_t y) {
    if (r.Kind() == GpuResourceKind::Buffer) return y;
    return GetFormatInfo(r.Format())->blockCompressed ? y / 4 : y;
}

// Decides which calls move the fake clock. Draws, dispatches and mip generation count although
// RunWork does nothing for them, so timestamps around them still differ.
bool NullIsWork(GpuOp op) {
    switch (op) {
    case GpuOp::ClearTarget: case GpuOp::ClearDepth: case GpuOp::ClearUnorderedUint: case GpuOp::ClearUnorderedFloat:
    case GpuOp::Draw: case GpuOp::DrawIndexed: case GpuOp::DrawInstanced: case GpuOp::DrawIndexedInstanced:
    case GpuOp::DrawInstancedIndirect: case GpuOp::DrawIndexedInstancedIndirect: case GpuOp::DrawAuto:
    case GpuOp::Dispatch: case GpuOp::DispatchIndirect: case GpuOp::CopyResource: case GpuOp::CopySubresourceRegion:
    case GpuOp::UpdateSubresource: case GpuOp::ResolveSubresource: case GpuOp::GenerateMips: return true;
    default: return false;
    }
}

bool NullIsDraw(GpuOp op) {
    // Depends on the order of GpuOp: the draws and dispatches listed in NullIsWork have to lie
    // between these two ends, or they would be missing from Draws().
    return (op >= GpuOp::Draw && op <= GpuOp::DispatchIndirect);
}

} // namespace

GpuNullBackend::GpuNullBackend() = default;
GpuNullBackend::~GpuNullBackend() = default;

std::vector<GpuCall> GpuNullBackend::TraceOf(std::uint32_t contextId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<GpuCall> calls;
    // The trace mixes the calls of all contexts in order of arrival; filtering keeps that order
    // within the one asked for.
    for (const Traced& t : m_trace)
        if (t.context == contextId) calls.push_back(t.call);
    return calls;
}

std::vector<GpuOp> GpuNullBackend::ExecutedOps() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_executed;
}

std::vector<GpuNullDraw> GpuNullBackend::Draws() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_draws;
}

std::vector<GpuNullPresent> GpuNullBackend::Presents() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_presents;
}

std::vector<std::u16string> GpuNullBackend::Markers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_markers;
}

// Switching records off stops new entries but leaves those already there. The clock, the query
// counters and the present count go on regardless.
void GpuNullBackend::KeepRecords(bool keep) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepRecords = keep;
}

std::uint64_t GpuNullBackend::PresentCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_presentCount;
}

// Empties the logs only. The clock and counters stay, so a query ended before this still becomes
// ready as usual.
void GpuNullBackend::ClearRecords() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trace.clear();
    m_executed.clear();
    m_draws.clear();
    m_presents.clear();
    m_markers.clear();
}

// Takes the mutex itself, so callers such as Present must not be holding it.
std::vector<std::uint8_t> GpuNullBackend::Bytes(const GpuResource& resource, std::uint32_t subresource) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const GpuNullStorage* storage = NullStorageOf(resource);
    if (!storage || subresource >= storage->subresources.size()) return {};
    return storage->subresources[subresource].Snapshot();
}

// The lock covers finding the pointer, not its later use, so the caller has to keep other work off
// this subresource while reading or writing through it.
std::uint8_t* GpuNullBackend::BytesPointer(const GpuResource& resource, std::uint32_t subresource) {
    std::lock_guard<std::mutex> lock(m_mutex);
    GpuNullStorage* storage = NullStorageOf(resource);
    if (!storage || subresource >= storage->subresources.size()) return nullptr;
    return storage->subresources[subresource].Bytes();
}

std::uint64_t GpuNullBackend::GpuClock() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clock;
}

// Affects queries ended from now on; one already ended keeps the time it was given.
void GpuNullBackend::AdvanceGpuClock(std::uint64_t ns) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock += ns;
}

void GpuNullBackend::FailCreationAt(int k) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failAt = k;
}
void GpuNullBackend::SetQueriesNeverReady(bool never) { m_neverReady = never; }
void GpuNullBackend::SetFinishFails(bool fails) { m_finishFails = fails; }
void GpuNullBackend::SetPresentFails(bool fails) { m_presentFails = fails; }
void GpuNullBackend::SetSampleCounts(std::uint32_t mask) { m_sampleMask = mask; }
void GpuNullBackend::SetExecuteHook(void (*hook)(void*), void* context) {
    m_hook = hook;
    m_hookContext = context;
}

GpuResult GpuNullBackend::BeforeCreate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count starts at the next creation and fails just one: after FailCreationAt(3) two
    // creations succeed, the third runs out of memory, and the counter rests at 0, so later ones
    // succeed. Zero or less fails none.
    if (m_failAt > 0 && --m_failAt == 0) return kGpuOutOfMemory;
    return kGpuOk;
}

// When given, the initial data must have one entry for each subresource. A null array, or an entry
// with null data, leaves the bytes zero.
GpuResult GpuNullBackend::CreateStorage(GpuResource& resource, const GpuSubresourceData* initial) {
    auto* storage = new GpuNullStorage();
    storage->subresources.resize(resource.SubresourceCount());
    for (std::uint32_t sub = 0; sub < resource.SubresourceCount(); ++sub) {
        const GpuSubresourceShape s = resource.Shape(sub);
        CNullSubresource& target = storage->subresources[sub];
        // Widened before multiplying, so a large volume does not overflow 32 bits.
        target.InitZero(static_cast<std::size_t>(s.depthPitch) * s.depth);
        const auto* from = initial ? static_cast<const std::uint8_t*>(initial[sub].data) : nullptr;
        if (!from) continue;
        // Tightly packed initial data is taken in one copy.
        if (initial[sub].rowPitch == s.rowPitch && (s.depth == 1 || initial[sub].slicePitch == s.depthPitch)) {
            if (target.Size()) std::memcpy(target.BytesForWholeWrite(), from, target.Size());
            continue;
        }
        // The source pitches differ from the stored ones here, so rows are copied singly. Only the
        // stored pitch is read from each row, which skips padding in the source.
        std::uint8_t* bytes = target.Bytes();
        for (std::uint32_t z = 0; z < s.depth; ++z)
            for (std::uint32_t row = 0; row < s.rowCount; ++row)
                std::memcpy(bytes + static_cast<std::size_t>(z) * s.depthPitch + static_cast<std::size_t>(row) * s.rowPitch,
                            from + static_cast<std::size_t>(z) * initial[sub].slicePitch +
                                static_cast<std::size_t>(row) * initial[sub].rowPitch,
                            s.rowPitch);
    }
    resource.SetBacking(storage);
    return kGpuOk;
}

void GpuNullBackend::Trace(std::uint32_t contextId, const GpuCall& call) {
    // Read ahead of the lock, so tracing costs no locking while records are off.
    if (!m_keepRecords.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trace.push_back(Traced{contextId, call});
    m_trace.back().call.bytes = nullptr; // the caller's bytes do not outlive the call
}

void GpuNullBackend::Execute(const GpuCall& call, const GpuPipelineState& state) {
    // Runs before the mutex is taken, so the hook can itself call functions that lock it, such as
    // GpuClock.
    if (m_hook) m_hook(m_hookContext);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_keepRecords) m_executed.push_back(call.op);
    // Work moves the clock before anything reads it: two queries ended with three draws between
    // them differ by 3 * kNsPerWork.
    if (NullIsWork(call.op)) m_clock += kNsPerWork;
    if (m_keepRecords && NullIsDraw(call.op)) m_draws.push_back(GpuNullDraw{call, state});
    switch (call.op) {
    case GpuOp::End: {
        auto* query = static_cast<GpuQuery*>(call.objects[0]);
        // Each type of query gets the clock here; QueryData replaces it with 0 for occlusion.
        query->value = m_clock;
        // The completed count never passes the submitted one, so a fresh serial always lies above
        // it and the query waits for a flush, a present or a flushing QueryData.
        query->serial = ++m_submitted;
        break;
    }
    case GpuOp::Flush: m_completed = m_submitted; break;
    case GpuOp::BeginEvent:
        // The first character tells the kinds apart in the flat list: an event A holding a marker
        // B reads back as +A, =B, -.
        if (m_keepRecords) m_markers.push_back(u"+" + call.text);
        break;
    case GpuOp::EndEvent:
        if (m_keepRecords) m_markers.push_back(u"-");
        break;
    case GpuOp::SetMarker:
        if (m_keepRecords) m_markers.push_back(u"=" + call.text);
        break;
    default: RunWork(call); break;
    }
}

// Expects the mutex to be held. Subresource numbers and boxes are used as given, so they must
// already fit the resources.
void GpuNullBackend::RunWork(const GpuCall& c) {
    switch (c.op) {
    case GpuOp::ClearTarget:
    case GpuOp::ClearUnorderedFloat:
    case GpuOp::ClearUnorderedUint: {
        auto* view = static_cast<GpuView*>(c.objects[0]);
        GpuResource& r = *view->Resource();
        GpuNullStorage* storage = NullStorageOf(r);
        const GpuViewDesc& d = view->Desc();
        // Sixteen bytes hold the largest element in the format table, 128 bits.
        std::uint8_t element[16] = {};
        std::size_t elementBytes = 0;
        if (r.Kind() == GpuResourceKind::Buffer) {
            // Raw and structured views clear 32-bit words with the first value.
            const GpuFormatInfo* info = GetFormatInfo(d.format);
            const std::uint32_t first = c.op == GpuOp::ClearUnorderedUint ? c.u[0] : 0;
            if (info && !info->typeless) {
                // The array is built for float clears too, and the size test keeps those from
                // reading integers that the call may not carry.
                const std::uint32_t values[4] = {c.u.size() == 4 ? c.u[0] : 0, c.u.size() == 4 ? c.u[1] : 0,
                                                 c.u.size() == 4 ? c.u[2] : 0, c.u.size() == 4 ? c.u[3] : 0};
                if (c.op == GpuOp::ClearUnorderedUint ? !GpuEncodeBits(d.format, values, element)
                                                      : !GpuEncodeColor(d.format, c.f.data(), element))
                    return;
                elementBytes = info->bitsPerElement / 8;
            } else {
                std::memcpy(element, &first, 4);
                elementBytes = 4;
            }
            // Typed views step by their element, structured buffers by their structure and raw
            // ones by a word.
            const std::uint32_t stride = info && !info->typeless ? elementBytes
                                         : (static_cast<GpuBuffer&>(r).Desc().miscFlags & kMiscStructured)
                                             ? static_cast<GpuBuffer&>(r).Desc().structureStride
                                             : 4;
            std::uint8_t* bytes = storage->subresources[0].Bytes();
            // The inner loop repeats the value through one element: a structure of 12 bytes gets
            // its word at 0, 4 and 8, and with firstElement 2 the first write lands at byte 24.
            for (std::uint32_t e = 0; e < d.elementCount; ++e)
                for (std::uint32_t at = 0; at < stride; at += static_cast<std::uint32_t>(elementBytes))
                    std::memcpy(bytes + (static_cast<std::size_t>(d.firstElement) + e) * stride + at, element,
                                elementBytes);
            return;
        }
        if (c.op == GpuOp::ClearUnorderedUint) {
            const std::uint32_t values[4] = {c.u[0], c.u[1], c.u[2], c.u[3]};
            if (!GpuEncodeBits(d.format, values, element)) return;
        } else if (!GpuEncodeColor(d.format, c.f.data(), element)) {
            return;
        }
        // Goes by the format of the view, with which the element was encoded, as the resource may
        // be typeless.
        elementBytes = GetFormatInfo(d.format)->bitsPerElement / 8;
        const bool volumeTarget = r.Kind() == GpuResourceKind::Texture3D && view->ViewKind() == GpuViewKind::Target;
        for (std::uint32_t sub = 0; sub < r.SubresourceCount(); ++sub) {
            if (!view->Covers(NullMipOf(r, sub), NullSliceOf(r, sub))) continue;
            CNullSubresource& target = storage->subresources[sub];
            const GpuSubresourceShape s = r.Shape(sub);
            // A target view of a volume fills its slices one by one, each from its start;
            // over all of them that is one fill of the whole.
            if (volumeTarget &&
                (d.firstSlice != 0 || d.arraySize < s.depth || elementBytes == 0 || s.depthPitch % elementBytes != 0)) {
                std::uint8_t* bytes = target.Bytes();
                // The bytes that whole elements take up in a slice; the rest is zeroed below. A
                // slice of 18 bytes with 4-byte elements gives 16, leaving 2 to zero.
                const std::size_t whole = elementBytes ? s.depthPitch / elementBytes * elementBytes : 0;
                // Stops at the depth of this mip, which may be less than the view asks for: first
                // slice 2 with 4 slices on a depth of 4 fills slices 2 and 3.
                for (std::uint32_t z = d.firstSlice; z < d.firstSlice + d.arraySize && z < s.depth; ++z) {
                    std::uint8_t* slice = bytes + static_cast<std::size_t>(z) * s.depthPitch;
                    GpuNullFillRange(slice, s.depthPitch, element, elementBytes);
                    std::memset(slice + whole, 0, s.depthPitch - whole);
                }
                continue;
            }
            target.Fill(element, elementBytes);
        }
        return;
    }
    case GpuOp::ClearDepth: {
        auto* view = static_cast<GpuView*>(c.objects[0]);
        GpuResource& r = *view->Resource();
        const bool depth = c.u[0] & kClearDepth, stencil = c.u[0] & kClearStencil;
        const float z = c.f[0];
        const std::uint8_t s = static_cast<std::uint8_t>(c.u[1]);
        for (std::uint32_t sub = 0; sub < r.SubresourceCount(); ++sub) {
            if (!view->Covers(NullMipOf(r, sub), NullSliceOf(r, sub))) continue;
            CNullSubresource& target = NullStorageOf(r)->subresources[sub];
            // The view's format decides the layout, since the resource may be a typeless one such
            // as R24G8Typeless.
            switch (view->Desc().format) {
            case GpuFormat::D24UnormS8Uint:
                // With both parts replaced no old byte matters, so the whole can be filled. Depth
                // 1.0 and stencil 0x80 make the word 0x80FFFFFF; a depth above 1 would spill into
                // the stencil bits.
                if (depth && stencil) {
                    const std::uint32_t word = static_cast<std::uint32_t>(std::lround(z * 16777215.0f)) |
                                               static_cast<std::uint32_t>(s) << 24;
                    std::uint8_t element[4];
                    std::memcpy(element, &word, 4);
                    target.Fill(element, 4);
                    break;
                }
                // Clearing one part must keep the other, so each word is read, masked and written
                // back.
                target.ForEachElement(4, [&](std::uint8_t* at) {
                    std::uint32_t word;
                    std::memcpy(&word, at, 4);
                    if (depth) word = (word & 0xFF000000u) | static_cast<std::uint32_t>(std::lround(z * 16777215.0f));
                    if (stencil) word = (word & 0x00FFFFFFu) | static_cast<std::uint32_t>(s) << 24;
                    std::memcpy(at, &word, 4);
                });
                break;
            case GpuFormat::D32Float:
                if (depth) {
                    std::uint8_t element[4];
                    std::memcpy(element, &z, 4);
                    target.Fill(element, 4);
                }
                break;
            case GpuFormat::D16Unorm:
                if (depth) {
                    // Rounds to the nearest step, halves away from zero: 0.5 * 65535 = 32767.5
                    // becomes 32768.
                    const auto v = static_cast<std::uint16_t>(std::lround(z * 65535.0f));
                    std::uint8_t element[2];
                    std::memcpy(element, &v, 2);
                    target.Fill(element, 2);
                }
                break;
            case GpuFormat::D32FloatS8X24Uint:
                // Each element holds the depth float in bytes 0 to 3 and the stencil in byte 4;
                // the last three bytes are left alone.
                target.ForEachElement(8, [&](std::uint8_t* at) {
                    if (depth) std::memcpy(at, &z, 4);
                    if (stencil) at[4] = s;
                });
                break;
            default: break;
            }
        }
        return;
    }
    case GpuOp::CopyResource: {
        GpuNullStorage* dst = NullStorageOf(*static_cast<GpuResource*>(c.objects[0]));
        GpuNullStorage* src = NullStorageOf(*static_cast<GpuResource*>(c.objects[1]));
        for (std::size_t sub = 0; sub < dst->subresources.size() && sub < src->subresources.size(); ++sub)
            dst->subresources[sub].CopyFrom(src->subresources[sub]);
        return;
    }
    case GpuOp::CopySubresourceRegion:
    case GpuOp::UpdateSubresource: {
        auto* dst = static_cast<GpuResource*>(c.objects[0]);
        const bool update = c.op == GpuOp::UpdateSubresource;
        const std::uint32_t dstSub = c.u[0];
        // The two calls use their numbers differently. A copy has the target position in u[1] to
        // u[3], the source subresource in u[4] and a box on the source; an update has its row and
        // slice pitch in u[1] and u[2], and its box is on the target.
        const std::uint32_t dx = update ? c.box.left : c.u[1], dy = update ? c.box.top : c.u[2],
                            dz = update ? c.box.front : c.u[3];
        const GpuSubresourceShape ds = dst->Shape(dstSub);
        CNullSubresource& to = NullStorageOf(*dst)->subresources[dstSub];
        const GpuBox& b = c.box;
        const bool isBuffer = dst->Kind() == GpuResourceKind::Buffer;
        const std::uint32_t rowBytes = isBuffer ? b.right - b.left : FormatRowBytes(dst->Format(), b.right - b.left);
        const std::uint32_t rowCount = isBuffer ? 1 : FormatRowCount(dst->Format(), b.bottom - b.top);
        // A write over every byte needs none of what was there (a pending fill stays unwritten).
        const bool wholeDestination = dx == 0 && dy == 0 && dz == 0 && rowBytes == ds.rowPitch &&
                                      rowCount == ds.rowCount && b.back - b.front == ds.depth;
        if (update) {
            std::uint8_t* bytes = wholeDestination ? to.BytesForWholeWrite() : to.Bytes();
            // Offsets and sizes count blocks when compressed: a box from (4, 4) to (12, 12) on
            // Bc1Unorm starts 8 bytes into block row 1 and writes 2 rows of 16 bytes.
            for (std::uint32_t z = 0; z < b.back - b.front; ++z)
                for (std::uint32_t row = 0; row < rowCount; ++row)
                    std::memcpy(bytes + (dz + z) * ds.depthPitch + (NullRowIndex(*dst, dy) + row) * ds.rowPitch +
                                    NullColumnBytes(*dst, dx),
                                c.bytes + static_cast<std::size_t>(z) * c.u[2] + static_cast<std::size_t>(row) * c.u[1],
                                rowBytes);
            return;
        }
        auto* src = static_cast<GpuResource*>(c.objects[1]);
        const std::uint32_t srcSub = c.u[4];
        const GpuSubresourceShape ss = src->Shape(srcSub);
        CNullSubresource& source = NullStorageOf(*src)->subresources[srcSub];
        // The front end refuses a copy of a subresource onto itself.
        OVT_ASSERT(&source != &to);
        if (wholeDestination && b.left == 0 && b.top == 0 && b.front == 0 && ss.rowPitch == ds.rowPitch &&
            ss.rowCount == ds.rowCount && ss.depth == ds.depth) {
            to.CopyFrom(source); // frames copy whole targets: a pending clear travels as it is
            return;
        }
        // The row length comes from the target's format, while each side finds its offset with its
        // own, so both formats need elements of the same size.
        const std::uint8_t* const fromBytes = source.Bytes();
        std::uint8_t* const toBytes = wholeDestination ? to.BytesForWholeWrite() : to.Bytes();
        for (std::uint32_t z = 0; z < b.back - b.front; ++z)
            for (std::uint32_t row = 0; row < rowCount; ++row)
                std::memcpy(toBytes + (dz + z) * ds.depthPitch + (NullRowIndex(*dst, dy) + row) * ds.rowPitch +
                                NullColumnBytes(*dst, dx),
                            fromBytes + (b.front + z) * ss.depthPitch + (NullRowIndex(*src, b.top) + row) * ss.rowPitch +
                                NullColumnBytes(*src, b.left),
                            rowBytes);
        return;
    }
    case GpuOp::ResolveSubresource: {
        auto* dst = static_cast<GpuResource*>(c.objects[0]);
        auto* src = static_cast<GpuResource*>(c.objects[1]);
        // One sample is stored per pixel here, so the resolve is that sample.
        NullStorageOf(*dst)->subresources[c.u[0]].CopyFrom(NullStorageOf(*src)->subresources[c.u[1]]);
        return;
    }
    default: return;
    }
}

// The kind of map and the flags are ignored, as nothing is ever in flight to wait for. The lock
// ends on return, but the map stays open until Unmap is called for the same subresource.
GpuResult GpuNullBackend::Map(GpuResource& resource, std::uint32_t subresource, GpuMap, std::uint32_t,
                              GpuMapped* out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const GpuSubresourceShape s = resource.Shape(subresource);
    *out = GpuMapped{NullStorageOf(resource)->subresources[subresource].OpenMap(), s.rowPitch, s.depthPitch};
    return kGpuOk;
}

void GpuNullBackend::Unmap(GpuResource& resource, std::uint32_t subresource) {
    std::lock_guard<std::mutex> lock(m_mutex);
    NullStorageOf(resource)->subresources[subresource].CloseMap();
}

GpuResult GpuNullBackend::QueryData(GpuQuery& query, void* data, std::uint32_t size, std::uint32_t flags) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Comes before the flush below, so a query held back this way completes nothing either.
    if (m_neverReady) return kGpuFalse;
    if (!(flags & kGetDataDoNotFlush)) m_completed = m_submitted; // asking flushes, and the fake GPU is instant
    if (query.serial > m_completed) return kGpuFalse;
    // Without a buffer the call only asks whether the answer is ready. Otherwise the buffer must
    // have room for the answer of this query type, as the size is not passed on.
    if (!data || size == 0) return kGpuOk;
    // Nothing is drawn, so no sample passes.
    GpuWriteQueryAnswer(query.Type(), query.Type() == GpuQueryType::Occlusion ? 0 : query.value.load(), data);
    return kGpuOk;
}

bool GpuNullBackend::FinishRefused() { return m_finishFails; }

std::uint32_t GpuNullBackend::FormatSupport(GpuFormat format) { return GpuFormatSupportOf(format); }

std::uint32_t GpuNullBackend::MultisampleQualityLevels(GpuFormat format, std::uint32_t sampleCount) {
    const GpuFormatInfo* info = GetFormatInfo(format);
    if (!info) return 0;
    // One sample works for every known format, whatever the mask says.
    if (sampleCount == 1) return 1;
    // Lets only powers of two through: 6 & 5 is 4, so 6 is refused. Zero passes this test but
    // matches no bit of the mask below, so it ends as 0 too.
    if (info->blockCompressed || sampleCount > 16 || (sampleCount & (sampleCount - 1))) return 0;
    return (m_sampleMask & sampleCount) ? 1 : 0;
}

GpuResult GpuNullBackend::Present(SwapChain& chain, std::uint32_t syncInterval, bool test) {
    if (m_presentFails) return kGpuFail;
    GpuNullPresent present{syncInterval, test, {}, 0, 0, 0};
    bool keep;
    {
        // The lock is dropped again before Bytes, which takes the same mutex and would deadlock.
        // The copied flag makes both later decisions agree even if KeepRecords is called in
        // between.
        std::lock_guard<std::mutex> lock(m_mutex);
        keep = m_keepRecords;
    }
    // A test present is recorded and counted, but with no image and a size of 0.
    if (keep && !test) {
        GpuTexture2D* back = chain.BackBufferTexture();
        const GpuSubresourceShape s = back->Shape(0);
        present.width = s.width;
        present.height = s.height;
        present.rowPitch = s.rowPitch;
        present.image = Bytes(*back, 0);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Presenting completes all submitted queries, just as a flush does.
    m_completed = m_submitted;
    ++m_presentCount;
    if (keep) m_presents.push_back(std::move(present));
    return kGpuOk;
}

} // namespace plat
