#pragma once
// The engine's own post-effect programs as package bytes for the tests' packages.
#include "engine/posteffect/PostEffectPrograms.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

namespace posteffectgame {

inline fixtures::Bytes EngineProgram(const char* name) {
    const fzgl::S_EMBEDDED_FILE* f = fzgl::FindPostEffectProgram(name);
    return f ? fixtures::Bytes(f->bytes, f->bytes + f->size) : fixtures::Bytes{};
}

} // namespace posteffectgame
