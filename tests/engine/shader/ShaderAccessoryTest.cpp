// The accessory framework: the creator list's order and look-up, the block layout of
// accessories, shared constant sets, records without creators, and the order in which
// a decorated shader runs its chain.
#include "engine/shader/ShaderAccessory.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fzgl;
using fixtures::ShaderLibrary;
using shadertest::ShaderRig;

// Accessories and the shader class write to one log, so their relative order can be read from it.
// It lives as long as the process, which is why tests clear it before the part they measure.
std::vector<std::string> g_accessoryLog;

class LoggingAccessory : public CShaderAccessory {
public:
    explicit LoggingAccessory(const char* name, CShaderConstantSet* shared = nullptr) : m_name(name), m_shared(shared) {}
    ~LoggingAccessory() override { g_accessoryLog.push_back(std::string(m_name) + ".destroy"); }
    CShaderConstantSet* GetSharedResource(IMemoryAllocator*) override {
        g_accessoryLog.push_back(std::string(m_name) + ".shared");
        return m_shared;
    }
    bool Initialize(CShader*) override { return Log("initialize"); }
    bool OnBegin(CShader*) override { return Log("begin"); }
    void OnEnd(CShader*) override { Log("end"); }
    void Apply(CShader*) override { Log("apply"); }
    std::uint32_t ResolveSamplerSlots(CShader*) override { return Log("samplers"); }
    // The fixed true lets each step of the chain go on to the next accessory. ResolveSamplerSlots
    // returns it converted to 1.
    bool Log(const char* what) {
        g_accessoryLog.push_back(std::string(m_name) + "." + what);
        return true;
    }
    const char* m_name;
    CShaderConstantSet* m_shared;
};

class LoggingCreator : public CShaderAccessoryCreator {
public:
    // Constructing a creator is enough to enter it in the process-wide creator list, so a local
    // variable in a test serves as a registration.
    LoggingCreator(const char* name, std::uint32_t size, CShaderConstantSet* shared = nullptr, bool refuse = false)
        : CShaderAccessoryCreator(name), m_size(size), m_shared(shared), m_refuse(refuse) {}
    // The size is whatever the test asks for and need not match the object. Where Construct really
    // runs, it must be at least sizeof(LoggingAccessory), because the accessory is placed in that
    // memory.
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return m_size; }
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 1; }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return m_refuse ? nullptr : new (memory) LoggingAccessory(m_name, m_shared);
    }
    std::uint32_t m_size;
    CShaderConstantSet* m_shared;
    bool m_refuse;
};

// A shader class that logs its own operations beside the chain's.
class LoggingShader : public CStandardShader {
public:
    bool Setup() override {
        g_accessoryLog.push_back("shader.setup");
        return true;
    }
    // The chain's apply entries come before this one in the log, so they are made by the layer
    // around this class and not by the CShader::Apply call below.
    void Apply() override {
        g_accessoryLog.push_back("shader.apply");
        CShader::Apply();
    }
    void End() override {
        g_accessoryLog.push_back("shader.end");
        CShader::End();
    }
};

// Each name becomes one accessory record with the same single key. The flags go to all records
// alike; the value 2 makes a record without a creator fail the check.
ShaderLibrary AccessoryLibrary(std::vector<std::string> creators, std::uint32_t flags = 0) {
    ShaderLibrary lib = shadertest::StandardProgramLibrary();
    for (const std::string& c : creators) lib.accessories.push_back({c, flags, {{"Index", 1}}});
    return lib;
}

// Two different printable two-letter names of equal hash.
std::pair<std::string, std::string> EqualHashNames() {
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = '0'; b <= 'z'; ++b) {
            const std::string first{a, b};
            // One step up in the first character and 27 down in the second leaves a * 27 + b
            // unchanged: "AK" gives 65 * 27 + 75 = 1830 and "B0" gives 66 * 27 + 48 = 1830.
            const char c = static_cast<char>(a + 1), d = static_cast<char>(b - 27);
            // A second character below 'K' would drop under '0', so such pairs are passed over.
            if (d < '0') continue;
            const std::string second{c, d};
            // The candidate counts only if the real hash agrees, so a changed hash function yields
            // the empty pair, which the calling test catches, and not a wrong one.
            if (ShaderNameHash(first.c_str()) == ShaderNameHash(second.c_str())) return {first, second};
        }
    }
    return {};
}

TEST(ShaderAccessory, EqualHashesAreFoundByNameTheLaterRegisteredComparedFirst) {
    ShaderRig rig;
    const auto [first, second] = EqualHashNames();
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second);
    ASSERT_EQ(ShaderNameHash(first.c_str()), ShaderNameHash(second.c_str()));
    // Declaration order is registration order here: a enters before b, and the checks on equal
    // hashes depend on that.
    LoggingCreator low("A", 16), a(first.c_str(), 16), b(second.c_str(), 16), high("zzzzzzz", 16);
    // Ascending hashes, the later of equals first (among these four: the process's
    // registered accessory kinds may stand between them).
    std::vector<const CShaderAccessoryCreator*> order;
    for (const CShaderAccessoryCreator* c = CShaderAccessoryCreator::First(); c; c = c->m_next) {
        if (c == &low || c == &a || c == &b || c == &high) order.push_back(c);
    }
    // With four distinct entries and the first three positions fixed below, the last one can only
    // be high, so it needs no check of its own.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], &low);
    EXPECT_EQ(order[1], &b);
    EXPECT_EQ(order[2], &a);

    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(AccessoryLibrary({first, second, "0", "zzzzzzzz"}));
    CShaderFile* file = shadertest::ReadShaderFile(bytes);
    ASSERT_NE(file, nullptr);
    // Both creators match by hash. The walk meets b first, its name differs, and the second
    // comparison finds a; record 1 names b and is done after one.
    EXPECT_EQ(CShaderAccessoryCreator::Find(file->GetAccessoryRecord(0)), &a);
    EXPECT_EQ(CShaderAccessoryCreator::LastNameComparisons(), 2u) << "the later creator is compared first";
    EXPECT_EQ(CShaderAccessoryCreator::Find(file->GetAccessoryRecord(1)), &b);
    EXPECT_EQ(CShaderAccessoryCreator::LastNameComparisons(), 1u);
    for (std::uint32_t r : {2u, 3u}) {
        EXPECT_EQ(CShaderAccessoryCreator::Find(file->GetAccessoryRecord(r)), nullptr);
        EXPECT_EQ(CShaderAccessoryCreator::LastNameComparisons(), 0u) << "below or above every hash";
    }
    // This file was not put into the rig's list, so the test gives up its reference itself.
    file->Release();
}

TEST(ShaderAccessory, SizesAlignTo16AndRecordsWithoutCreatorsAreLeftOutUnlessRequired) {
    ShaderRig rig;
    // Sizes are only summed here: 20 takes 32, 4 takes 16.
    LoggingCreator twenty("Twenty", 20), small("Small", 4);
    CShaderFile* file = shadertest::ReadShaderFile(fixtures::WriteShaderLibrary(AccessoryLibrary({"Twenty", "Unknown", "Small"})));
    ASSERT_NE(file, nullptr);
    rig.files.push_back(file);
    std::uint32_t size = 0, count = 0;
    ASSERT_TRUE(IsAccessoryRecordSupported(file, &size, &count));
    // 20 rounds up to 32 and 4 to 16, which makes 48. "Unknown" has no creator and adds nothing,
    // yet does not make the call fail.
    EXPECT_EQ(size, 48u);
    EXPECT_EQ(count, 2u);

    // Accessories of 40 bytes lie 48 apart in the area.
    static_assert(sizeof(LoggingAccessory) == 40);
    LoggingCreator forty("Forty", 40), other("Other", 40);
    CShaderFile* built = shadertest::ReadShaderFile(fixtures::WriteShaderLibrary(AccessoryLibrary({"Forty", "Unknown", "Other"})));
    ASSERT_NE(built, nullptr);
    rig.files.push_back(built);
    // Two accessories of 40 bytes, each rounded up to 48, fill these 96 bytes exactly. A third
    // accessory, or a larger LoggingAccessory, would need a bigger area.
    alignas(16) std::uint8_t area[96];
    CShaderAccessoryChain chain;
    ASSERT_TRUE(chain.CreateFromShaderFile(area, built, 0, nullptr));
    CShaderAccessory* first = chain.m_first;
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(area));
    ASSERT_NE(first->m_next, nullptr);
    EXPECT_EQ(static_cast<void*>(first->m_next), static_cast<void*>(area + 48));
    // The middle record left no gap: "Other" follows "Forty" directly, both in the list and in
    // memory.
    EXPECT_EQ(first->m_next->m_next, nullptr);
    EXPECT_NE(chain.Find("Other"), nullptr);
    EXPECT_EQ(chain.Find("Unknown"), nullptr);
    // The accessories lie in a local array, so their destructors have to run here, before the
    // chain and the area are used again below.
    chain.Destroy();

    CShaderFile* unknown = shadertest::ReadShaderFile(fixtures::WriteShaderLibrary(AccessoryLibrary({"Unknown"})));
    ASSERT_NE(unknown, nullptr);
    rig.files.push_back(unknown);
    EXPECT_FALSE(chain.CreateFromShaderFile(area, unknown, 0, nullptr)) << "no accessory made";
    CShaderFile* required =
        shadertest::ReadShaderFile(fixtures::WriteShaderLibrary(AccessoryLibrary({"Twenty", "Unknown"}, 2)));
    ASSERT_NE(required, nullptr);
    rig.files.push_back(required);
    // 99 is a value the check would not produce for these records, so a write to either output
    // before the refusal would show.
    size = count = 99;
    EXPECT_FALSE(IsAccessoryRecordSupported(required, &size, &count));
    EXPECT_EQ(size, 99u) << "outputs untouched";
}

TEST(ShaderAccessory, SixSharingAccessoriesGiveFourSetsAndTheSixthIsNotAsked) {
    static const S_SHADER_CONSTANT_DESC kShared[] = {{"vShared", 2, kShaderFloat4, 0, 0}};
    static const CShaderConstantTable kSharedTable{nullptr, 0, 1, kShared};
    alignas(16) std::uint8_t storage[6][ShaderConstantSetBytes(1)];
    alignas(16) std::uint8_t area[6][sizeof(LoggingAccessory) + 16];
    static const char* const kNames[6] = {"S0", "S1", "S2", "S3", "S4", "S5"};
    CShaderAccessoryChain chain;
    CShaderAccessory* last = nullptr;
    CShaderConstantSet* sets[6];
    for (int i = 0; i < 6; ++i) {
        sets[i] = CShaderConstantSet::Attach(storage[i], &kSharedTable);
        // No file or creator takes part: the accessories are placed by hand and linked through
        // m_next, so the collection is tested on the chain alone.
        auto* a = new (area[i]) LoggingAccessory(kNames[i], sets[i]);
        if (last) last->m_next = a;
        else chain.m_first = a;
        last = a;
    }
    g_accessoryLog.clear();
    CShaderConstantSet* out[4] = {};
    EXPECT_EQ(chain.CollectSharedResources(out, nullptr), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], sets[i]);
    // The fifth accessory is still asked although four sets are already held; its set finds no
    // room and the walk ends before the sixth.
    EXPECT_EQ(g_accessoryLog, (std::vector<std::string>{"S0.shared", "S1.shared", "S2.shared", "S3.shared", "S4.shared"}));
    chain.Destroy();
}

TEST(ShaderAccessory, ADecoratedShaderRunsItsChainAroundTheClassOperations) {
    ShaderRig rig;
    LoggingCreator one("One", 40), two("Two", 40);
    g_accessoryLog.clear();
    CShader* shader = rig.Make<LoggingShader>(fixtures::WriteShaderLibrary(AccessoryLibrary({"One", "Two"})));
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->FindAccessory("Two"), nullptr);
    EXPECT_EQ(shader->FindAccessory("Three"), nullptr);
    EXPECT_EQ(shader->m_constantSet, nullptr) << "accessories that link no constant table add no set";
    shader->Begin();
    shader->Apply();
    shader->End();
    // Each phase runs over the whole chain before the next one starts, so "Two.initialize"
    // precedes "One.samplers". The class sets up before its accessories, but applies and ends
    // after them.
    const std::vector<std::string> expected = {
        "shader.setup", "One.initialize", "Two.initialize", "One.samplers", "Two.samplers", "One.begin",
        "Two.begin",    "One.apply",      "Two.apply",      "shader.apply", "One.end",      "Two.end",
        "shader.end",
    };
    std::vector<std::string> seen;
    for (const std::string& s : g_accessoryLog) {
        // Shared-set queries are dropped from the comparison, so this test does not depend on when
        // or how often they are made.
        if (s.find(".shared") == std::string::npos) seen.push_back(s);
    }
    EXPECT_EQ(seen, expected);
    // The rig must forget the shader before the explicit Release, or it would release it a second
    // time. Clearing the log next leaves just the destruction entries.
    rig.shaders.clear();
    g_accessoryLog.clear();
    shader->Release();
    EXPECT_EQ(g_accessoryLog, (std::vector<std::string>{"One.destroy", "Two.destroy"}));

    // This differs from a record without a creator, which is merely left out: here the creator is
    // found, but Construct returns null.
    LoggingCreator refusing("Refusing", 40, nullptr, true);
    EXPECT_EQ(rig.Make(fixtures::WriteShaderLibrary(AccessoryLibrary({"Refusing"}))), nullptr)
        << "a creator refusing its record fails the shader";
}

} // namespace
