// Untrusted bytes as a movie file: opened, connected and played on a clock far ahead
// until it completes or 64 pictures have come. Whatever the bytes, the graph answers
// with a result, hands over only whole samples of the size it agreed, posts
// completion instead of hanging, and closes with its thread joined.
#include "fuzz/FuzzTarget.h"

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/movie/MovieGraph.h"
#include "tools/fixtures/MovieWriter.h"
#include "tools/fixtures/ScratchFolder.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t kMovieFuzzMaxSide = 2048;
constexpr int kMovieFuzzMaxPictures = 64;
// Polls of 1 ms before a movie that neither completes nor delivers is given up:
// reached only by a hang, which the check below turns into a crash.
constexpr int kMovieFuzzMaxPolls = 20000;

class MovieFuzzRenderer : public plat::MovieVideoRendererBase {
public:
    plat::MovieResult CheckMediaType(const plat::MovieMediaType* type) override {
        return type && type->subtype == plat::MovieSubtype::Rgb24 ? plat::kMovieOk : plat::kMovieFail;
    }
    plat::MovieResult SetMediaType(const plat::MovieMediaType* type) override {
        const std::int32_t w = type->video.width;
        const std::int32_t h = type->video.height < 0 ? -type->video.height : type->video.height;
        if (w <= 0 || h <= 0 || w > kMovieFuzzMaxSide || h > kMovieFuzzMaxSide) return plat::kMovieFail;
        m_bytes = plat::MovieRgb24Pitch(w) * h;
        return plat::kMovieOk;
    }
    plat::MovieResult DoRenderSample(const plat::MovieSample* sample) override {
        if (!sample || !sample->data || sample->length != m_bytes) __builtin_trap();
        // Touch both ends: a short buffer shows under the sanitizers.
        m_sum += sample->data[0] + sample->data[sample->length - 1];
        ++pictures;
        return plat::kMovieOk;
    }
    int pictures = 0;

private:
    std::int64_t m_bytes = 0;
    unsigned m_sum = 0;
};

struct MovieFuzzState {
    std::string path;
    std::u16string drivePath;
    plat::FakeClock clock;
};

MovieFuzzState& MovieFuzzSetup() {
    static MovieFuzzState state = [] {
        MovieFuzzState s;
        s.path = fixtures::MakeScratchFolder("movie_fuzz") + "/input.dat";
        s.drivePath = u"C:";
        for (char c : s.path) s.drivePath.push_back(static_cast<char16_t>(c));
        return s;
    }();
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MovieFuzzState& state = MovieFuzzSetup();
    std::FILE* file = std::fopen(state.path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    plat::InstallFakeClock(&state.clock);
    {
        std::unique_ptr<plat::MovieGraph> graph(plat::MovieGraph::Create());
        MovieFuzzRenderer renderer;
        if (graph && graph->AddRenderer(&renderer, "VideoTextureRenderer") == plat::kMovieOk &&
            graph->LoadFile(state.drivePath.c_str()) == plat::kMovieOk) {
            const plat::MovieResult rendered = graph->RenderFile();
            graph->SetDropLatePictures(false);
            if (plat::MovieSucceeded(rendered) && graph->Run() == plat::kMovieOk) {
                // Every picture is due at once: the run lasts as long as decoding does.
                plat::AdvanceFakeCounter(&state.clock, state.clock.frequency * 3600);
                int polls = 0;
                for (; polls < kMovieFuzzMaxPolls && renderer.pictures < kMovieFuzzMaxPictures; ++polls) {
                    std::int32_t code = 0;
                    std::intptr_t p1 = 0, p2 = 0;
                    if (graph->GetEvent(&code, &p1, &p2) == plat::kMovieOk && code == plat::kMovieEventComplete) break;
                    plat::SleepMs(1);
                }
                if (polls == kMovieFuzzMaxPolls) __builtin_trap();
            }
        }
    }
    plat::InstallFakeClock(nullptr);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    for (const bool sound : {false, true}) {
        fixtures::MoviePlan plan;
        plan.width = 32;
        plan.height = 18;
        plan.frames = 4;
        plan.sound = sound;
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (fixtures::WriteMovie(plan, &bytes, &error)) seeds.push_back(bytes);
    }
}
