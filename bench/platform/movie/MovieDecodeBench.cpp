// The decode thread's cost per frame of a generated 1920 x 1080 movie (demux, decode,
// conversion to bottom-up rows, hand-over) beside libav decoding the same file alone,
// and the frames handed over late or dropped in ten seconds of real-time play on two cores.
#include "bench/SideBySide.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/movie/MovieGraph.h"
#include "tools/fixtures/MovieWriter.h"
#include "tools/fixtures/ScratchFolder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>

namespace {

class CountingRenderer : public plat::MovieVideoRendererBase {
public:
    plat::MovieResult CheckMediaType(const plat::MovieMediaType*) override { return plat::kMovieOk; }
    plat::MovieResult SetMediaType(const plat::MovieMediaType*) override { return plat::kMovieOk; }
    plat::MovieResult DoRenderSample(const plat::MovieSample* sample) override {
        checksum += sample->data[sample->length / 2];
        ++frames;
        return plat::kMovieOk;
    }
    std::atomic<int> frames{0};
    std::uint64_t checksum = 0;
};

struct BenchMovie {
    // The scratch file goes with the program: each run writes hundreds of megabytes.
    ~BenchMovie() {
        if (!folder.empty()) {
            std::remove((folder + "/m.dat").c_str());
            rmdir(folder.c_str());
        }
    }
    std::vector<std::uint8_t> bytes;
    std::u16string path;
    std::string folder;
    int frames = 0;
};

// A 1080p movie with detail, written once per frame count.
const BenchMovie& MovieOf(int frames) {
    static BenchMovie movies[2];
    BenchMovie& m = movies[frames > 200 ? 1 : 0];
    if (!m.bytes.empty()) return m;
    fixtures::MoviePlan plan;
    plan.width = 1920;
    plan.height = 1080;
    plan.frames = frames;
    plan.framesPerSecond = 60;
    plan.sound = false;
    plan.detail = true;
    std::string error;
    if (!fixtures::WriteMovie(plan, &m.bytes, &error)) return m;
    m.folder = fixtures::MakeScratchFolder("moviebench");
    const std::string file = m.folder + "/m.dat";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(m.bytes.data(), 1, m.bytes.size(), f);
        std::fclose(f);
    }
    m.path = u"C:";
    for (char c : file) m.path.push_back(static_cast<char16_t>(c));
    m.frames = frames;
    return m;
}

// Plays the whole movie with every frame already due; false unless all arrived.
bool DecodeThroughGraph(const BenchMovie& movie, plat::FakeClock& clock) {
    std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
    CountingRenderer renderer;
    if (!graph || graph->AddRenderer(&renderer, "VideoTextureRenderer") != plat::kMovieOk ||
        graph->LoadFile(movie.path.c_str()) != plat::kMovieOk || graph->ConnectPin("Output", "In") != plat::kMovieOk ||
        graph->Run() != plat::kMovieOk)
        return false;
    // Every frame is decoded and converted: the clock is put far ahead only so that
    // none waits for its time.
    graph->SetDropLatePictures(false);
    plat::MovieRunState state{};
    graph->GetState(1000, &state);
    plat::AdvanceFakeCounter(&clock, clock.frequency * 3600);
    for (;;) {
        std::int32_t code = 0;
        std::intptr_t p1 = 0, p2 = 0;
        if (graph->GetEvent(&code, &p1, &p2) == plat::kMovieOk && code == plat::kMovieEventComplete) break;
        plat::SleepMs(1);
    }
    return renderer.frames.load() == movie.frames;
}

struct MemoryReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t position;
};

int MemoryRead(void* opaque, std::uint8_t* buffer, int size) {
    auto* r = static_cast<MemoryReader*>(opaque);
    const std::size_t left = r->bytes->size() - r->position;
    if (left == 0) return AVERROR_EOF;
    const std::size_t n = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(buffer, r->bytes->data() + r->position, n);
    r->position += n;
    return static_cast<int>(n);
}

// libav alone: demux and decode every frame, no conversion; false unless all decoded.
bool DecodeWithLibav(const BenchMovie& movie) {
    MemoryReader reader{&movie.bytes, 0};
    auto* buffer = static_cast<unsigned char*>(av_malloc(32768));
    AVIOContext* io = avio_alloc_context(buffer, 32768, 0, &reader, MemoryRead, nullptr, nullptr);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = io;
    int decoded = 0;
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) == 0 && avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        AVCodecContext* c = avcodec_alloc_context3(codec);
        c->thread_count = 1;
        avcodec_parameters_to_context(c, format->streams[index]->codecpar);
        avcodec_open2(c, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(c, packet) >= 0)
                while (avcodec_receive_frame(c, frame) >= 0) ++decoded;
            av_packet_unref(packet);
        }
        avcodec_send_packet(c, nullptr);
        while (avcodec_receive_frame(c, frame) >= 0) ++decoded;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&c);
    }
    avformat_close_input(&format);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return decoded == movie.frames;
}

void BM_MovieDecodeThreadPerFrame(benchmark::State& state) {
    const BenchMovie& movie = MovieOf(120);
    if (movie.path.empty()) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    plat::FakeClock clock;
    plat::InstallFakeClock(&clock);
    benchside::PairTimes times;
    auto ours = [&] { return DecodeThroughGraph(movie, clock); };
    auto peer = [&] { return DecodeWithLibav(movie); };
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    plat::InstallFakeClock(nullptr);
    benchside::ReportPair(state, times, "libav_decode_only", movie.frames);
    if (state.error_occurred() || state.iterations() == 0) return;
    const double perFrames = static_cast<double>(state.iterations()) * movie.frames;
    state.counters["ms_per_frame"] = times.ours * 1000.0 / perFrames;
    state.counters["decode_ms_per_frame"] = times.peer * 1000.0 / perFrames;
}
BENCHMARK(BM_MovieDecodeThreadPerFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Ten seconds of 60 frames a second on the real clock with the process held to two
// cores: how many frames the decode thread handed over late, and how many it dropped.
// The goal: at most one frame in a hundred late, none dropped; a miss is printed as a
// miss (the row still stands: a loaded machine misses it without a fault).
constexpr std::uint64_t kMovieLateLimit = 6; // of 600 frames

void BM_MovieRealTimePlayOnTwoCores(benchmark::State& state) {
    const BenchMovie& movie = MovieOf(600);
    if (movie.path.empty()) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    cpu_set_t saved;
    sched_getaffinity(0, sizeof saved, &saved);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    sched_setaffinity(0, sizeof two, &two);
    std::uint64_t late = 0;
    std::uint64_t dropped = 0;
    int frames = 0;
    for (auto _ : state) {
        std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
        CountingRenderer renderer;
        if (!graph || graph->AddRenderer(&renderer, "VideoTextureRenderer") != plat::kMovieOk ||
            graph->LoadFile(movie.path.c_str()) != plat::kMovieOk || graph->ConnectPin("Output", "In") != plat::kMovieOk) {
            state.SkipWithError("the movie did not open");
            break;
        }
        graph->Run();
        for (;;) {
            std::int32_t code = 0;
            std::intptr_t p1 = 0, p2 = 0;
            if (graph->GetEvent(&code, &p1, &p2) == plat::kMovieOk && code == plat::kMovieEventComplete) break;
            plat::SleepMs(5);
        }
        late = graph->FramesLate();
        dropped = graph->FramesDropped();
        frames = renderer.frames.load();
        if (frames + static_cast<int>(dropped) != movie.frames) state.SkipWithError("frames went missing");
    }
    // The core count of the row is the two it ran on.
    benchside::AddMachineCounters(state);
    sched_setaffinity(0, sizeof saved, &saved);
    state.counters["frames"] = frames;
    state.counters["late_frames"] = static_cast<double>(late);
    state.counters["late_limit"] = static_cast<double>(kMovieLateLimit);
    state.counters["dropped_frames"] = static_cast<double>(dropped);
    const bool met = late <= kMovieLateLimit && dropped == 0;
    state.counters["goal_met"] = met ? 1.0 : 0.0;
    if (!met && !state.error_occurred()) {
        std::printf("movie real-time play: goal missed, %llu late (limit %llu) and %llu dropped of %d frames\n",
                    static_cast<unsigned long long>(late), static_cast<unsigned long long>(kMovieLateLimit),
                    static_cast<unsigned long long>(dropped), movie.frames);
    }
}
BENCHMARK(BM_MovieRealTimePlayOnTwoCores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
