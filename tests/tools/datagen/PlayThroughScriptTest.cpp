// The generated play-through scripts are read by the program's own script parser: a line
// it refuses leaves the whole run without input, which the program only logs.
#include "platform/InputScript.h"
#include "tools/datagen/PlayThroughWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(PlayThroughScripts, EveryGeneratedScriptIsAcceptedByTheProgramsParser) {
    const struct {
        const char* name;
        std::string text;
    } scripts[] = {
        {"playthrough", datagen::PlayThroughScript()},
        {"playthrough_nonlatin", datagen::PlayThroughScript(false)},
        {"playthrough_continue", datagen::PlayThroughContinueScript()},
        {"playthrough_lost", datagen::PlayThroughLostBattleScript()},
        {"playthrough_world_map", datagen::PlayThroughWorldMapScript()},
        {"battle fight", datagen::PlayThroughBattleFightScript()},
    };
    for (const auto& s : scripts) {
        auto script = std::make_unique<plat::InputScript>();
        plat::InputScriptError error{};
        EXPECT_TRUE(plat::ParseInputScript(s.text.data(), s.text.size(), script.get(), &error))
            << s.name << " line " << error.line << ": " << error.reason;
        EXPECT_GT(script->count, 0) << s.name;
    }
}
