#pragma once
// Per-instance vertex streams of one instanced model: the world transforms of many
// copies of the model, written by their owners into the write copy while the read copy
// (written one cycle earlier) is drawn. Up to three copies rotate.
#include "engine/core/Resource.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11VertexStream;
class CModelData;
class CModelInstanceContext;
class IMemoryAllocator;
struct S_MODEL_OBJECT;

// One record per draw owner; the owner allocates, zeroes and owns it. A section index
// is 8 x group + index.
struct S_INSTANCE_SECTION_ENTRY {
    static constexpr std::uint16_t kNotLaidOut = 0xFFFF;
    std::uint16_t remaining[16];
    std::uint16_t first[16];
    std::uint16_t written[16];
    std::uint64_t key;
    S_INSTANCE_SECTION_ENTRY* next;
    std::uint16_t* ownerCounter;
    CModelInstanceContext* owner;
    std::uint16_t total;
};

struct S_INSTANCE_FILL_ARGS {
    std::uint8_t group;
    std::uint8_t index;
    S_INSTANCE_SECTION_ENTRY* entry;
    const Matrix44* world;
};

using InstanceFillCallback = bool (*)(S_MODEL_OBJECT* object, S_INSTANCE_FILL_ARGS* args);

// Writes the transposed upper 4 x 3 of the world matrix (48 bytes) at instance
// first + remaining of the section; true when the section's last instance is written.
// Refuses (false, nothing written) an entry not laid out or an index past the streams.
bool FillInstanceTransform(S_MODEL_OBJECT* object, S_INSTANCE_FILL_ARGS* args);

// Three four-float elements at offsets 0, 16, 32 of one stream; answers 3.
std::uint32_t MakeInstanceVertexElements(S_VERTEX_ELEMENT* out, std::uint16_t stream, std::uint8_t usage0,
                                         std::uint8_t index0, std::uint8_t usage1, std::uint8_t index1,
                                         std::uint8_t usage2, std::uint8_t index2);

class CModelInstanceContext final : public CResource {
public:
    static constexpr std::uint32_t kMaxStreams = 4;
    static constexpr std::uint32_t kCopies = 3;
    static constexpr std::uint32_t kRecordBytes = 48;

    // Null when the model's GPU buffers are not made yet or a stream cannot be created.
    static CModelInstanceContext* Create(CDX11GraphicsDevice* device, CModelData* model, std::uint32_t usage,
                                         std::uint32_t extraCopies, IMemoryAllocator* allocator,
                                         std::uint32_t factorMinusOne);
    void AddRef();
    void Release();
    void Destroy() override;

    void SetFillCallback(InstanceFillCallback callback, bool lockNow);
    void AddEntry(std::uint64_t key, S_INSTANCE_SECTION_ENTRY* entry);
    void RemoveEntry(std::uint64_t key);
    S_INSTANCE_SECTION_ENTRY* FindEntry(std::uint64_t key) const;
    // False, leaving the entry not laid out, when its instances would run past the
    // streams: they skip this cycle.
    bool LayoutSections(S_INSTANCE_SECTION_ENTRY* entry);

    // The owners' fill cycle: the write copy mapped, then unmapped and made the read copy.
    bool BeginWrite();
    void EndFill();

    CDX11VertexStream* Stream(std::uint32_t copy, std::uint32_t stream) const { return m_streams[copy][stream]; }
    // Instances each stream holds: capacity x (factor + 1).
    std::uint32_t StreamInstances() const { return m_streamInstances; }

    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexStream* m_streams[kCopies][kMaxStreams] = {};
    std::uint16_t m_capacity = 0;
    std::uint8_t m_slots[kMaxStreams] = {};
    std::uint16_t m_strides[kMaxStreams] = {};
    std::uint8_t m_streamCount = 0;
    std::uint8_t m_writeCopy = 0;
    std::uint8_t m_readCopy = 0;
    std::uint8_t m_extraCopies = 0;
    std::uint16_t m_counter = 0;
    std::uint8_t m_writing = 0;
    S_INSTANCE_SECTION_ENTRY* m_entries = nullptr;
    InstanceFillCallback m_callback = nullptr;
    void* m_mapped[kMaxStreams] = {};
    std::uint32_t m_streamInstances = 0;

private:
    CModelInstanceContext() = default;
    ~CModelInstanceContext() override;
    void MapWriteCopy();
    void UnmapCopy(std::uint32_t copy);
};

} // namespace fzgl
