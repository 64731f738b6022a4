#pragma once
// Texture sets: a master owns the binding records of one texture file (and a free area
// the reader keeps the file's tables in); contexts are views of slots onto records,
// each holding a reference to the owner of the records it points at.
#include "engine/core/Resource.h"
#include "engine/graphics/TextureBinding.h"

#include <cstdint>

namespace fzgl {

class CDX11TexContextMaster final : public CResource {
public:
    ~CDX11TexContextMaster() override;
    // Leaves the device's master list, then is freed.
    void Destroy() override;

    S_TEXTURE_BINDING* Records() const { return m_records; }
    // The address just after the records: the free area.
    void* GetRecordAreaEnd() const { return m_records + m_count; }

    CDX11TexContextMaster* m_next = nullptr;
    std::uint32_t m_count = 0;
    S_TEXTURE_BINDING* m_records = nullptr; // behind the object
    std::uint64_t m_freeBytes = 0;
};

class CDX11TexContext final : public CResource {
public:
    ~CDX11TexContext() override;
    void Destroy() override;

    // Points the slots at the records in order (as many as both have).
    void BindSlotsToRecords(S_TEXTURE_BINDING* records, std::uint32_t recordCount);
    S_TEXTURE_BINDING* Slot(std::uint32_t index) const { return index < m_count ? m_slots[index] : nullptr; }

    CResource* m_owner = nullptr;
    std::uint32_t m_count = 0;
    S_TEXTURE_BINDING** m_slots = nullptr; // behind the object
};

// What a context shared from another names: its slot count and the master.
struct S_TEX_CONTEXT_SHARE {
    std::uint32_t count;
    CDX11TexContextMaster* master;
};

// Copies a whole record, references untouched.
void CopyBindingRecord(const S_TEXTURE_BINDING& source, S_TEXTURE_BINDING& destination);
// Moves the five platform pointers; `addReferences` counts the source's first,
// `releaseOld` drops the destination's first. True when the source had a resource.
bool MoveBindingRecord(S_TEXTURE_BINDING& destination, const S_TEXTURE_BINDING& source, bool addReferences,
                       bool releaseOld);

} // namespace fzgl
