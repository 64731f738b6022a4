#include "platform/movie/MovieAudioSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A stereo block: left at 0.5, right at -0.8 (the record measures the first channel).
std::vector<float> MovieSinkBlock(std::int32_t frames) {
    std::vector<float> block;
    for (std::int32_t i = 0; i < frames; ++i) block.insert(block.end(), {0.5f, -0.8f});
    return block;
}

TEST(MovieAudioSink, RecordsEveryBlockAndQueuesToAnOutputThatOpens) {
    struct Case {
        const char* driver;  // the audio driver the output library is told to use
        bool useDevice;
        std::uint64_t queued; // frames handed to the output
    } cases[] = {
        {"dummy", false, 0},        // recording only: nothing opens
#if OVT_HAVE_SDL2
        {"dummy", true, 2 * 441},   // an output that takes the sound
#endif
        {"no-such-driver", true, 0}, // no output: the movie plays silently
    };
    for (const Case& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        plat::MovieAudioSink sink;
        sink.UseDevice(c.useDevice);
        sink.SetLevel(-2000); // a tenth
        const std::vector<float> block = MovieSinkBlock(441);
        sink.Play(block.data(), 441, 2, 44100);
        sink.Play(block.data(), 441, 2, 44100);
        EXPECT_EQ(sink.FramesPlayed(), 2u * 441) << c.driver;
        EXPECT_NEAR(sink.LoudestSample(), 0.05f, 1e-6f) << c.driver;
        EXPECT_EQ(sink.FramesQueued(), c.queued) << c.driver << " " << c.useDevice;
        sink.Flush();
    }
    unsetenv("SDL_AUDIODRIVER");
}

// No sound card (ALSA asked for a card that does not exist): the movie plays silently
// and the ALSA library's own error lines stay off stderr.
TEST(MovieAudioSink, NoSoundCardLeavesTheAudioLibrarysErrorsOffStderr) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "OvtNoSuchCard", 1);
    testing::internal::CaptureStderr();
    {
        plat::MovieAudioSink sink;
        sink.UseDevice(true);
        const std::vector<float> block = MovieSinkBlock(441);
        sink.Play(block.data(), 441, 2, 44100);
        EXPECT_EQ(sink.FramesQueued(), 0u);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("ALSA_CARD");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
}

} // namespace
