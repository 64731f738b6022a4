#include "GlTestDevice.h"

namespace gltest {

namespace {

// Made on first use and dropped after the last test, so the context goes while the
// program can still tear it down in order.
struct GlTestBackendHolder : ::testing::Environment {
    void TearDown() override { backend.reset(); }
    std::unique_ptr<GlBackend> backend;
    std::string why;
    bool tried = false;
};

GlTestBackendHolder* const gGlTestHolder =
    static_cast<GlTestBackendHolder*>(::testing::AddGlobalTestEnvironment(new GlTestBackendHolder()));

} // namespace

GlBackend* SharedBackend(std::string* why) {
    GlTestBackendHolder* holder = gGlTestHolder;
    if (!holder->tried) {
        holder->tried = true;
        holder->backend = GlBackend::Create(&holder->why);
    }
    *why = holder->why;
    return holder->backend.get();
}

} // namespace gltest
