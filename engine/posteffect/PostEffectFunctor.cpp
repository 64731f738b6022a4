/*
 * Gives functors their default behaviour and manages their counted reference on the texture list.
 */
#include "engine/posteffect/PostEffectFunctor.h"

#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectTechnique.h"

namespace fzgl {

CPostEffectFunctor::~CPostEffectFunctor() { SetTextureList(nullptr); }

bool CPostEffectFunctor::Prepare(CPostEffect*, CPostEffectShader*, IPostEffectTextureCreator*, CDX11GraphicsDevice*) {
    return true;
}

void CPostEffectFunctor::Configure(const float*) {}

// The new reference is taken before the old one is dropped, so setting the same list again cannot
// release it.
void CPostEffectFunctor::SetTextureList(CPostEffectTextureList* list) {
    if (list) ++list->m_refCount;
    PostEffectDrop(m_textureList);
    m_textureList = list;
}

} // namespace fzgl
