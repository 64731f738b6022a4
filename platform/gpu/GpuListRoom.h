#pragma once
// Room for command lists, handed on from each list that is done to a later one. A
// frame records several long lists and drops each once the immediate context ran it;
// making their arrays of records and their byte chunks anew for every list mapped,
// faulted in and unmapped megabytes a frame. Room given back keeps its capacity (at
// most the longest list so far), and only a few lists' worth is kept.
#include "platform/gpu/GpuCall.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

// The bytes a list keeps for its updates are carved from chunks of this size, pieces
// of up to a quarter of one (a frame's larger vertex buffers among them).
constexpr std::size_t kGpuListChunkBytes = 256 * 1024;

struct GpuListRoom {
    std::vector<GpuCall> calls;                          // empty; its capacity is the room
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks; // each kGpuListChunkBytes long
};

class CGpuListRoomStore {
public:
    // Room given back earlier (the latest first), or none.
    GpuListRoom Take();
    // Keeps the room for a later list, unless as many as are kept are there already.
    void Give(GpuListRoom&& room);

private:
    static constexpr std::size_t kKept = 8;
    std::mutex m_mutex;
    GpuListRoom m_kept[kKept];
    std::size_t m_count = 0;
};

} // namespace plat
