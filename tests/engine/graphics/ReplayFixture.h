#pragma once
// A replay context of its own over the null backend, with stand-in shaders (one
// 256-byte constant buffer at slot 0 each), the built-in 2D shaders and 2D
// declaration, and helpers that run command words and read the device calls.
#include "engine/graphics/ReplayShaderInfo.h"
#include "engine/graphics/ReplayState.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <deque>
#include <vector>

namespace gfxtest {

struct ReplayShader {
    fzgl::S_REPLAY_SHADER_INFO info;
    fzgl::S_SHADER_CONSTANT_BUFFER buffer;
};

class ReplayFixture : public GfxFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader of `stage` with its constant buffer at slot 0 (256 bytes).
    fzgl::S_REPLAY_SHADER_INFO* MakeShader(std::uint32_t stage);
    // Runs the words through the replay handlers as the dispatcher walks a segment.
    void Run(const std::vector<std::uint32_t>& words);
    // Calls on the replay context since the last Forget().
    std::vector<plat::GpuCall> Trace() const;
    std::size_t Count(plat::GpuOp op) const;
    void Forget() { null->ClearRecords(); }
    // Finishes the deferred work and runs it on the immediate context, so that
    // mapped bytes reach the resources; then restores the mirror as a new list does.
    void Execute();
    std::vector<std::uint8_t> BufferBytes(plat::GpuBuffer* buffer);
    // Binds a vertex shader with an input layout and a declaration so draws go through.
    void BindDrawable();

    fzgl::CDX11GraphicsContext* ctx = nullptr;
    fzgl::CReplayState* r = nullptr;
    std::deque<ReplayShader> shaders;
    std::vector<plat::GpuObject*> owned;
    fzgl::CDX11InputLayoutSet* layoutSet = nullptr;
    fzgl::CDX11VertexDeclaration* declaration = nullptr;
    fzgl::S_REPLAY_SHADER_INFO* vs2D = nullptr;
    fzgl::S_REPLAY_SHADER_INFO* ps2D[7] = {};
};

// Command words.
std::vector<std::uint32_t> Cmd(std::uint32_t op, std::uint32_t high, std::initializer_list<std::uint32_t> operands);
std::uint32_t FloatWord(float value);
void PutPointer(std::vector<std::uint32_t>& words, const void* pointer);

} // namespace gfxtest
