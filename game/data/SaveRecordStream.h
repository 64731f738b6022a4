#pragma once
// One save record in or out of its stream form, for the code that assembles the save
// image. A read goes into a copy first: short input leaves the record as it was.
#include "game/data/Archive.h"

#include <cstdint>
#include <memory>

// False when size is below the record's stream size; the record is then unchanged.
template <class Record>
bool ReadSaveRecord(Record& record, const std::uint8_t* data, std::uint32_t size, bool swapped = false) {
    if (data == nullptr || size < Record::kStoredSize) return false;
    // Some records are tens of kilobytes: the copy lives on the heap.
    const auto copy = std::make_unique<Record>(record);
    CArchive ar;
    if (!ar.Open(swapped ? ArchiveMode::ReadSwapped : ArchiveMode::Read, Record::kStoredSize, const_cast<std::uint8_t*>(data))) return false;
    copy->Serialize(ar);
    if (ar.HasError() || !ar.IsAtEnd()) return false;
    record = *copy;
    return true;
}

// False (nothing written) when the buffer is shorter than the stream size.
template <class Record>
bool WriteSaveRecord(Record& record, std::uint8_t* out, std::uint32_t size, bool swapped = false) {
    if (out == nullptr || size < Record::kStoredSize) return false;
    CArchive ar;
    if (!ar.Open(swapped ? ArchiveMode::WriteSwapped : ArchiveMode::Write, Record::kStoredSize, out)) return false;
    record.Serialize(ar);
    return !ar.HasError() && ar.IsAtEnd();
}
