/*
 * Feeds the loading display from the movie manager through one adapter without fields of its own,
 * which lives as long as the program, so installing it passes only a pointer.
 */
#include "game/app/movie/LoadingMovieSource.h"

#include "engine/graphics/Texture.h"
#include "game/app/movie/MovieStream.h"
#include "game/ui/flow/LoadingDisplay.h"

namespace {

class CSceneMovieLoadingSource final : public ILoadingMovieSource {
public:
    TextureHandle GetVideoTexture() override {
        fzgl::CDX11Texture* texture = CMovieManager::Instance()->GetVideoTexture();
        return texture ? &texture->m_binding : nullptr;
    }
    void GetTexCoords(float uv[4]) override { CMovieManager::Instance()->GetTexCoords(&uv[0], &uv[1], &uv[2], &uv[3]); }
    void PlatformUpdate() override { CMovieManager::Instance()->PlatformUpdate(); }
};

CSceneMovieLoadingSource g_sceneMovieLoadingSource;

} // namespace

void InstallLoadingMovieSource() { SetLoadingMovieSource(&g_sceneMovieLoadingSource); }

void RemoveLoadingMovieSource() {
    // Clears the slot only while this adapter holds it, so a source installed by other code stays.
    if (GetLoadingMovieSource() == &g_sceneMovieLoadingSource) SetLoadingMovieSource(nullptr);
}
