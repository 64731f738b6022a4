// The propagation volume system's hold on its two shaders: the new one's reference is
// taken before the old one's is dropped, null clears a role, the last release gives both
// back.
#include "engine/shader/LPVShader.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

TEST(LightPropagationVolumeSystem, SettersTakeTheNewReferenceBeforeDroppingTheOld) {
    shadertest::ShaderRig rig;
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(shadertest::AccessoryShader::Library({}));
    auto* injection = static_cast<CLPVInjectionShader*>(rig.Make<CLPVInjectionShader>(bytes));
    auto* other = static_cast<CLPVInjectionShader*>(rig.Make<CLPVInjectionShader>(bytes));
    auto* propagation = static_cast<CLPVPropagationShader*>(rig.Make<CLPVPropagationShader>(bytes));
    ASSERT_TRUE(injection && other && propagation);
    {
        CLightPropagationVolumeSystem system;
        system.SetInjectionShader(injection);
        system.SetPropagationShader(propagation);
        EXPECT_EQ(injection->m_refCount, 2u);
        EXPECT_EQ(propagation->m_refCount, 2u);
        // The same shader again: held once, still alive.
        system.SetInjectionShader(injection);
        EXPECT_EQ(injection->m_refCount, 2u);
        EXPECT_EQ(system.GetInjectionShader(), injection);
        system.SetInjectionShader(other);
        EXPECT_EQ(injection->m_refCount, 1u);
        EXPECT_EQ(other->m_refCount, 2u);
        system.SetPropagationShader(nullptr);
        EXPECT_EQ(propagation->m_refCount, 1u);
        EXPECT_EQ(system.GetPropagationShader(), nullptr);
        system.SetPropagationShader(propagation);
        system.AddRef();
        EXPECT_EQ(system.Release(), 1u);
        EXPECT_EQ(other->m_refCount, 2u) << "not the last release";
        EXPECT_EQ(system.Release(), 0u);
        EXPECT_EQ(other->m_refCount, 1u);
        EXPECT_EQ(propagation->m_refCount, 1u);
        EXPECT_EQ(system.Release(), 0u) << "no count below zero";
    }
    EXPECT_EQ(other->m_refCount, 1u);
}

} // namespace
