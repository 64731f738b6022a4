#pragma once

#include "tools/datagen/DefaultData.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace datagentest {

// The default archive is generated once per test process and copied into each test's
// own folder: generating it takes seconds in a sanitized build, and a test that writes
// beside the archive still finds a fresh copy.
inline bool CopyGeneratedData(const char* sources, const std::string& to, std::string& error) {
    static std::string generated;
    static std::string generationError;
    static bool tried = false;
    if (!tried) {
        tried = true;
        char tmpl[] = "/tmp/ovt_generated_XXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            generationError = "no folder for the generated data";
        } else if (datagen::GenerateDefaultData(sources, tmpl, generationError)) {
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
    if (generated.empty()) {
        error = generationError;
        return false;
    }
    std::error_code failed;
    std::filesystem::copy(generated, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          failed);
    if (failed) {
        error = "copying the generated data: " + failed.message();
        return false;
    }
    return true;
}

} // namespace datagentest
