#pragma once
// Stream files over builder bytes (in memory or on disk) and a drain loop over a
// reader, shared by the reader and stream-source tests.
#include "platform/Thread.h"
#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/reader/FzslStrReaderBase.h"
#include "tools/fixtures/ScratchFolder.h"
#include "tools/fixtures/StreamAudioWriters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fzsl_test {

// A memory-mode stream file that owns its bytes.
struct MemoryStreamFile {
    explicit MemoryStreamFile(fixtures::Bytes b) : bytes(std::move(b)) {
        EXPECT_EQ(file.OpenMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr), 0);
    }
    fixtures::Bytes bytes;
    fzsl::CFzslStrFile file;
};

// The bytes written to a scratch file and opened from disk; removed afterwards.
struct DiskStreamFile {
    explicit DiskStreamFile(const fixtures::Bytes& bytes, const char* name = "stream.bin") {
        folder = fixtures::MakeScratchFolder("fzsl-stream");
        path = folder + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        EXPECT_EQ(file.OpenA(DrivePath().c_str(), nullptr), 0);
    }
    ~DiskStreamFile() {
        file.Close(nullptr);
        std::remove(path.c_str());
        std::remove(folder.c_str());
    }
    // The stream file opens drive paths; C: is the Linux root.
    std::string DrivePath() const { return "C:" + path; }
    std::string folder, path;
    fzsl::CFzslStrFile file;
};

struct DrainedBuffer {
    std::uint32_t frames, endPosition;
    std::uint8_t flags;
};

// Calls SubmitNext until the last buffer (or maxBuffers), collecting the bytes of
// every buffer; "nothing now" waits for the worker by yielding.
inline std::vector<std::uint8_t> DrainReader(fzsl::CFzslStrReaderBase& reader, std::int32_t loopCount,
                                             std::vector<DrainedBuffer>* buffers = nullptr,
                                             std::uint32_t bufferBytes = 32768, std::uint32_t maxBuffers = 4000) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(bufferBytes);
    fzsl::SStreamBufferContext context;
    for (std::uint32_t n = 0; n < maxBuffers;) {
        context.state.store(0);
        const std::int32_t r = reader.SubmitNext(nullptr, buffer.data(), bufferBytes, &context, &loopCount);
        if (r < 0) {
            ADD_FAILURE() << "SubmitNext failed: " << std::hex << r;
            break;
        }
        if (context.state.load() != fzsl::SStreamBufferContext::kSubmitted) {
            plat::YieldThread();
            continue;
        }
        ++n;
        const plat::snd::AudioBuffer& b = reader.LastBuffer();
        out.insert(out.end(), b.audioData, b.audioData + b.audioBytes);
        if (buffers) buffers->push_back({context.frames, context.endPosition, context.flags});
        if (context.flags & fzsl::SStreamBufferContext::kLast) break;
    }
    return out;
}

inline std::int16_t SampleAt(const std::vector<std::uint8_t>& pcm, std::size_t index) {
    return static_cast<std::int16_t>(pcm[2 * index] | (pcm[2 * index + 1] << 8));
}

} // namespace fzsl_test
