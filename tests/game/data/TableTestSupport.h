#pragma once
// Helpers shared by the table tests: stored records built from bytes, the id field
// located by probing the record's own serializer, and a system heap for singletons.
#include "game/data/Archive.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tabletest {

using Bytes = std::vector<std::uint8_t>;

// Lays a small system heap over a private block once per test program.
void EnsureSystemHeap();

template <class Record>
Record ReadRecord(const Bytes& stored) {
    Record r;
    r.Reset();
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), const_cast<std::uint8_t*>(stored.data()));
    r.Serialize(ar);
    return r;
}

template <class Record>
Bytes WriteRecord(Record r, std::uint32_t extra = 0) {
    Bytes out(Record::kStoredSize + extra, 0xEE);
    CArchive ar;
    ar.Open(ArchiveMode::Write, static_cast<std::uint32_t>(out.size()), out.data());
    r.Serialize(ar);
    out.resize(ar.HasError() ? 0 : ar.Tell());
    return out;
}

// Where a record keeps its id in stored form: the offset of its low byte and its
// width, found by setting stored bytes and watching Id(). Width 0 for id-less records.
struct IdField {
    std::uint32_t offset = 0;
    std::uint32_t width = 0;
};

template <class Record>
IdField FindIdField() {
    const std::uint32_t n = Record::kStoredSize;
    for (std::uint32_t k = 0; k < n; ++k) {
        Bytes stored(n, 0);
        stored[k] = 1;
        if (ReadRecord<Record>(stored).Id() != 1) continue;
        std::uint32_t width = 1;
        while (k + width < n) {
            Bytes wider(n, 0);
            wider[k + width] = 1;
            if (ReadRecord<Record>(wider).Id() != (1 << (8 * width))) break;
            ++width;
        }
        return {k, width};
    }
    return {};
}

// A zero record with the id written into its stored id field.
template <class Record>
Bytes StoredWithId(const IdField& field, std::int64_t id) {
    Bytes stored(Record::kStoredSize, 0);
    for (std::uint32_t i = 0; i < field.width; ++i) stored[field.offset + i] = static_cast<std::uint8_t>(id >> (8 * i));
    return stored;
}

inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

template <class Table>
bool ReadInto(Table& table, const Bytes& stored, bool append = false) {
    CArchive ar;
    std::uint8_t dummy = 0;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()),
            stored.empty() ? &dummy : const_cast<std::uint8_t*>(stored.data()));
    return table.ReadAll(ar, append);
}

// Every slot in stored form: equal tables give equal bytes.
template <class Table>
Bytes Snapshot(const Table& table) {
    Bytes all;
    for (std::uint32_t i = 0; i < Table::kMaxRecords; ++i) Append(all, WriteRecord(*table.GetByIndex(static_cast<std::int32_t>(i))));
    return all;
}

} // namespace tabletest
