/*
 * Reads several tables out of one packed container that fills the rest of the archive, handing
 * item i to table i through an archive of its own.
 */
#include "game/data/NestedTables.h"

#include "game/data/DataTable.h"
#include "game/main/PackedContainer.h"

bool ReadNestedTables(CArchive& ar, IAllDataPolymorphism* const* tables, std::uint32_t count) {
    std::uint8_t* bytes = ar.GetCursorPointer();
    const std::uint32_t length = ar.Remaining();
    if (bytes == nullptr || ar.HasError() || length < 4) return false;
    CPackedContainer inner;
    inner.Attach(0, bytes, length);
    // The size test below counts 4 bytes plus 8 per item, in 64 bits so a huge count cannot wrap:
    // 3 items need 28 bytes.
    const std::uint32_t items = inner.GetCount();
    // A table of items that does not fit, or too few items: no container of ours.
    if (items < count || 4 + 8 * std::uint64_t{items} > length) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A null table skips its item without shifting the later ones.
        if (tables[i] == nullptr) continue;
        const std::uint32_t size = inner.GetItemSize(i);
        std::uint8_t* item = inner.GetItem(i);
        // Gives the archive a valid address when the item is missing; its length is then 0.
        std::uint8_t none = 0;
        CArchive sub;
        sub.Open(ArchiveMode::Read, item != nullptr ? size : 0, item != nullptr ? item : &none);
        tables[i]->ReadAll(sub, false);
    }
    // The tables read through sub, so the outer archive has to be moved past the container here.
    ar.Seek(ar.GetSize());
    inner.Release();
    return true;
}
