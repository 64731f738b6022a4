#pragma once
// Texture sets read from one file: a master owns the binding records and a free area
// (the reader keeps the file's tables and extra data there); contexts are views of
// slots pointing at records, holding a reference to whatever owns them.
#include "engine/core/Resource.h"
#include "engine/graphics/TextureBinding.h"

#include <cstdint>

namespace fzgl {

class CDX11TexContextMaster final : public CResource {
public:
    ~CDX11TexContextMaster() override;
    void Destroy() override;

    // The address just after the records: the start of the free area.
    std::uint8_t* GetRecordAreaEnd() const { return m_freeArea; }

    CDX11TexContextMaster* m_next = nullptr;
    std::uint32_t m_count = 0;
    S_TEXTURE_BINDING* m_records = nullptr;
    // Per record: the mip levels dropped from the top when it was read.
    std::uint8_t* m_droppedMips = nullptr;
    std::uint8_t* m_freeArea = nullptr;
    std::uint64_t m_freeBytes = 0;
};

class CDX11TexContext final : public CResource {
public:
    ~CDX11TexContext() override;
    void Destroy() override;

    // Slot i points at record i of the master, for every slot the master has.
    void BindSlotsToRecords(CDX11TexContextMaster& master);
    S_TEXTURE_BINDING* GetRecord(std::uint32_t slot) const { return slot < m_count ? m_slots[slot] : nullptr; }
    CDX11TexContextMaster* Master() const { return m_master; }

    CResource* m_owner = nullptr; // one counted reference, or null
    CDX11TexContextMaster* m_master = nullptr; // m_owner when it is a master
    std::uint32_t m_count = 0;
    S_TEXTURE_BINDING** m_slots = nullptr;
};

// The number of masters on the device's list (live texture sets read from files).
std::uint32_t CountTexContextMasters();

} // namespace fzgl
