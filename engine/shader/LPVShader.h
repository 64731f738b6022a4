#pragma once
// The light propagation volume passes: injection draws three reflective shadow maps into
// the volume (maps read by the vertex programs), propagation is a compute pass that
// moves light one step through the volume, reading three input volumes and writing three
// output volumes, with optional occlusion, previous-cascade and auxiliary inputs. Both
// bind their textures through the context directly and keep every scalar constant in a
// field the game writes before the pass. Neither holds references on its textures.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CLPVInjectionShader : public CShader {
public:
    enum : std::uint32_t {
        kP2LPV = 0, kRSMWidth, kRSMHeight, kLPVWidth, kLPVHeight, kLPVDepth, kDisplacement, kFluxScale,
        kScatterInjection, kCasLevel, kConstantCount
    };
    static const CShaderConstantTable* GetConstantTable();
    static const CShaderConstantTable* ConstantTable() { return GetConstantTable(); }
    bool Begin() override;
    bool Setup() override;
    void SetupSamplers(S_SAMPLER_BLOCK* block) override { (void)block; }
    void Apply() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    void SetRSMTextures(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c);
    void SetParameterWord0(std::uint8_t on);

    S_TEXTURE_BINDING* m_maps[3] = {};
    std::uint32_t m_mapSlots[3] = {16, 16, 16};
    Matrix44 m_projectionToVolume{};
    std::int32_t m_rsmWidth = 256, m_rsmHeight = 256;
    std::int32_t m_volumeWidth = 32, m_volumeHeight = 32, m_volumeDepth = 32;
    float m_displacement = 1.0f, m_fluxScale = 1.0f, m_scatterInjection = 0.0f;
    std::int32_t m_cascadeLevel = 0;

private:
    // The value fields into constants 1-9, each dirty only when it changed.
    void WriteValues(CShaderConstantSet* set);
};

class CLPVPropagationShader : public CShader {
public:
    enum : std::uint32_t {
        kFluxAmplifier = 0, kOcclusionAmplifier, kReflectAmplifier, kLPVDepth, kCasLevel, kInterpolate, kTrsNew2Old,
        kIterateCount, kIterateMax, kPrevUpdateLevel, kLPV2Voxel, kUseVoxelInfo, kConstantCount
    };
    static const CShaderConstantTable* GetConstantTable();
    static const CShaderConstantTable* ConstantTable() { return GetConstantTable(); }
    bool Begin() override;
    bool Setup() override;
    void Apply() override;
    void ResetPass() override;
    bool GetComputeDispatch(std::uint32_t* x, std::uint32_t* y, std::uint32_t* z) override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    void SetParameterWord0(std::uint8_t on) { SetSwitchWord(0, on); }
    void SetParameterWord1(std::uint8_t on) { SetSwitchWord(1, on); }
    void SetParameterWord5(std::uint8_t on) { SetSwitchWord(5, on); }
    void SetParameterWord6(std::uint8_t on) { SetSwitchWord(6, on); }
    void SetInputs(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c, S_TEXTURE_BINDING* occlusion);
    void SetInputsB(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c, S_TEXTURE_BINDING* occlusion);
    void SetOutputs(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c, S_TEXTURE_BINDING* occlusion);
    void SetOutputsB(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c, S_TEXTURE_BINDING* occlusion);
    void SetPreviousLevel(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b) { m_previous[0] = a, m_previous[1] = b; }
    void SetAuxiliaryInput(S_TEXTURE_BINDING* a) { m_auxiliary[0] = a; }
    void SetAuxiliaryInputB(S_TEXTURE_BINDING* b) { m_auxiliary[1] = b; }
    void SetExtraOutput(S_TEXTURE_BINDING* output) { m_extraOutput = output; }
    void ClearResources();

    S_TEXTURE_BINDING* m_inputs[3] = {};
    S_TEXTURE_BINDING* m_outputs[3] = {};
    S_TEXTURE_BINDING* m_occlusionInputs[2] = {};
    S_TEXTURE_BINDING* m_occlusionOutputs[2] = {};
    S_TEXTURE_BINDING* m_previous[2] = {};
    S_TEXTURE_BINDING* m_auxiliary[2] = {};
    S_TEXTURE_BINDING* m_extraOutput = nullptr;
    std::uint32_t m_slots[7] = {16, 16, 16, 16, 16, 16, 16}; // codes 128 .. 134
    Matrix44 m_newToOld{};
    Matrix44 m_volumeToVoxel{};
    float m_fluxAmplifier = 1.0f, m_occlusionAmplifier = 0.0f, m_reflectAmplifier = 0.0f;
    std::int32_t m_volumeDepth = 32, m_cascadeLevel = 0;
    float m_interpolate = 0.0f;
    std::int32_t m_iterateCount = 0, m_iterateMax = 8, m_previousUpdateLevel = 0;
    std::uint32_t m_useVoxelInfo = 0;

private:
    void SetSwitchWord(std::uint32_t word, std::uint8_t on);
    // The value fields into constants 0-5, 7-9 and 11, each dirty only when it changed.
    void WriteValues(CShaderConstantSet* set);
};

} // namespace fzgl
