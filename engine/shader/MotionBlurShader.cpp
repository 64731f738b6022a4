#include "engine/shader/MotionBlurShader.h"

#include "engine/shader/ShaderConstantSet.h"

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kMotionBlurConstants[] = {
    {"mPrevL2W", 1, kShaderFloat4, 96, 0},
    {"mPrevW2P", 1, kShaderMatrix, 0, 0},
    {"mCurW2V", 1, kShaderMatrix, 0, 0},
    {"mPrevW2V", 1, kShaderMatrix, 0, 0},
};
constexpr CShaderConstantTable kMotionBlurTable{nullptr, 0, 4, kMotionBlurConstants};

void SetIdentity(Matrix44& m) {
    m = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

} // namespace

const CShaderConstantTable& CMotionBlurShader::ConstantTable() { return kMotionBlurTable; }

CShader* CMotionBlurShader::Create(S_SHADER_FACTORY_ARGS args) {
    args.table = &kMotionBlurTable;
    return CreateShaderFromFile<CMotionBlurShader>(args);
}

bool CMotionBlurShader::Setup() {
    if (!CShader::Setup()) return false;
    SetIdentity(m_prevViewProjection);
    SetIdentity(m_curView);
    SetIdentity(m_prevView);
    if (CShaderConstantSet* set = m_constantSet) {
        set->BindExternalStatic(kPrevL2W, m_boneStorage, sizeof(m_boneStorage));
        set->BindExternal(kPrevW2P, &m_prevViewProjection, 64);
        set->BindExternal(kCurW2V, &m_curView, 64);
        set->BindExternal(kPrevW2V, &m_prevView, 64);
    }
    return true;
}

void CMotionBlurShader::SetPreviousBoneMatrices(const void* matrices, std::uint32_t n) {
    CShaderConstantSet* set = m_constantSet;
    if (!set || !set->BindExternal(kPrevL2W, matrices, n * 48)) return;
    set->MarkDirty(kPrevL2W);
    set->WidenDirty(kPrevL2W, 0, 3 * n);
}

} // namespace fzgl
