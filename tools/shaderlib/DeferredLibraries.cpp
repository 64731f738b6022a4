#include "tools/shaderlib/DeferredLibraries.h"

#include "engine/shader/DeferredShadingShader.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <utility>

namespace shaderlib {

namespace {

// The standard material's description with its pixel program replaced and lines added.
std::string FromStandard(const std::string& name, const std::string& pass, const std::string& extra) {
    std::string d = StandardMaterialDescription(name);
    const std::size_t at = d.find("pass ");
    return d.substr(0, at) + extra + pass + "\n";
}

// "fOccScaler" of the programs that light the ambient term.
const char* const kOcclusionScale = "accessory AmbientOcc 0 Scaler=1\n";

// The five cube shadow slots of the listed point lights, resources 48-52.
std::string CubeShadowTextures() {
    std::string t;
    for (std::uint32_t k = 0; k < fzgl::kDeferredCubeShadows; ++k)
        t += " tex=sCube" + std::to_string(k) + ":" + std::to_string(fzgl::kDeferredCubeShadowResource + k) + ":0";
    return t;
}

fixtures::Bytes Build(const std::string& description) {
    if (!fzgl::FindStandardMaterialProgram("DeferredShading.ps.cso")) return {};
    BuildResult built = BuildShaderLibrary(description, StandardMaterialPrograms());
    return built.ok ? built.file : fixtures::Bytes{};
}

} // namespace

// The description's technique record with its shadow-receiver word (word 8) set and its
// cascade word (word 9) at 13, two cascades: the shader then takes the scene's two sun
// maps after its texture stages.
std::string ReceivingSunShadow(std::string d) {
    const std::size_t record = d.find("technique ");
    if (record == std::string::npos) return d;
    for (const auto& [word, value] : {std::pair<int, const char*>{8, "1"}, {9, "13"}}) {
        std::size_t at = record;
        for (int w = 0; w <= word && at != std::string::npos; ++w) at = d.find(' ', at + 1);
        if (at == std::string::npos) return d;
        const std::size_t end = d.find_first_of(" \n", at + 1);
        d.replace(at + 1, end - at - 1, value);
    }
    return d;
}

std::string PhysicallyBasedMaterialDescription(const std::string& name, bool gbufferWriter) {
    const std::string ps = gbufferWriter ? "PhysicallyBasedGBuffer.ps.hlsl" : "PhysicallyBased.ps.hlsl";
    // Type 4 (the standard PB material) with three layers: albedo, normal, depth. The
    // forward material lights its ambient under the occlusion scale and adds the faded
    // highlights and the rim light.
    const std::string extra = gbufferWriter ? "accessory GBuffer 0 ShaderType=4 DepthInMRT=1 MRTNum=3\n"
                                            : std::string(kOcclusionScale) +
                                                  "accessory GlossinessFader 0\naccessory IndexedRim 0\n";
    // The writer leaves the ambient map to the deferred pass.
    return ReceivingSunShadow(FromStandard(
        name, "pass vs=StandardMaterial.vs.hlsl ps=" + ps + (gbufferWriter ? "" : " tex=sAmbMap:26:0"), extra));
}

std::string DeferredShadingDescription(const std::string& name, bool volumes) {
    const std::string extra = "accessory ClusterLightList 2 IndicesSlot=5 PositionsSlot=6 AttributesSlot=7 ClusterSize=" +
                              std::to_string(kDeferredClusterSize) + " ClusterZNum=" +
                              std::to_string(kDeferredClusterSlices) + " FadeOut=0 SptAttributesSlot=10\n" + kOcclusionScale;
    return FromStandard(name,
                        std::string("pass vs=DeferredShading.vs.hlsl ps=") +
                            (volumes ? "DeferredShadingVolumes.ps.hlsl" : "DeferredShading.ps.hlsl") +
                            " tex=sDepth:8:0 tex=sGBuf0:128:0 tex=sGBuf1:129:0 tex=sGBuf4:132:0 tex=sAmbMap:26:0" +
                            (volumes ? " tex=sLight0:133:0" : "") + CubeShadowTextures(),
                        extra);
}

std::string DeferredDecalDescription(const std::string& name) {
    // Decal mode 0 in parameter word 0 (four words compared); depth and G-buffer layers
    // 0-3 at resources 8 and 128-131, the four decal textures placed at 60-63; the decal
    // lists in buffer slots 5 (indices), 6 (boxes), 7 (parameters).
    const std::string extra = "parameters 16\nblock 0 0 0 0\naccessory ClusterDecalList 2 IndicesSlot=5 PositionsSlot=6 "
                              "AttributesSlot=7 ClusterSize=" +
                              std::to_string(kDeferredClusterSize) +
                              " ClusterZNum=" + std::to_string(kDeferredClusterSlices) + "\n";
    return FromStandard(name,
                        "pass vs=DeferredShading.vs.hlsl ps=DeferredDecal.ps.hlsl tex=sDepth:8:0 tex=sGBuf0:128:0 "
                        "tex=sGBuf1:129:0 tex=sGBuf2:130:0 tex=sGBuf3:131:0 tex=sDecal0:60:0 tex=sDecal1:61:0 "
                        "tex=sDecal2:62:0 tex=sDecal3:63:0",
                        extra);
}

std::string AmbientOcclusionDescription(const std::string& name) {
    // One pass per kind: pre-passes A and B make view depth, 2 the occlusion, 3 and 4 the
    // pixel blur, 5 and 6 the compute blur (its textures are binding table E).
    const std::string screen = "pass vs=DeferredShading.vs.hlsl ps=";
    const std::string blurInputs = " tex=sDepth:56:0 tex=sOcclusion:59:0\n";
    std::string d = FromStandard(name, "", "parameters 24\nblock 0 0 0 0 0 0\n");
    d = d.substr(0, d.size() - 1);
    d.replace(d.find("passes 1"), 8, "passes 7");
    d += screen + "HbaoLinearDepth.ps.hlsl tex=sDepth:56:0\n";
    d += screen + "HbaoLinearDepth.ps.hlsl tex=sDepth:56:0\n";
    d += screen + "HbaoOcclusion.ps.hlsl tex=sDepth:56:0\n";
    d += screen + "HbaoBlurX.ps.hlsl" + blurInputs;
    d += screen + "HbaoBlurY.ps.hlsl" + blurInputs;
    d += "pass cs=HbaoBlurX.cs.hlsl tex=sDepth:128:0 tex=sOcclusion:131:0\nbinding 4\n";
    d += "pass cs=HbaoBlurY.cs.hlsl tex=sDepth:128:0 tex=sOcclusion:131:0\n";
    return d;
}

fixtures::Bytes BuildAmbientOcclusionLibrary(const std::string& name) { return Build(AmbientOcclusionDescription(name)); }

std::string ShadowMapDescription(const std::string& name) {
    std::string d = FromStandard(name, "", "parameters 8\nblock 0 0\nblock 1 0\n");
    d = d.substr(0, d.size() - 1);
    d += "pass vs=StandardMaterial.vs.hlsl ps=ShadowMap.ps.hlsl\n";
    d += "pass vs=StandardMaterial.vs.hlsl ps=ShadowMapAlphaTest.ps.hlsl\n";
    return d;
}

std::string PointShadowMapDescription(const std::string& name) {
    // Word 1 is the kind of the cube's float colour faces, which the open mapper asks for.
    std::string d = FromStandard(name, "", "parameters 8\nblock 0 3\nblock 1 3\n");
    d = d.substr(0, d.size() - 1);
    d += "pass vs=StandardMaterial.vs.hlsl ps=ShadowMapDistance.ps.hlsl\n";
    d += "pass vs=StandardMaterial.vs.hlsl ps=ShadowMapDistanceAlphaTest.ps.hlsl\n";
    return d;
}

fixtures::Bytes BuildShadowMapLibrary(const std::string& name) { return Build(ShadowMapDescription(name)); }

std::string EyeDescription(const std::string& name, bool translucent) {
    return FromStandard(name,
                        std::string("pass vs=EyeTwinkle.vs.hlsl ps=") +
                            (translucent ? "EyeTwinkleTranslucent.ps.hlsl" : "EyeTwinkle.ps.hlsl"),
                        "");
}

std::string OcDescription(const std::string& name) {
    return FromStandard(name, "pass vs=StandardMaterial.vs.hlsl ps=OcCharacter.ps.hlsl tex=sFrameCopy:128:0", "");
}

std::string LpvInjectionDescription(const std::string& name) {
    // Word 0 the variant: the light's points, or the occluders' (the colour map in the
    // flux map's place) into "Geometry" and "Reflect".
    const std::string maps = " tex=rsmDepth:128:0 tex=rsmNormal:129:0 tex=rsmFlux:130:0\n";
    return FromStandard(name,
                        "pass vs=LpvInject.vs.hlsl gs=LpvInject.gs.hlsl ps=LpvInject.ps.hlsl" + maps +
                            "pass vs=LpvInject.vs.hlsl gs=LpvInject.gs.hlsl ps=LpvInjectOccluder.ps.hlsl" + maps +
                            "binding 0",
                        "parameters 4\nblock 0\nblock 1\n");
}

std::string LpvPropagationDescription(const std::string& name) {
    // Words 0 and 1 the occlusion flags A and B, 2-4 the compute program's group size,
    // 5 and 6 stay 0. B's volume is bound after A's at the one occlusion slot, so with
    // both set the step reads B's. Every pass takes the same slots (binding table E is
    // an occluded pass's).
    const std::string inputs = " tex=lpvInR:128:0 tex=lpvInG:129:0 tex=lpvInB:130:0 tex=lpvSum:132:0";
    struct Form {
        const char* flags;
        const char* program;
        const char* occluders;
    };
    static constexpr Form kForms[4] = {{"0 0", "LpvPropagate", ""},
                                       {"1 0", "LpvPropagateOcclusion", " tex=lpvOcclusion:131:0"},
                                       {"0 1", "LpvPropagateCoverage", " tex=lpvOcclusion:131:0"},
                                       {"1 1", "LpvPropagateCoverage", " tex=lpvOcclusion:131:0"}};
    std::string blocks = "parameters 28\n", passes;
    for (const Form& f : kForms) {
        blocks += std::string("block ") + f.flags + " 8 8 4 0 0\n";
        passes += std::string("pass cs=") + f.program + ".cs.hlsl" + inputs + f.occluders + "\n";
    }
    return FromStandard(name, passes + "binding 4", blocks);
}

fixtures::Bytes BuildLpvInjectionLibrary(const std::string& name) { return Build(LpvInjectionDescription(name)); }

fixtures::Bytes BuildEyeLibrary(const std::string& name, bool translucent) {
    return Build(EyeDescription(name, translucent));
}

std::string FurShellDescription(const std::string& name) {
    return FromStandard(name, "pass vs=FurShell.vs.hlsl ps=FurShell.ps.hlsl", "");
}

fixtures::Bytes BuildFurShellLibrary(const std::string& name) { return Build(FurShellDescription(name)); }

fixtures::Bytes BuildPhysicallyBasedLibrary(const std::string& name, bool gbufferWriter) {
    return Build(PhysicallyBasedMaterialDescription(name, gbufferWriter));
}

fixtures::Bytes BuildDeferredShadingLibrary(const std::string& name) { return Build(DeferredShadingDescription(name, false)); }

} // namespace shaderlib
