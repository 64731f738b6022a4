#pragma once

#include "tools/datagen/DefaultData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace datagentest {

// The folder the build's test run generated the default data into once, before every
// program that reads it (the ctest fixture sets OVT_GENERATED_DATA); empty when the
// program runs by itself, or the folder holds no archive.
inline std::string SharedGeneratedData() {
    const char* folder = std::getenv("OVT_GENERATED_DATA");
    if (folder == nullptr || *folder == '\0') return {};
    std::error_code missing;
    if (!std::filesystem::is_regular_file(std::string(folder) + "/LINKDATA.IDX", missing)) return {};
    return folder;
}

// The default archive, generated once per test run (or once per test process without the
// shared folder) and copied into each test's own folder: generating it takes seconds in
// a sanitized build, and a test that writes beside the archive still finds a fresh copy.
// The folder it copies from, or empty with `error` set.
inline std::string GeneratedDataFolder(const char* sources, std::string& error) {
    static std::string generated;
    static std::string generationError;
    static bool tried = false;
    if (!tried) {
        tried = true;
        generated = SharedGeneratedData();
    }
    if (generated.empty() && generationError.empty()) {
        generationError = "the default data could not be generated";
        char tmpl[] = "/tmp/ovt_generated_XXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            generationError = "no folder for the generated data";
        } else if (datagen::GenerateDefaultData(sources, tmpl, generationError)) {
            generationError.clear();
            generated = tmpl;
            static const std::string removeAtExit = generated;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(removeAtExit, ignored);
            });
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(tmpl, ignored);
        }
    }
    if (generated.empty()) error = generationError;
    return generated;
}

inline bool CopyDataFolder(const std::string& from, const std::string& to, std::string& error) {
    std::error_code failed;
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          failed);
    if (failed) {
        error = "copying the generated data: " + failed.message();
        return false;
    }
    return true;
}

inline bool CopyGeneratedData(const char* sources, const std::string& to, std::string& error) {
    const std::string generated = GeneratedDataFolder(sources, error);
    return !generated.empty() && CopyDataFolder(generated, to, error);
}

// The generated archive's two files as bytes, read once a process from the generated
// folder: the tests that look into the archive's entries share them instead of building
// the whole default data again each.
struct GeneratedArchive {
    std::vector<std::uint8_t> index, body;
};

inline const GeneratedArchive* ReadGeneratedArchive(const char* sources, std::string& error) {
    static GeneratedArchive archive;
    static bool read = false;
    if (read) return &archive;
    const std::string folder = GeneratedDataFolder(sources, error);
    if (folder.empty()) return nullptr;
    const auto bytes = [](const std::string& path, std::vector<std::uint8_t>& out) {
        std::ifstream in(path, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), {});
        return in.good() || in.eof();
    };
    if (!bytes(folder + "/LINKDATA.IDX", archive.index) || !bytes(folder + "/LINKDATA.BIN", archive.body) ||
        archive.index.empty()) {
        error = "cannot read the generated archive in " + folder;
        return nullptr;
    }
    read = true;
    return &archive;
}

} // namespace datagentest
