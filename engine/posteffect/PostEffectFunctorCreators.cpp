// The engine's functor creators, in the order the system links them: a package names
// its passes' functors by these strings.
#include "engine/posteffect/PostEffectColorFunctors.h"
#include "engine/posteffect/PostEffectFunctor.h"
#include "engine/posteffect/PostEffectFunctorDOF.h"
#include "engine/posteffect/PostEffectFunctorDefault.h"
#include "engine/posteffect/PostEffectFunctorLensFlare.h"
#include "engine/posteffect/PostEffectFunctorMGF.h"
#include "engine/posteffect/PostEffectFunctorStar.h"

namespace fzgl {

namespace {
// Creators recognise a functor by the hash of the string given here, so a changed string no longer
// matches packages that use the old one, and building their effects fails. The objects are not
// const because the system links them through SetNext.
CPostEffectFunctorCreator<CPostEffectFunctorDefault> g_creatorDefault("PostEffectFunctorDefault");
CPostEffectFunctorCreator<CPostEffectFunctorDOFMerge> g_creatorDofMerge("PostEffectFunctorDOFMerge");
CPostEffectFunctorCreator<CPostEffectFunctorMGF> g_creatorMgf("PostEffectFunctorMGF");
CPostEffectFunctorCreator<CPostEffectFunctorOnce> g_creatorOnce("PostEffectFunctorOnce");
CPostEffectFunctorCreator<CPostEffectFunctorSwitchTex> g_creatorSwitchTex("PostEffectFunctorSwitchTex");
// The string need not match the class: this one and the two below named Render build classes
// ending in Base.
CPostEffectFunctorCreator<CPostEffectFunctorRenderStarBase> g_creatorStar("PostEffectFunctorRenderStar");
CPostEffectFunctorCreator<CBrightnessAndContrastFunctor> g_creatorBrightness("BrightnessAndContrast");
// The name is the one packages carry, spelling and all.
CPostEffectFunctorCreator<CImageBasedColorCorrectFunctor> g_creatorColorCorrect("ImabeBasedColorCorrect");
CPostEffectFunctorCreator<CPostEffectFunctorMRT> g_creatorMrt("PostEffectFunctorMRT");
CPostEffectFunctorCreator<CPostEffectFunctorRenderLensFlare> g_creatorLensFlare("PostEffectFunctorRenderLensFlare");
CPostEffectFunctorCreator<CPostEffectFunctorRenderAnamorphicStarBase> g_creatorAnamorphic(
    "PostEffectFunctorRenderAnamorphicStar");
CPostEffectFunctorCreator<CPostEffectFunctorRenderHexDOFBase> g_creatorHexDof("PostEffectFunctorRenderHexDOF");

// A creator defined above is handed out only if it is listed here too. The table stores addresses,
// so it does not depend on the creators being constructed first.
IPostEffectFunctorCreator* const g_engineCreators[] = {
    &g_creatorDefault,    &g_creatorDofMerge,    &g_creatorMgf,        &g_creatorOnce,
    &g_creatorSwitchTex,  &g_creatorStar,        &g_creatorBrightness, &g_creatorColorCorrect,
    &g_creatorMrt,        &g_creatorLensFlare,   &g_creatorAnamorphic, &g_creatorHexDof,
};
} // namespace

// `count` must not be null. The table and its creators have static storage, so the caller frees
// nothing.
IPostEffectFunctorCreator* const* EngineFunctorCreators(std::uint32_t* count) {
    *count = static_cast<std::uint32_t>(sizeof g_engineCreators / sizeof g_engineCreators[0]);
    return g_engineCreators;
}

} // namespace fzgl
