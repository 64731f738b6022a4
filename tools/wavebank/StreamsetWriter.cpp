#include "tools/wavebank/StreamsetWriter.h"

namespace fixtures {

Bytes BuildStreamset(const std::vector<Bytes>& streams, std::uint32_t unreadWord) {
    const std::uint32_t table = 24 + 4 * static_cast<std::uint32_t>(streams.size());
    std::uint32_t total = table;
    std::vector<std::uint32_t> offsets;
    for (const Bytes& s : streams) {
        offsets.push_back(total);
        total += static_cast<std::uint32_t>(s.size());
    }
    ByteWriter w;
    w.Text("_L1G", false).Text("0000", false).U32(total).U32(table).U32(unreadWord);
    w.U32(static_cast<std::uint32_t>(streams.size()));
    for (std::uint32_t o : offsets) w.U32(o);
    for (const Bytes& s : streams) w.Raw(s);
    return w.Take();
}

Bytes OneStreamHeader(std::uint32_t unreadWord) {
    ByteWriter w;
    w.Text("_L1G", false).Text("0000", false).U32(28).U32(28).U32(unreadWord).U32(1).U32(0);
    return w.Take();
}

} // namespace fixtures
