#include "GlTestDevice.h"

#include <fstream>
#include <iterator>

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

std::vector<std::uint8_t> ShaderFile(const char* name) {
    std::string path(OVT_GL_SHADERS);
    path.append("/").append(name);
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace gltest
