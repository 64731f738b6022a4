/*
 * Feeds sub-files of packed containers to tables through read archives laid over the container's
 * own bytes. Single-table loads pass append as false and reads from a larger container pass it as
 * true, both through ReadSubFile. For a container nested in an archive, IsNestedContainer checks
 * the header size; ForEachNestedSubFile makes no such check itself.
 */
#include "game/data/DataTable.h"

#include "game/main/PackedContainer.h"

namespace {

// Reads sub-file `index` with the table's ReadAll. A sub-file outside the container
// is refused; an empty one holds no records.
bool ReadSubFile(const CPackedContainer& container, std::uint32_t index, IAllDataPolymorphism& table, bool append) {
    if (index >= container.GetCount()) return false;
    const std::uint32_t size = container.GetItemSize(index);
    std::uint8_t* item = container.GetItem(index);
    if (size != 0 && item == nullptr) return false;
    // An empty sub-file may come with a null item, so the archive gets this dummy byte with size 0
    // and ReadAll still runs.
    std::uint8_t none = 0;
    CArchive ar;
    ar.Open(ArchiveMode::Read, size, size != 0 ? item : &none);
    return table.ReadAll(ar, append);
}

} // namespace

bool ReadSingleTableContainer(const CPackedContainer& container, IAllDataPolymorphism& table) {
    if (!container.IsLoaded() || container.GetCount() != 1) return false;
    return ReadSubFile(container, 0, table, false);
}

bool LoadTableFromResource(IAllDataPolymorphism& table, std::uint32_t resourceId) {
    CPackedContainer container;
    if (!container.LoadFile(0, resourceId)) return false;
    const bool read = ReadSingleTableContainer(container, table);
    // The archive reads the container's bytes in place, so the release has to follow the read.
    container.Release();
    return read;
}

bool ReadTableFromContainer(const CPackedContainer& container, std::uint32_t index, IAllDataPolymorphism& table) {
    return ReadSubFile(container, index, table, true);
}

bool IsNestedContainer(const CArchive& ar) {
    std::uint8_t* bytes = ar.GetCursorPointer();
    const std::uint32_t length = ar.Remaining();
    if (bytes == nullptr || ar.HasError() || length < 4) return false;
    CPackedContainer inner;
    inner.Attach(0, bytes, length);
    // Four bytes plus eight per item: 3 items need 28 bytes, so a length of 27 is refused. The
    // 64-bit sum cannot wrap for a huge count.
    return 4 + 8 * std::uint64_t{inner.GetCount()} <= length;
}

void ForEachNestedSubFile(CArchive& ar, std::uint32_t recordSize, NestedSubFileVisitor visit, void* context) {
    CPackedContainer inner;
    inner.Attach(0, ar.GetCursorPointer(), ar.Remaining());
    const std::uint32_t n = inner.GetCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t* item = inner.GetItem(i);
        // An item of another size is skipped without ending the walk; the visitor gets container
        // indices, which may therefore have gaps.
        if (inner.GetItemSize(i) != recordSize || item == nullptr) continue;
        CArchive sub;
        sub.Open(ArchiveMode::Read, recordSize, item);
        if (!visit(context, i, sub)) break;
    }
    // Consumes the whole container even when the visitor stopped early.
    ar.Skip(ar.Remaining());
    inner.Release();
}
