#include "engine/posteffect/PostEffectFunctor.h"

#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectTechnique.h"

namespace fzgl {

CPostEffectFunctor::~CPostEffectFunctor() { SetTextureList(nullptr); }

bool CPostEffectFunctor::Prepare(CPostEffect*, CPostEffectShader*, IPostEffectTextureCreator*, CDX11GraphicsDevice*) {
    return true;
}

void CPostEffectFunctor::Configure(const float*) {}

void CPostEffectFunctor::SetTextureList(CPostEffectTextureList* list) {
    if (list) ++list->m_refCount;
    PostEffectDrop(m_textureList);
    m_textureList = list;
}

IPostEffectFunctorCreator* const* EngineFunctorCreators(std::uint32_t* count) {
    // The default, once, switch-texture, MRT, colour, blur, glare, flare and
    // depth-of-field classes join here, in that table's order, as each lands.
    *count = 0;
    return nullptr;
}

} // namespace fzgl
