#pragma once
// Tables stored together as the sub-files of one nested container.
#include <cstdint>

class CArchive;
class IAllDataPolymorphism;

// Reads sub-file i of the container at the archive's cursor into tables[i] (append
// false) and moves the cursor to the archive's end. False, with no table changed, when
// the bytes are no container or hold fewer than `count` items.
bool ReadNestedTables(CArchive& ar, IAllDataPolymorphism* const* tables, std::uint32_t count);
