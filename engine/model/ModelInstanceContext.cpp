/*
 * Keeps up to three copies of a model's per-instance vertex streams, so that one copy can be
 * filled while an earlier one is drawn. A cycle starts with BeginWrite, which maps the write copy;
 * LayoutSections then hands an entry its instance ranges from the shared counter, and
 * FillInstanceTransform writes world matrices through the mapped pointers. EndFill makes the
 * filled copy the read copy, steps to the next write copy, and resets the counter. The counter
 * must be zero when a cycle begins, so laying out comes after BeginWrite.
 */
#include "engine/model/ModelInstanceContext.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/MathColumns.h"
#include "engine/model/ModelData.h"
#include "platform/Assert.h"

#include <cstring>
#include <new>

namespace fzgl {

// Returns a context holding one reference, which the caller gives up with Release. A stream that
// cannot be made ends both loops through ok, and the half-built context is then released as a
// whole.
CModelInstanceContext* CModelInstanceContext::Create(CDX11GraphicsDevice* device, CModelData* model,
                                                     std::uint32_t usage, std::uint32_t extraCopies,
                                                     IMemoryAllocator* allocator, std::uint32_t factorMinusOne) {
    // extraCopies is the highest copy index the rotation in EndFill reaches, so with kCopies at 3
    // it may not exceed 2.
    OVT_ASSERT(extraCopies <= 2);
    if (!device || !model || model->m_indexBufferCount == 0 || !model->m_indexBuffers[0].stream) return nullptr;
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    if (!allocator) return nullptr;
    void* block = allocator->AllocAlignedZeroed(sizeof(CModelInstanceContext), 16, S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* context = new (block) CModelInstanceContext();
    context->m_refCount = 1;
    context->m_allocator = allocator;
    context->m_capacity = model->m_instanceCapacity;
    // The slot, stride, stream and mapping arrays hold kMaxStreams elements, so the count is
    // clamped before anything is indexed by it.
    context->m_streamCount = model->m_instanceStreamCount <= kMaxStreams ? model->m_instanceStreamCount : kMaxStreams;
    context->m_extraCopies = static_cast<std::uint8_t>(extraCopies);
    // Computed in 64 bits so that neither the + 1 nor the product can wrap. A capacity of 100 with
    // factorMinusOne 2 gives 300 instances per stream.
    const std::uint64_t instances = std::uint64_t{model->m_instanceCapacity} * (std::uint64_t{factorMinusOne} + 1);
    // Instance indices are 16-bit: a larger stream could not be addressed anyway.
    context->m_streamInstances = static_cast<std::uint32_t>(instances < 0xFFFF ? instances : 0xFFFF);
    bool ok = true;
    for (std::uint32_t i = 0; i < context->m_streamCount && ok; ++i) {
        const std::uint64_t size = std::uint64_t{context->m_streamInstances} * model->m_instanceStrides[i];
        context->m_slots[i] = model->m_instanceStreams[i];
        context->m_strides[i] = model->m_instanceStrides[i];
        for (std::uint32_t copy = 0; copy < kCopies && ok; ++copy) {
            CDX11VertexStream* stream = nullptr;
            // With extraCopies 1, copies 0 and 1 get streams of their own and copy 2 shares that
            // of copy 1; with 0, the three copies share one stream.
            if (copy == 0 || extraCopies >= copy) {
                stream = device->CreateVertexStream(nullptr, size, usage);
                ok = stream != nullptr;
                if (stream) {
                    stream->m_lastStride = model->m_instanceStrides[i];
                    stream->m_perVertex = 0;
                }
            } else {
                stream = context->m_streams[copy - 1][i];
                // A shared stream takes one more reference per copy, because the destructor
                // releases it once for each place it is stored. The stream is not null here: a
                // failed creation has already ended the loop.
                AddRefLocked(stream);
            }
            context->m_streams[copy][i] = stream;
        }
    }
    if (!ok) {
        // Drops the sole reference; the destructor passes over the places that were not filled
        // yet.
        context->Release();
        return nullptr;
    }
    return context;
}

CModelInstanceContext::~CModelInstanceContext() {
    for (auto& copy : m_streams) {
        for (CDX11VertexStream*& stream : copy) {
            if (stream) ReleaseRefLocked(stream);
            stream = nullptr;
        }
    }
}

void CModelInstanceContext::AddRef() { AddRefLocked(this); }
void CModelInstanceContext::Release() { ReleaseRefLocked(this); }

// Ends an open mapping before the streams are released. The test of m_mapped[0] also covers a lock
// taken through SetFillCallback, which does not set m_writing.
void CModelInstanceContext::Destroy() {
    if (m_writing || m_mapped[0]) UnmapCopy(m_writeCopy);
    // Read before the destructor runs, since the member may not be used afterwards and the block
    // still has to go back to its allocator.
    IMemoryAllocator* allocator = m_allocator;
    this->~CModelInstanceContext();
    allocator->Free(this);
}

void CModelInstanceContext::MapWriteCopy() {
    // Write with the contents discarded: a fill writes every copy the frame draws and reads
    // none of the old ones, and a plain write lock of a dynamic stream would first copy the
    // stream back, waiting for every command queued before it to run.
    constexpr std::uint32_t kWriteDiscard = 3;
    for (std::uint32_t i = 0; i < m_streamCount; ++i) {
        // Starts null, so a missing stream is recorded as unmapped; UnmapCopy then passes over it
        // and FillInstanceTransform refuses to write to stream 0.
        void* p = nullptr;
        if (CDX11VertexStream* stream = m_streams[m_writeCopy][i]) stream->LockAll(&p, kWriteDiscard);
        m_mapped[i] = p;
    }
}

// Takes the copy as an argument because EndFill has already moved m_writeCopy on when it unmaps.
// Clearing the pointers makes a second call harmless and stops later fills.
void CModelInstanceContext::UnmapCopy(std::uint32_t copy) {
    for (std::uint32_t i = 0; i < m_streamCount; ++i) {
        if (m_mapped[i] && m_streams[copy][i]) m_streams[copy][i]->Unlock();
        m_mapped[i] = nullptr;
    }
}

// Installing a first callback resets the counter, and mapping is left to BeginWrite unless lockNow
// asks for it here. Replacing one callback by another leaves the cycle as it is, while passing
// null unmaps the write copy.
void CModelInstanceContext::SetFillCallback(InstanceFillCallback callback, bool lockNow) {
    if (!m_callback) {
        if (!callback) return;
        m_counter = 0;
        if (!lockNow) {
            m_callback = callback;
            return;
        }
        MapWriteCopy();
        // Without extra copies the callback is not kept, and BeginWrite and EndFill return at once
        // while m_callback is null.
        if (m_extraCopies != 0) m_callback = callback;
        return;
    }
    if (!callback) {
        UnmapCopy(m_writeCopy);
        m_callback = nullptr;
        return;
    }
    m_callback = callback;
}

// Links the caller's own record at the head of the list, so it must stay alive until RemoveEntry.
// Keys are not checked for duplicates: FindEntry and RemoveEntry meet the newest one first.
void CModelInstanceContext::AddEntry(std::uint64_t key, S_INSTANCE_SECTION_ENTRY* entry) {
    entry->key = key;
    entry->owner = this;
    entry->ownerCounter = &m_counter;
    entry->next = m_entries;
    m_entries = entry;
}

void CModelInstanceContext::RemoveEntry(std::uint64_t key) {
    // Walks the links rather than the entries, so removing the head needs no case of its own. An
    // unknown key changes nothing.
    for (S_INSTANCE_SECTION_ENTRY** link = &m_entries; *link; link = &(*link)->next) {
        S_INSTANCE_SECTION_ENTRY* entry = *link;
        if (entry->key != key) continue;
        *link = entry->next;
        entry->next = nullptr;
        // A null owner makes FillInstanceTransform refuse the entry from now on.
        entry->owner = nullptr;
        entry->ownerCounter = nullptr;
        return;
    }
}

S_INSTANCE_SECTION_ENTRY* CModelInstanceContext::FindEntry(std::uint64_t key) const {
    for (S_INSTANCE_SECTION_ENTRY* entry = m_entries; entry; entry = entry->next) {
        if (entry->key == key) return entry;
    }
    return nullptr;
}

// Gives the sixteen sections consecutive ranges. With the counter at 10 and remaining {3, 0, 2,
// 0...}, first becomes 10, 13, 13, 15... and the counter 15. On refusal neither the entry nor the
// counter is touched.
bool CModelInstanceContext::LayoutSections(S_INSTANCE_SECTION_ENTRY* entry) {
    std::uint32_t sum = 0;
    for (std::uint16_t r : entry->remaining) sum += r;
    const std::uint32_t base = m_counter;
    // Handing out the counter unbounded would let the fill write past the mapped streams.
    if (base + sum > m_streamInstances) return false;
    std::uint32_t first = base;
    for (std::uint32_t s = 0; s < 16; ++s) {
        entry->first[s] = static_cast<std::uint16_t>(first);
        first += entry->remaining[s];
    }
    // Fits 16 bits, as Create limits m_streamInstances to 0xFFFF.
    m_counter = static_cast<std::uint16_t>(base + sum);
    return true;
}

// Refuses while a fill is open, or once instances have been handed out since the last reset of the
// counter.
bool CModelInstanceContext::BeginWrite() {
    if (!m_callback || m_counter != 0 || m_writing) return false;
    m_writing = 1;
    MapWriteCopy();
    return true;
}

void CModelInstanceContext::EndFill() {
    if (!m_callback || !m_writing) return;
    m_writing = 0;
    m_readCopy = m_writeCopy;
    // With extraCopies 2 the write copy runs 0, 1, 2, 0; with 1 it alternates; with 0 it stays 0
    // and is also the read copy.
    m_writeCopy = static_cast<std::uint8_t>(m_writeCopy >= m_extraCopies ? 0 : m_writeCopy + 1);
    m_counter = 0;
    UnmapCopy(m_readCopy);
}

bool FillInstanceTransform(S_MODEL_OBJECT*, S_INSTANCE_FILL_ARGS* args) {
    S_INSTANCE_SECTION_ENTRY* entry = args->entry;
    CModelInstanceContext* context = entry->owner;
    // Testing first[0] is enough, because LayoutSections sets the sixteen values together.
    if (!context || entry->first[0] == S_INSTANCE_SECTION_ENTRY::kNotLaidOut) return false;
    const std::uint32_t section = 8u * args->group + args->index;
    if (section >= 16) return false;
    // Sections fill from the back: remaining counts the instances still to come after this one. A
    // section of 3 starting at 10 is written at 12, 11 and 10, with remaining at 2, 1 and 0, and
    // the last write answers true.
    const std::uint32_t index = std::uint32_t{entry->first[section]} + entry->remaining[section];
    const std::uint32_t stride = context->m_strides[0];
    auto* base = static_cast<std::uint8_t*>(context->m_mapped[0]);
    // The stride test keeps a 48-byte record from running into the next instance.
    if (!base || index >= context->StreamInstances() || stride < CModelInstanceContext::kRecordBytes) return false;
    Matrix44StoreColumns3(*args->world, base + std::size_t{index} * stride);
    return entry->remaining[section] == 0;
}

std::uint32_t MakeInstanceVertexElements(S_VERTEX_ELEMENT* out, std::uint16_t stream, std::uint8_t usage0,
                                         std::uint8_t index0, std::uint8_t usage1, std::uint8_t index1,
                                         std::uint8_t usage2, std::uint8_t index2) {
    const std::uint8_t usages[3][2] = {{usage0, index0}, {usage1, index1}, {usage2, index2}};
    for (std::int16_t i = 0; i < 3; ++i) {
        // The three offsets match the 48-byte record FillInstanceTransform writes, one 16-byte
        // column of the matrix per element.
        out[i] = {static_cast<std::int16_t>(stream), static_cast<std::int16_t>(16 * i), 3, 0, usages[i][0], usages[i][1]};
    }
    return 3;
}

} // namespace fzgl
