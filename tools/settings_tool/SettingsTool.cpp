// ovt_settings [--screen WIDTHxHEIGHT] [--store PATH]
//
// Reads the settings exactly as the game does at start (missing values are written
// with their defaults, each read and write logged), then prints the record. The log
// lines go to standard output instead of the game's log file, which stays untouched.
// A second run therefore shows only "Get Reg Value" lines.
#include "platform/Registry.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <cstdio>
#include <cstring>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: ovt_settings [--screen WIDTHxHEIGHT] [--store PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The screen decides the default resolution; this tool has no display to ask.
    unsigned width = 1920, height = 1080;
    bool screenGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%ux%u", &width, &height) != 2) return Usage();
            screenGiven = true;
        } else if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc) {
            plat::SetRegistryStorePath(argv[++i]);
        } else {
            return Usage();
        }
    }
    char store[1024];
    if (!plat::GetRegistryStorePath(store, sizeof store)) {
        std::fprintf(stderr, "ovt_settings: no home folder for the settings store\n");
        return 1;
    }
    std::printf("store: %s\nscreen: %u x %u%s\n\n", store, width, height,
                screenGiven ? "" : " (assumed; pass --screen WIDTHxHEIGHT)");
    SetPrimaryScreenMetrics(width, height);

    AttachLogStream(stdout);
    LoadAllSettings(&GameSettings(), true);
    std::fflush(stdout);

    std::printf("\n");
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        const SettingId id = static_cast<SettingId>(i);
        std::printf("%-16s %-16s %u\n", SettingSubkey(id), SettingName(id), GameSettings().Get(id));
    }
    std::printf("\nresolution %u x %u, frame step %u, movies %s\n", GetResolutionWidth(), GetResolutionHeight(),
                GetVsyncFrameStep(), AreMoviesEnabled() ? "on" : "off");
    return 0;
}
