// The effect shader a library entry makes: plain without accessory records, decorated by
// the accessories its records name otherwise, and refused when the accessories' shared
// blocks and the shader's own view block come to five.
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/effect/EffectShaderPrograms.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderConstantSet.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/shaderlib/EffectLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace fzgl;

const S_SHADER_CONSTANT_DESC kSharedDesc[] = {{"vEffectAccessoryShared", 2, kShaderFloat4, 0, 0}};
const CShaderConstantTable kSharedTable{nullptr, 0, 1, kSharedDesc};

struct SharedBlock {
    alignas(16) std::uint8_t storage[ShaderConstantSetBytes(1)];
    CShaderConstantSet* set = CShaderConstantSet::Attach(storage, &kSharedTable);
};

// An accessory that hands out a shared block (or none) and counts its begin and end.
class CountingAccessory : public CShaderAccessory {
public:
    explicit CountingAccessory(CShaderConstantSet* shared) : m_shared(shared) {}
    CShaderConstantSet* GetSharedResource(IMemoryAllocator*) override { return m_shared; }
    bool OnBegin(CShader*) override {
        ++begins;
        return true;
    }
    void OnEnd(CShader*) override { ++ends; }
    CShaderConstantSet* m_shared;
    static inline int begins = 0, ends = 0;
};

class CountingCreator : public CShaderAccessoryCreator {
public:
    CountingCreator(const char* name, CShaderConstantSet* shared) : CShaderAccessoryCreator(name), m_shared(shared) {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CountingAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) CountingAccessory(m_shared) : nullptr;
    }
    CShaderConstantSet* m_shared;
};

// The archive fixture for the engine system and the heap the shaders are made in.
class EffectShaderDecoration : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (FindEffectShaderProgram("EffectOffscreen.ps.cso") == nullptr) GTEST_SKIP() << "no effect programs in this build";
        device.Start();
    }
    void TearDown() override {
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        device.Stop();
        ArchiveFixture::TearDown();
    }
    // The effect library with one accessory line per name.
    static fixtures::Bytes Library(std::initializer_list<const char*> accessories) {
        std::string text = shaderlib::EffectShaderDescription("EffectShader");
        for (const char* name : accessories) text += std::string("\naccessory ") + name + " 0\n";
        shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(text, shaderlib::EffectShaderPrograms());
        EXPECT_TRUE(built.ok) << built.message;
        return built.file;
    }
    NullGfxDevice device;
};

TEST_F(EffectShaderDecoration, AccessoryRecordsDecideBetweenPlainDecoratedAndRefused) {
    SharedBlock blocks[4];
    CountingCreator plain("EffTestPlain", nullptr), a("EffTestA", blocks[0].set), b("EffTestB", blocks[1].set),
        c("EffTestC", blocks[2].set), d("EffTestD", blocks[3].set);
    const struct {
        std::initializer_list<const char*> accessories;
        bool made, decorated;
    } cases[] = {
        {{}, true, false},
        {{"EffTestPlain"}, true, true},
        // With the shader's own view block: four blocks in all are taken, five refused.
        {{"EffTestA", "EffTestB", "EffTestC"}, true, true},
        {{"EffTestA", "EffTestB", "EffTestC", "EffTestD"}, false, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.accessories.size());
        const fixtures::Bytes bytes = Library(t.accessories);
        CFZGLEffectShader* shader = CreateEffectShaderFromMemory(bytes.data(), bytes.size());
        EXPECT_EQ(shader != nullptr, t.made);
        if (shader == nullptr) continue;
        auto* decorated = dynamic_cast<CShaderDecorator<CFZGLEffectShader>*>(shader);
        EXPECT_EQ(decorated != nullptr, t.decorated);
        if (decorated != nullptr) {
            CountingAccessory::begins = CountingAccessory::ends = 0;
            static_cast<CShader*>(shader)->End();
            EXPECT_EQ(CountingAccessory::ends, static_cast<int>(t.accessories.size())) << "End runs every accessory";
        }
        shader->Release();
    }
}

} // namespace
