#pragma once
// "_L1G" stream-set files: a 24-byte header (magic, "0000", total size, header plus
// table size, a word not read, stream count), the offset table and the streams.
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>
#include <vector>

namespace fixtures {

// Streams follow the table in order, each offset from the file's start.
Bytes BuildStreamset(const std::vector<Bytes>& streams, std::uint32_t unreadWord = 0);
// The one-stream header a separate memory block is read through: offset 0.
Bytes OneStreamHeader(std::uint32_t unreadWord);

} // namespace fixtures
