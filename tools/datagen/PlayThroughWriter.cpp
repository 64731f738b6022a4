#include "tools/datagen/PlayThroughWriter.h"

#include "tools/fixtures/InputScriptWriter.h"

#include <cstdio>

namespace datagen {

namespace {

// Frames between presses on the diary's windows: each opens, scrolls in or types its
// message out within this, so one press always lands on a settled window.
constexpr int kSettle = 90;

} // namespace

std::string PlayThroughScript() {
    fixtures::InputScriptWriter w;
    w.Comment("The play-through of the generated data (OVT_INPUT_SCRIPT=playthrough.txt).");
    w.Comment("The title, once its sheet and pictures have been read, fades in.");
    w.Wait("Title : shown");
    w.Capture(120, "title");
    w.Key(150, "return");
    w.Comment("The title has ended: the adventure diary's menu opens.");
    w.Wait("Music : title plays");
    w.Capture(120, "diary");
    // Continue is the first entry, New Adventure the second.
    int f = 150;
    w.Key(f, "down");
    w.Key(f += 30, "return");
    w.Comment("The new adventure: the slot, its two messages, the first twin.");
    w.Key(f += kSettle, "return");
    w.Capture(f += kSettle - 10, "new_slot");
    w.Key(f += 10, "return");
    w.Key(f += kSettle, "return");
    w.Capture(f += kSettle - 10, "twins");
    w.Key(f += 10, "return");
    w.Comment("The first name: the cell under the cursor, the confirm cell by Start, decided.");
    w.Capture(f += kSettle - 10, "name_entry");
    w.Key(f += 10, "return");
    w.Key(f += 30, "escape");
    w.Key(f += 30, "return");
    w.Key(f += kSettle, "return");
    w.Comment("The second name.");
    w.Key(f += kSettle, "return");
    w.Key(f += 30, "escape");
    w.Key(f += 30, "return");
    w.Comment("The names question, from its no onto yes.");
    w.Key(f += kSettle, "up");
    w.Key(f += 30, "return");
    w.Comment("The settings: a message, the system settings (the first press moves onto its decide row),");
    w.Comment("a message, the action type, the camera settings (as the system settings), a message.");
    for (int i = 0; i < 8; ++i) w.Key(f += kSettle, "return");
    w.Comment("The save and its message; the fade leads into story mode.");
    w.Key(f += kSettle * 2, "return");
    w.Comment("Story mode: the town event before the first scenario plays out by itself.");
    w.Wait("Gossip Frame : ended");
    w.Comment("The first scenario's battle: its world is loaded, its steps run, it is won.");
    w.Wait("Battle World : scenario");
    w.Capture(30, "battle_start");
    w.Capture(120, "mid_battle");
    w.Comment("Nobody fights yet: the battle runs until a side has won or to its three-minute limit;");
    w.Comment("a while of it shows the memory the battle holds, then the run ends (in the camp if it was won).");
    w.Line("2400 quit");
    return w.Text();
}

bool WritePlayThroughScript(const std::string& outFolder, std::string& error) {
    const std::string path = outFolder + "/playthrough.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    const std::string text = PlayThroughScript();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace datagen
