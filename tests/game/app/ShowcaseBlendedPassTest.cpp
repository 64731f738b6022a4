// The bodies' blended late pass drawn into a showcase picture: its edges add their cover
// to the picture's alpha, and the scene's blend word comes back after it.
#include "engine/graphics/GraphicsDevice.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/main/ExhibitionManager.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <vector>

namespace {

// Notes the blend word of target 0 and the alpha reference each list draw finds.
class BlendNotingManager final : public IActionRenderManager {
public:
    std::uint32_t GetUpdateIndex() const override { return 0; }
    std::uint32_t GetDrawIndex() const override { return 0; }
    void SetViewList(std::uint32_t, std::uint32_t, CSceneCoordinatorCloth*) override {}
    void SetListTechniques(std::uint32_t, std::uint32_t, const char* const*, std::uint32_t) override {}
    bool DrawViewLists(std::uint32_t, EListOperation, std::uint32_t, std::uint32_t) override {
        found.push_back({context->m_states.blendWord[0], context->m_states.alphaRef});
        return true;
    }
    std::uint32_t RegisterShader(std::uint32_t, fzgl::CShader*) override { return 256; }
    void UnregisterShader(std::uint32_t) override {}
    fzgl::CDX11SynergisticGraphicsContext* GetDrawContext() const override { return context; }
    fzgl::CDX11SynergisticGraphicsContext* context = nullptr;
    std::vector<std::array<std::uint32_t, 2>> found;
};

TEST(ShowcaseBlendedPass, TheBlendedEdgesAddToAShowcasePicturesAlphaAndTheSceneWordComesBack) {
    fixtures::NullGraphics device(32ull << 20);
    BlendNotingManager manager;
    manager.context = device.gfx;
    SetActionRenderManager(&manager);
    CVeskActorDrawCoordinator coordinator;
    // Only its drawing flag is asked: a bare manager stands in the program's place.
    ASSERT_EQ(CExhibitionManager::GetInstance(), nullptr);
    // Its own allocation needs the program's heap: the test's is laid in place.
    alignas(CExhibitionManager) static unsigned char storage[sizeof(CExhibitionManager)];
    CExhibitionManager* showcase = ::new (static_cast<void*>(storage)) CExhibitionManager;
    CExhibitionManager::SetInstance(showcase);
    const struct {
        bool showcase;
        std::vector<std::array<std::uint32_t, 2>> found;
    } cases[] = {
        // The stencil pass in the picture blends its alpha; pass 3 keeps the scene's word.
        {true, {{0x00854440u, 0}, {0x00554400u, 0}}},
        {false, {{0x00554400u, 0}, {0x00554400u, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showcase);
        CExhibitionManager::GetInstance()->SetDrawing(c.showcase ? 1 : 0);
        manager.found.clear();
        coordinator.DrawPass2Stencil(0);
        coordinator.DrawPass3(0);
        EXPECT_EQ(manager.found, c.found);
        EXPECT_EQ(device.gfx->m_states.blendWord[0], 0x00554400u);
        EXPECT_EQ(device.gfx->m_states.alphaRef, 100u);
    }
    CExhibitionManager::SetInstance(nullptr);
    showcase->~CExhibitionManager();
    SetActionRenderManager(nullptr);
}

} // namespace
