#pragma once
// The play-through script with the battle's keys taken out, as the runs of the battle
// nobody plays (the whole program's and the in-process one) take it: the script up to the
// battle's talk as it stands, a wait on the battle's first message, then a wait of as many frames as its fight may
// last at the most (each stretch of the fight up to its last frame, the waits on the
// falls passed at once, the fight's own end at its `until`), then a quit.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace datagentest {

struct SUnfoughtBattleScript {
    std::string text;      // the cut script, its quit last
    bool reachesTheBattle; // false when the script has no battle's first message
    long long waitFrames;  // the frames waited from the first message to the quit
};

inline SUnfoughtBattleScript CutToTheUnfoughtBattle(const std::string& script) {
    std::istringstream in(script);
    SUnfoughtBattleScript cut{"", false, 0};
    long long stretch = 0;
    for (std::string line; std::getline(in, line);) {
        if (!cut.reachesTheBattle) {
            cut.text += line + "\n";
            // The fight's keys start with the talk; nobody presses them, and the wait
            // counts from the battle's first message after it.
            cut.reachesTheBattle = line == "wait Voice : talk voice 0";
            if (cut.reachesTheBattle) cut.text += "wait Battle Paragraphs : message 1\n";
            continue;
        }
        // The fight ends at the wait (or the `until`) on the enemy leader's fall or its
        // finish; an `until` before it (the special's shot) ends only its own stretch.
        const bool until = line.rfind("until ", 0) == 0;
        if (until || line.rfind("wait ", 0) == 0) {
            cut.waitFrames += stretch;
            stretch = 0;
            if (line == "until Director : finish begun" || line == "wait Units : 11 felled") break;
            continue;
        }
        if (!line.empty() && line[0] != '#') stretch = std::max(stretch, std::atoll(line.c_str()));
    }
    cut.text += std::to_string(cut.waitFrames) + " quit\n";
    return cut;
}

} // namespace datagentest
