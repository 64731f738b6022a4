// The headless input script over arbitrary bytes: whatever the text, the parse ends,
// holds at most the capacity, and every command it keeps is in range.
#include "fuzz/FuzzTarget.h"

#include "platform/InputScript.h"
#include "tools/fixtures/InputScriptWriter.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<plat::InputScript> script(new plat::InputScript());
    plat::InputScriptError error;
    const bool parsed = plat::ParseInputScript(reinterpret_cast<const char*>(data), size, script.get(), &error);
    if (script->count < 0 || script->count > plat::kInputScriptCapacity) std::abort();
    if (!parsed && (script->count != 0 || error.reason[0] == 0)) std::abort();
    for (std::int32_t i = 0; i < script->count; ++i) {
        const plat::InputScriptCommand& c = script->commands[i];
        if (std::memchr(c.text, 0, sizeof c.text) == nullptr) std::abort();
        if (c.frame < 0) std::abort();
        // A rule's line always has its command after it, and only there.
        const bool ruleLine = c.op == plat::InputScriptOp::When;
        if (ruleLine && (i + 1 >= script->count || script->commands[i + 1].ruled != 1)) std::abort();
        if (c.ruled != 0 && (i == 0 || script->commands[i - 1].op != plat::InputScriptOp::When)) std::abort();
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::InputScriptWriter w;
    w.Comment("every command").Wait("Movie 1 played").Key(1, "return").Key(2, "200", "down").Key(3, "200", "up");
    w.Pad(4, "a").Stick(5, "left", -32768, 32767).Trigger(6, "right", 255).MouseMove(7, -5, 9);
    w.MouseButton(8, 0).Wheel(9, -2).Capture(10, "title_1").When("page 1 of").Pad(300, "b").Line("11 quit");
    seeds.emplace_back(w.Text().begin(), w.Text().end());
    const std::string damaged = "5 key return tap\n3 key up tap\n\x01\xff\n" + std::string(200, 'x') + "\nwait";
    seeds.emplace_back(damaged.begin(), damaged.end());
}
