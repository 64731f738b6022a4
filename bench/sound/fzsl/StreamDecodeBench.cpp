// A 60 s stereo 44.1 kHz Ogg Vorbis stream decoded from disk through the stream
// source, its reader, ring and decode-ahead worker into voice buffers, beside a plain
// decoder loop over the same bytes in memory. Both must yield every frame.
#include "bench/BenchScratch.h"
#include "bench/SideBySide.h"
#include "platform/Thread.h"
#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/reader/FzslStreamSource.h"
#include "tools/fixtures/StreamAudioWriters.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kStreamBenchFrames = 60 * 44100;
constexpr std::uint64_t kStreamBenchBytes = 4ull * kStreamBenchFrames;

const fixtures::Bytes& StreamBenchOgg() {
    static const fixtures::Bytes ogg = [] {
        fixtures::VorbisLayout layout;
        layout.channels = 2;
        layout.rate = 44100;
        layout.frames = kStreamBenchFrames;
        return fixtures::EncodeVorbis(layout);
    }();
    return ogg;
}

struct StreamBenchPeerSource {
    const fixtures::Bytes* bytes;
    std::size_t pos;
};
std::size_t StreamBenchPeerRead(void* d, std::size_t s, std::size_t n, void* self) {
    auto* r = static_cast<StreamBenchPeerSource*>(self);
    std::size_t k = s * n;
    if (k > r->bytes->size() - r->pos) k = r->bytes->size() - r->pos;
    std::memcpy(d, r->bytes->data() + r->pos, k);
    r->pos += k;
    return k;
}

// The peer seeks too, so both opens scan the stream the same way.
int StreamBenchPeerSeek(void* self, ogg_int64_t offset, int whence) {
    auto* r = static_cast<StreamBenchPeerSource*>(self);
    const auto size = static_cast<ogg_int64_t>(r->bytes->size());
    const ogg_int64_t at = whence == 0 ? offset : whence == 1 ? static_cast<ogg_int64_t>(r->pos) + offset : size + offset;
    if (at < 0 || at > size) return -1;
    r->pos = static_cast<std::size_t>(at);
    return 0;
}
long StreamBenchPeerTell(void* self) { return static_cast<long>(static_cast<StreamBenchPeerSource*>(self)->pos); }

bool StreamBenchPeerDecode() {
    StreamBenchPeerSource source{&StreamBenchOgg(), 0};
    OggVorbis_File vf;
    const ov_callbacks callbacks{&StreamBenchPeerRead, &StreamBenchPeerSeek, nullptr, &StreamBenchPeerTell};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return false;
    static char buffer[32768];
    std::uint64_t total = 0;
    int link = 0;
    for (long got; (got = ov_read(&vf, buffer, sizeof(buffer), 0, 2, 1, &link)) != 0;) {
        if (got < 0) {
            ov_clear(&vf);
            return false;
        }
        total += static_cast<std::uint64_t>(got);
    }
    ov_clear(&vf);
    return total == kStreamBenchBytes;
}

struct StreamBenchOurs {
    std::string folder, path;
    fzsl::CFzslStrFile file;
    // About 24 s of audio: the worker seldom waits on a consumer that sleeps a
    // millisecond at a time, so the row measures decoding, not the scheduler.
    std::vector<std::uint8_t> ring = std::vector<std::uint8_t>(4 << 20);
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(32768);

    bool Open() {
        folder = benchside::MakeScratchFolder("stream_bench");
        path = folder + "/music.ogg";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const fixtures::Bytes& ogg = StreamBenchOgg();
        const bool written = std::fwrite(ogg.data(), 1, ogg.size(), f) == ogg.size();
        std::fclose(f);
        return written && file.OpenA(("C:" + path).c_str(), nullptr) == 0;
    }
    ~StreamBenchOurs() {
        file.Close(nullptr);
        benchside::RemoveScratchFolder(folder);
    }

    bool Decode() {
        fzsl::CFzslStreamSource source;
        if (source.SetDecodeMemory(ring.data(), static_cast<std::uint32_t>(ring.size())) != 0) return false;
        if (source.Open(&file, 0) != 0) return false;
        fzsl::SStreamPosition start{0, {0}};
        if (source.Seek(start) != 0) return false;
        fzsl::SStreamBufferContext context;
        std::int32_t loops = 0;
        std::uint64_t total = 0;
        for (;;) {
            context.state.store(0);
            const std::int32_t r = source.SubmitNext(nullptr, buffer.data(), 32768, &context, &loops);
            if (r < 0) return false;
            if (context.state.load() != fzsl::SStreamBufferContext::kSubmitted) {
                // As the stream thread does: the consumer sleeps rather than spin
                // against the worker for a core.
                plat::SleepMs(1);
                continue;
            }
            total += 4ull * context.frames;
            if (context.flags & fzsl::SStreamBufferContext::kLast) break;
        }
        source.Close();
        return total == kStreamBenchBytes;
    }
};

void BM_StreamDecode(benchmark::State& state) {
    if (StreamBenchOgg().empty()) {
        state.SkipWithError("the encoder failed");
        return;
    }
    StreamBenchOurs ours;
    if (!ours.Open()) {
        state.SkipWithError("the stream file could not be written or opened");
        return;
    }
    auto oursStep = [&] { return ours.Decode(); };
    auto peerStep = [] { return StreamBenchPeerDecode(); };
    benchside::RunPair(state, "ov_read", static_cast<double>(kStreamBenchBytes), oursStep, peerStep);
}
BENCHMARK(BM_StreamDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
