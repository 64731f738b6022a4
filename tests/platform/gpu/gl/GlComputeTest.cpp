// Compute on the OpenGL backend: unordered buffer and texture views at their
// bindings, direct and indirect dispatches (a buffer view past the storage bindings left
// out), and a multisampled target resolved.
#include "GlTestDevice.h"
#include "platform/gpu/ShaderContainerReader.h"
#include "platform/gpu/ShaderContainerWriter.h"
#include "platform/gpu/ShaderReflection.h"

namespace gltest {
namespace {

using GlComputeTest = GlFixture;

TEST_F(GlComputeTest, DispatchesWriteUnorderedBuffersAndImages) {
    const std::vector<std::uint8_t> bytes = ShaderFile("count.cs.cso");
    GpuShader* cs = nullptr;
    ASSERT_EQ(device->CreateComputeShader(bytes.data(), bytes.size(), &cs), kGpuOk);
    Keep(cs);
    const std::uint32_t zero[4] = {0, 0, 0, 0};
    GpuBufferDesc bd{16, kUsageDefault, kBindUnorderedAccess, 0, kMiscAllowRawViews, 0};
    GpuSubresourceData init{zero, 0, 0};
    GpuBuffer* counters = nullptr;
    ASSERT_EQ(device->CreateBuffer(bd, &init, &counters), kGpuOk);
    Keep(counters);
    const GpuViewDesc raw{GpuFormat::R32Typeless, static_cast<std::uint32_t>(GpuUnorderedViewDim::Buffer), 0, 0, 0, 0, 0, 4, kBufferUavRaw};
    GpuUnorderedView* counterView = nullptr;
    ASSERT_EQ(device->CreateUnorderedView(counters, &raw, &counterView), kGpuOk);
    Keep(counterView);
    GpuTexture2D* image = Texture(Tex2D(32, 8, GpuFormat::R32G32B32A32Float, kBindUnorderedAccess));
    GpuUnorderedView* imageView = nullptr;
    ASSERT_EQ(device->CreateUnorderedView(image, nullptr, &imageView), kGpuOk);
    Keep(imageView);

    GpuUnorderedView* views[2] = {imageView, counterView};
    immediate->SetShader(ShaderStage::kCompute, cs);
    immediate->SetComputeUnorderedViews(0, 2, views);
    immediate->Dispatch(4, 1, 1);
    // Reading the buffer back needs it unbound from output first.
    GpuUnorderedView* none[2] = {nullptr, nullptr};
    immediate->SetComputeUnorderedViews(0, 2, none);
    std::vector<std::uint8_t> got = ReadBack(counters);
    std::uint32_t count = 0;
    std::memcpy(&count, got.data(), 4);
    EXPECT_EQ(count, 4u * 64u) << "four groups of 8x8 threads";

    const std::vector<std::uint8_t> pixels = ReadBack(image);
    const float want[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int group = 0; group < 4; ++group) {
        float red = -1;
        std::memcpy(&red, pixels.data() + (7 * 32 + group * 8 + 3) * 16, 4);
        EXPECT_EQ(red, want[group]) << "group " << group;
    }

    // The same program with its group counts from a buffer.
    const std::uint32_t args[3] = {2, 1, 1};
    GpuBufferDesc ad{12, kUsageDefault, kBindShaderResource, 0, kMiscDrawIndirectArgs, 0};
    GpuSubresourceData argsInit{args, 0, 0};
    GpuBuffer* argsBuffer = nullptr;
    ASSERT_EQ(device->CreateBuffer(ad, &argsInit, &argsBuffer), kGpuOk);
    Keep(argsBuffer);
    immediate->SetComputeUnorderedViews(0, 2, views);
    immediate->DispatchIndirect(argsBuffer, 0);
    immediate->SetComputeUnorderedViews(0, 2, none);
    got = ReadBack(counters);
    std::memcpy(&count, got.data(), 4);
    EXPECT_EQ(count, 4u * 64u + 2u * 64u);

    // A buffer view at a slot past the context's storage bindings (the effect engine
    // binds its noise tables at 125 to 127): no program reads it there, so it is left
    // out rather than raising an error at every dispatch (the fixture counts them).
    const float table[4] = {1, 2, 3, 4};
    const GpuBufferDesc td{16, kUsageImmutable, kBindShaderResource, 0, kMiscStructured, 16};
    const GpuSubresourceData tableInit{table, 0, 0};
    GpuBuffer* tableBuffer = nullptr;
    ASSERT_EQ(device->CreateBuffer(td, &tableInit, &tableBuffer), kGpuOk);
    Keep(tableBuffer);
    const GpuViewDesc tv{GpuFormat::Unknown, static_cast<std::uint32_t>(GpuShaderViewDim::Buffer), 0, 0, 0, 0, 0, 1, 0};
    GpuShaderView* tableView = nullptr;
    ASSERT_EQ(device->CreateShaderView(tableBuffer, &tv, &tableView), kGpuOk);
    Keep(tableView);
    immediate->SetShaderViews(ShaderStage::kCompute, 125, 1, &tableView);
    immediate->SetComputeUnorderedViews(0, 2, views);
    immediate->Dispatch(1, 1, 1);
    immediate->SetComputeUnorderedViews(0, 2, none);
    GpuShaderView* noView = nullptr;
    immediate->SetShaderViews(ShaderStage::kCompute, 125, 1, &noView);
    got = ReadBack(counters);
    std::memcpy(&count, got.data(), 4);
    EXPECT_EQ(count, 4u * 64u + 3u * 64u) << "the dispatch ran";
}

// A program's tables in slots past the context's storage bindings (the effect engine's
// noise tables at 125 to 127) reach it at the bindings the tool gave them, beside a
// table in a low slot; a program whose block lies past the bindings says so.
TEST_F(GlComputeTest, TablesInLateSlotsReachTheProgramByItsStoragePairs) {
    const std::vector<std::uint8_t> bytes = ShaderFile("tables.cs.cso");
    GpuShader* cs = nullptr;
    ASSERT_EQ(device->CreateComputeShader(bytes.data(), bytes.size(), &cs), kGpuOk);
    Keep(cs);
    auto table = [&](const void* data, std::uint32_t stride, std::uint32_t count) {
        const GpuBufferDesc d{stride * count, kUsageImmutable, kBindShaderResource, 0, kMiscStructured, stride};
        const GpuSubresourceData init{data, 0, 0};
        GpuBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateBuffer(d, &init, &buffer), kGpuOk);
        Keep(buffer);
        const GpuViewDesc v{GpuFormat::Unknown, static_cast<std::uint32_t>(GpuShaderViewDim::Buffer), 0, 0, 0, 0, 0, count, 0};
        GpuShaderView* view = nullptr;
        EXPECT_EQ(device->CreateShaderView(buffer, &v, &view), kGpuOk);
        Keep(view);
        return view;
    };
    const std::uint32_t low[4] = {1000, 2000, 3000, 4000}, next[4] = {10, 20, 30, 40}, permutation[4] = {3, 2, 1, 0};
    const float vectors[16] = {100, 0, 0, 0, 200, 0, 0, 0, 300, 0, 0, 0, 400, 0, 0, 0};
    GpuShaderView* lowView = table(low, 4, 4);
    GpuShaderView* nextView = table(next, 4, 4);
    GpuShaderView* permutationView = table(permutation, 4, 4);
    GpuShaderView* vectorView = table(vectors, 16, 4);
    const std::uint32_t zero[4] = {};
    GpuBufferDesc sd{16, kUsageDefault, kBindUnorderedAccess, 0, kMiscAllowRawViews, 0};
    GpuSubresourceData init{zero, 0, 0};
    GpuBuffer* sums = nullptr;
    ASSERT_EQ(device->CreateBuffer(sd, &init, &sums), kGpuOk);
    Keep(sums);
    const GpuViewDesc raw{GpuFormat::R32Typeless, static_cast<std::uint32_t>(GpuUnorderedViewDim::Buffer), 0, 0, 0, 0, 0, 4, kBufferUavRaw};
    GpuUnorderedView* sumView = nullptr;
    ASSERT_EQ(device->CreateUnorderedView(sums, &raw, &sumView), kGpuOk);
    Keep(sumView);

    immediate->SetShader(ShaderStage::kCompute, cs);
    immediate->SetShaderViews(ShaderStage::kCompute, 0, 1, &lowView);
    // A view at slot 1, which the program leaves free and the tool gave to slot 125:
    // the program's table must win there.
    immediate->SetShaderViews(ShaderStage::kCompute, 1, 1, &nextView);
    immediate->SetShaderViews(ShaderStage::kCompute, 2, 1, &nextView);
    immediate->SetShaderViews(ShaderStage::kCompute, 125, 1, &permutationView);
    immediate->SetShaderViews(ShaderStage::kCompute, 127, 1, &vectorView);
    immediate->SetComputeUnorderedViews(0, 1, &sumView);
    immediate->Dispatch(1, 1, 1);
    GpuUnorderedView* none = nullptr;
    immediate->SetComputeUnorderedViews(0, 1, &none);
    const std::vector<std::uint8_t> got = ReadBack(sums);
    // Thread i: low[i] + next[i] + the bits of vectors[permutation[i]].x.
    for (std::uint32_t i = 0; i < 4; ++i) {
        std::uint32_t sum = 0;
        std::memcpy(&sum, got.data() + 4 * i, 4);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &vectors[4 * permutation[i]], 4);
        EXPECT_EQ(sum, low[i] + next[i] + bits) << "thread " << i;
    }

    // The same program with its table moved past the context's bindings.
    ShaderReflection r;
    ASSERT_EQ(ReadShaderContainer(bytes.data(), bytes.size(), r), ShaderContainerError::kOk);
    ASSERT_FALSE(r.storagePairs.empty());
    r.storagePairs[0].binding = 4000;
    const std::vector<std::uint8_t> far = WriteShaderContainer(r);
    testing::internal::CaptureStderr();
    GpuShader* farProgram = nullptr;
    ASSERT_EQ(device->CreateComputeShader(far.data(), far.size(), &farProgram), kGpuOk);
    Keep(farProgram);
    backend->Drain();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("GL program cannot bind its buffer of slot t125: it needs storage binding 4000"),
              std::string::npos)
        << said;
}

TEST_F(GlComputeTest, AResolveAveragesTheSamplesOfAFlatTarget) {
    std::uint32_t levels = 0;
    ASSERT_EQ(device->CheckMultisampleQualityLevels(GpuFormat::R8G8B8A8Unorm, 4, &levels), kGpuOk);
    if (levels == 0) GTEST_SKIP() << "the driver has no 4-sample targets";
    GpuTexture2DDesc d = Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindRenderTarget);
    d.sample = {4, 0};
    GpuTexture2D* ms = Texture(d);
    GpuTexture2D* single = Texture(Tex2D(64, 64, GpuFormat::R8G8B8A8Unorm, kBindShaderResource));
    const GpuViewDesc msView{GpuFormat::R8G8B8A8Unorm, static_cast<std::uint32_t>(GpuTargetViewDim::Texture2DMs), 0, 1, 0, 1, 0, 0, 0};
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    immediate->ClearTargetView(TargetView(ms, &msView), colour);
    immediate->ResolveSubresource(single, 0, ms, 0, GpuFormat::R8G8B8A8Unorm);
    const std::vector<std::uint8_t> got = ReadBack(single);
    // 0.2, 0.4, 0.6 of 255 are 51, 102, 153 exactly.
    for (std::size_t i = 0; i < got.size(); i += 4) {
        ASSERT_EQ(got[i], 51) << i;
        ASSERT_EQ(got[i + 1], 102) << i;
        ASSERT_EQ(got[i + 2], 153) << i;
        ASSERT_EQ(got[i + 3], 255) << i;
    }
}

} // namespace
} // namespace gltest
