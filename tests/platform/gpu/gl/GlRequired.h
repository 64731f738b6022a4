#pragma once
// Where an OpenGL 4.5 context is missing, GL tests skip on a developer's machine but
// fail where OVT_REQUIRE_GL is set (scripts/test sets it under CI): a run that skipped
// every GL test must not pass as if the backend had been tested.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace gltest {

inline bool GlRequired() {
    const char* value = std::getenv("OVT_REQUIRE_GL");
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace gltest

// Ends the test (or the fixture's set-up, which then skips its body) for want of a
// context: a failure under OVT_REQUIRE_GL, a skip otherwise.
#define OVT_GL_CONTEXT_MISSING(why)                                                                      \
    do {                                                                                                 \
        if (gltest::GlRequired()) GTEST_FAIL() << "no OpenGL 4.5 context (OVT_REQUIRE_GL is set): " << why; \
        GTEST_SKIP() << "no OpenGL 4.5 context: " << why;                                                \
    } while (0)
