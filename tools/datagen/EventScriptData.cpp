#include "tools/datagen/EventScriptData.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/EventScriptWriter.h"

namespace datagen {

namespace {

// Spawns are followed by time waits rather than waits on the units: a type the battle
// did not load spawns nothing, and the intro must still run through.
fixtures::Bytes BuildIntroScript() {
    fixtures::EventScriptWriter w;
    const std::int32_t fadeOut = w.Count();
    w.Command(23, {0, 30});
    w.WaitFor(fadeOut);
    // Sixteen event units: eight family members and eight monsters in two rows, facing
    // the camera, in registers 0..15.
    for (std::int32_t i = 0; i < 8; ++i) {
        w.Command(1, {1 + i, 4000 + i * 300, 0, 5000, 4, i, -1});
        w.Command(37, {1 + i, 4000 + i * 300, 0, 6500, 0, 1, 8 + i});
    }
    w.WaitTime(10);
    const std::int32_t fadeIn = w.Count();
    w.Command(22, {0, 30});
    const std::int32_t fly = w.Count();
    w.Command(13, {0, 4000, 300, 4000, 6100, 200, 5800, 0, 0, 0, 0});
    w.WaitRange(fadeIn, fly);
    const std::int32_t walkFamily = w.Count();
    w.Command(9, {1, 4500, 0, 5600});
    w.Command(78, {3, 8, 4500, 0, 6000});
    w.WaitRange(walkFamily, walkFamily + 1);
    w.Command(20, {1});
    w.WaitFor(w.Count() - 1);
    // Two pages, the question after the last.
    const std::int32_t talk = w.Count();
    w.Command(34, {0, 0, 1, 1});
    w.WaitFor(talk);
    w.WaitTime(30);
    return w.Build();
}

fixtures::Bytes BuildHeldScript() {
    fixtures::EventScriptWriter w;
    w.Command(26);
    w.Command(4, {1});
    w.Command(64, {0});
    w.WaitTime(20);
    w.Command(64, {1});
    return w.Build();
}

fixtures::Bytes BuildSkippableScript() {
    fixtures::EventScriptWriter w;
    w.Command(4, {2});
    w.Command(84, {1});
    w.WaitTime(600);
    w.Command(33, {3});
    w.Command(84, {0});
    w.WaitTime(600);
    return w.Build();
}

// Runs by itself, with nothing to answer: the story goes on to the battle once it ends.
fixtures::Bytes BuildStoryGossipScript() {
    fixtures::EventScriptWriter w;
    w.WaitTime(45);
    // The town's news as two headlines (battle messages 2 and 3), each read to its end:
    // the screen tells what happens while the town event runs.
    for (std::int32_t message : {kStoryGossipFirstMessage, kStoryGossipFirstMessage + 1}) {
        const std::int32_t shown = w.Count();
        w.Command(121, {message});
        w.WaitFor(shown);
        w.WaitTime(20);
    }
    return w.Build();
}

} // namespace

std::vector<std::uint8_t> BuildDefaultEventScripts() {
    return fixtures::BuildEventScriptContainer(
        {BuildIntroScript(), BuildHeldScript(), BuildSkippableScript(), BuildStoryGossipScript()});
}

bool WriteEventScripts(EntrySink& sink) {
    return sink.PutRaw(Writer::EventScripts, kEventScriptEntry, BuildDefaultEventScripts());
}

} // namespace datagen
