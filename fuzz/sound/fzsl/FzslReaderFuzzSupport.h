#pragma once
// Fuzz inputs as stream files: in memory, or served through reads as a disk file
// would be (the readers then copy what they keep into their decode memory).
#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/reader/FzslStrReaderBase.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace fzsl_fuzz {

class ReadServedFile : public fzsl::CFzslStrFile {
public:
    ReadServedFile(const std::uint8_t* data, std::size_t size) : m_bytes(data), m_count(size) {
        m_mode = kOther;
        m_size = size;
    }
    ~ReadServedFile() override { m_mode = kClosed; }
    std::int32_t Read(void* buffer, std::uint32_t count, std::uint64_t offset, std::uint32_t*) override {
        if (offset > m_count || count > m_count - offset) return -10;
        if (count) std::memcpy(buffer, m_bytes + offset, count);
        return 0;
    }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_count;
};

// Drains an opened reader from the start through the direct path for at most
// maxBuffers buffers, checking what every buffer reports.
inline void DrainFromStart(fzsl::CFzslStrReaderBase& reader, std::uint32_t maxBuffers) {
    if (reader.Seek(0, 0xFFFFFFFFu) != 0) return;
    static std::vector<std::uint8_t> buffer(32768);
    fzsl::SStreamBufferContext context;
    std::int32_t loops = 1;
    for (std::uint32_t i = 0; i < maxBuffers; ++i) {
        context.state.store(0);
        const std::int32_t r = reader.SubmitNext(nullptr, buffer.data(), 32768, &context, &loops);
        if (r < 0 || context.state.load() == 0) break;
        const plat::snd::AudioBuffer& b = reader.LastBuffer();
        if (context.endPosition > reader.GetTotalSamples()) std::abort();
        if (b.audioData == buffer.data() && b.audioBytes > buffer.size()) std::abort();
        if (context.flags & fzsl::SStreamBufferContext::kLast) break;
    }
}

} // namespace fzsl_fuzz
