/*
 * Answers four fixed English texts by row number once the attach flag is set. Before that, and for
 * other rows, the answer is an empty literal, never null.
 */
#include "game/data/SystemTextSlice.h"

namespace {

bool g_attached = false;

} // namespace

bool LoadBuiltinTextTables() {
    g_attached = true;
    return true;
}

void DetachBuiltinTextTables() { g_attached = false; }

const char* GetSystemText(int row) {
    if (!g_attached) return "";
    switch (row) {
    case 15: return "Orvanthe";
    case 16: return "Do you want to quit the game?";
    case 17: return "The graphics device could not be started.";
    case 18: return "GPU particles are switched off on this graphics adapter.";
    default: return "";
    }
}
