#pragma once
// Records shared by the stream readers, the streaming voice and the stream channels.
#include <atomic>
#include <cstdint>

namespace fzsl {

// What a reader knows of its stream; the caller zeroes it before GetInfo.
struct SStreamInfo {
    std::uint16_t codecKind;
    std::uint8_t channels;
    std::uint8_t reserved;  // 0xFF
    std::uint32_t sampleRate;
    std::uint32_t totalFrames;
    std::uint32_t loopStart;
    std::uint32_t lastFrame;
    std::uint32_t unused;
};

// The context of one submitted buffer. The reader writes it before submitting; the
// mixer's callbacks move its state on their own thread, so the state is atomic.
struct SStreamBufferContext {
    enum State : std::uint8_t { kFree = 0, kSubmitted = 1, kStarted = 2, kEnded = 3 };
    enum Flags : std::uint8_t { kWrapped = 1, kLast = 2 };

    std::atomic<std::uint8_t> state{kFree};
    std::uint8_t flags = 0;
    std::uint16_t packetCount = 0;  // xWMA: the buffer's one-entry packet table
    std::uint32_t decodedBytes = 0;
    std::uint32_t frames = 0;
    std::uint32_t endPosition = 0;
};

// Results of the readers, in the platform's codes.
inline constexpr std::int32_t kReaderWrongContainer = static_cast<std::int32_t>(0x8007065Eu);
inline constexpr std::int32_t kReaderUnsupported = static_cast<std::int32_t>(0x8000FFFFu);

} // namespace fzsl
