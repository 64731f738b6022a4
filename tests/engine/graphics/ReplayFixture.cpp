/*
 * Builds a replay context on the null backend and feeds it command words directly, without the
 * dispatcher. Shaders are plain records: their addresses are passed where shader pointers are
 * expected, and the source installed in SetUp copies the record back out. Run calls the handlers,
 * Trace and Count read the resulting device calls, and Execute plays the deferred work so that
 * buffer contents can be read. TearDown releases the context before the objects it may have bound.
 */
#include "tests/engine/graphics/ReplayFixture.h"

#include "engine/graphics/ReplayHandlers.h"
#include "engine/graphics/VertexDeclaration.h"
#include "platform/gpu/ShaderReflection.h"

#include <cstring>

namespace gfxtest {

namespace {

// MakeShader passes the length 4 as a literal, so the two must change together.
const std::uint8_t kReplayShaderBytes[4] = {1, 2, 3, 4};

// Stand-in shader pointers point at their records.
bool ReplayStandInSource(const void* shader, std::uint32_t, fzgl::S_REPLAY_SHADER_INFO* out) {
    *out = *static_cast<const fzgl::S_REPLAY_SHADER_INFO*>(shader);
    // There is no lookup that could fail: whatever pointer arrives is read as a record, so tests
    // may pass only pointers made by MakeShader.
    return true;
}

plat::ShaderSignatureElement ReplayInput(const char* name, std::uint32_t reg) {
    plat::ShaderSignatureElement e;
    e.semanticName = name;
    e.reg = reg;
    e.mask = 0xF;
    e.readWriteMask = 0xF;
    return e;
}

} // namespace

std::vector<std::uint32_t> Cmd(std::uint32_t op, std::uint32_t high, std::initializer_list<std::uint32_t> operands) {
    std::vector<std::uint32_t> words{fzgl::GfxWord(op, high)};
    words.insert(words.end(), operands);
    return words;
}

std::uint32_t FloatWord(float value) { return fzgl::GfxFloatBits(value); }

// Appends the low half first and then the high half, the order in which 64-bit operands are read
// back.
void PutPointer(std::vector<std::uint32_t>& words, const void* pointer) {
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    words.push_back(static_cast<std::uint32_t>(value));
    words.push_back(static_cast<std::uint32_t>(value >> 32));
}

void ReplayFixture::SetUp() {
    fzgl::SetReplayShaderInfoSource(ReplayStandInSource);
    GfxFixture::SetUp();
    gfx->SetReplayHandlers(nullptr);
    fzgl::S_CONTEXT_DEVICE_PARAM param = fzgl::kDefaultContextDeviceParam;
    param.timestampQueriesPerFrame = 0;
    ctx = gfx->CreateContext(fzgl::kDefaultContextInitParam, param, true);
    ASSERT_NE(ctx, nullptr);
    r = ctx->m_replayState;
    ASSERT_NE(r, nullptr);
    // Each of the six stages gets 256 bytes for slot 0, the size of the constant buffer that
    // MakeShader creates.
    for (std::uint32_t stage = 0; stage < 6; ++stage) ASSERT_TRUE(ctx->ReserveStageScratch(stage, 0, 0, 256));
    plat::ShaderReflection reflection;
    reflection.inputs = {ReplayInput("POSITION", 0), ReplayInput("COLOR", 1), ReplayInput("TEXCOORD", 2)};
    // Needed before the first MakeShader(0), which copies this pointer into the vertex shader's
    // record; a shader made earlier would carry a null layout set.
    layoutSet = gfx->AcquireInputLayoutSet(reflection);
    ASSERT_NE(layoutSet, nullptr);
    // The second number of each element is its byte offset: 0, 12 and 16 within a 24-byte vertex.
    // Test code that reads vertices back relies on these offsets.
    const fzgl::S_VERTEX_ELEMENT elements[3] = {{0, 0, 2, 0, 0, 0}, {0, 12, 13, 0, 10, 0}, {0, 16, 1, 0, 5, 0}};
    declaration = gfx->CreateVertexDeclaration(elements, 3);
    ASSERT_NE(declaration, nullptr);
    vs2D = MakeShader(0); // its "fzglViewport" at offset 0 of slot 0
    for (auto*& ps : ps2D) {
        ps = MakeShader(4);
        ps->alphaTestLocation = 0;
    }
    // The casts only change the type. The context hands these pointers to the shader source, which
    // treats them as records again.
    ctx->m_defaultVertexShader2D = reinterpret_cast<fzgl::CDX11HLVertexShader*>(vs2D);
    for (int i = 0; i < 7; ++i) ctx->m_pixelShaders2D[i] = reinterpret_cast<fzgl::CDX11HLPixelShader*>(ps2D[i]);
    ctx->m_inputLayout2D = declaration;
    Forget();
}

void ReplayFixture::TearDown() {
    // A failed assertion in SetUp leaves later members null, so each one is checked before its
    // release.
    if (ctx) {
        // Nothing may stay mapped or bound past the objects below.
        plat::GpuCommandList* list = nullptr;
        // Closes the open batch first; finishing the command list then ends the recording. The
        // list is not executed, only released.
        r->Flush2DBatch();
        ctx->m_deviceContext->FinishCommandList(false, &list);
        if (list) list->Release();
        fzgl::ReleaseRefLocked(ctx);
    }
    if (declaration) fzgl::ReleaseRefLocked(declaration);
    if (layoutSet) fzgl::ReleaseRefLocked(layoutSet);
    for (plat::GpuObject* object : owned) object->Release();
    GfxFixture::TearDown();
    fzgl::SetReplayShaderInfoSource(nullptr);
}

// The returned pointer and the record's pointer to its own buffer entry must stay valid while more
// shaders are added. A deque keeps its elements in place on emplace_back, where a vector could
// move them.
fzgl::S_REPLAY_SHADER_INFO* ReplayFixture::MakeShader(std::uint32_t stage) {
    ReplayShader& made = shaders.emplace_back();
    plat::GpuShader* shader = nullptr;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one.
    EXPECT_EQ(gpu->CreateShader(static_cast<plat::ShaderStage>(stage), kReplayShaderBytes, 4, &shader), plat::kGpuOk);
    plat::GpuBuffer* buffer = nullptr;
    const plat::GpuBufferDesc desc{256, plat::kUsageDynamic, plat::kBindConstantBuffer, plat::kCpuWrite, 0, 0};
    EXPECT_EQ(gpu->CreateBuffer(desc, nullptr, &buffer), plat::kGpuOk);
    owned.push_back(shader);
    owned.push_back(buffer);
    made.buffer = {buffer, 256, 0, 0};
    made.info.shader = shader;
    made.info.constantBuffers = &made.buffer;
    made.info.constantBufferCount = 1;
    if (stage == 0) made.info.layoutSet = layoutSet;
    return &made.info;
}

void ReplayFixture::Run(const std::vector<std::uint32_t>& words) {
    const fzgl::GfxCommandHandler* table = fzgl::ReplayHandlerTable();
    const std::uint32_t* at = words.data();
    const std::uint32_t* end = at + words.size();
    while (at < end) {
        // The length is checked against the words left before the handler reads any operand; 0
        // means an unknown or cut-off command. A failure here ends Run, not the calling test.
        ASSERT_NE(fzgl::GfxCommandLength(at, static_cast<std::uint64_t>(end - at)), 0u) << "bad words";
        // The handler returns the address of the next command, so the walk relies on it consuming
        // exactly its own words. The check after the loop catches one that goes past the end.
        at = table[fzgl::GfxOpOf(*at)](ctx, at, *at, fzgl::GfxOpOf(*at));
        ASSERT_NE(at, nullptr);
    }
    ASSERT_EQ(at, end);
}

// Filtered by the replay context's id, so calls made on the immediate context do not appear.
std::vector<plat::GpuCall> ReplayFixture::Trace() const { return null->TraceOf(ctx->m_deviceContext->Id()); }

std::size_t ReplayFixture::Count(plat::GpuOp op) const {
    std::size_t n = 0;
    for (const plat::GpuCall& call : Trace()) n += call.op == op ? 1 : 0;
    return n;
}

// Clears the trace at the end, so a test that needs the recorded calls must take them before
// calling this.
void ReplayFixture::Execute() {
    r->Flush2DBatch();
    plat::GpuCommandList* list = nullptr;
    ASSERT_EQ(ctx->m_deviceContext->FinishCommandList(false, &list), plat::kGpuOk);
    immediate->ExecuteCommandList(list, false);
    list->Release();
    // The next list starts as the dispatcher's do: the mirror goes back onto the context.
    r->RestoreDeviceState();
    Forget();
}

std::vector<std::uint8_t> ReplayFixture::BufferBytes(plat::GpuBuffer* buffer) { return null->Bytes(*buffer, 0); }

// The vertex shader brings the layout set and the declaration describes the vertices; an input
// layout needs both. The two shaders are new ones, separate from the built-in 2D shaders.
void ReplayFixture::BindDrawable() {
    fzgl::S_REPLAY_SHADER_INFO* vs = MakeShader(0);
    fzgl::S_REPLAY_SHADER_INFO* ps = MakeShader(4);
    r->ExecSetShader(0, vs);
    r->ExecSetShader(4, ps);
    r->SetVertexDeclaration(declaration);
}

} // namespace gfxtest
