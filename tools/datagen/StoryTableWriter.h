#pragma once
// The story table from its readable source: one story row per line, in table order,
// stored as the nested container whose sub-file 0 is the story record.
#include "tools/fixtures/ByteWriter.h"

#include <string>

namespace datagen {

// False, with the reason in error, on a bad source or more rows than the story holds.
bool StoredStoryFromSource(const std::string& path, fixtures::Bytes& out, std::string& error);

} // namespace datagen
