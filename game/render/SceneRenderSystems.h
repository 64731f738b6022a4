#pragma once
// The screen-side render systems a scene's own render world sets up beside the view,
// render and light managers: the shadow render system, the screen target set, the
// post-effect manager and the deferred renderer. None renders yet: each keeps what its
// set-up and release did, so the worlds that build them run their whole order and the
// rendering work extends these same entries.
#include <cstdint>

class CShadowRenderSystem {
public:
    void Init() { ++m_setUps; m_ready = 1; }
    void End() { m_ready = 0; }
    bool IsReady() const { return m_ready != 0; }
    std::uint32_t SetUps() const { return m_setUps; }

private:
    std::uint32_t m_setUps = 0;
    std::uint8_t m_ready = 0;
};

class CScreenTargetSet {
public:
    void Setup() { m_ready = 1; }
    void End() { m_ready = 0; }
    bool IsReady() const { return m_ready != 0; }

private:
    std::uint8_t m_ready = 0;
};

// The program's one set, made on first use and kept until the program ends.
CScreenTargetSet& GetScreenTargetSet();

class CPostEffectManager {
public:
    void Init() { m_ready = 1; }
    // The scene's colour and depth targets as the effects' inputs.
    void BindSceneInputs() { m_inputsBound = m_ready; }
    void End() { m_ready = m_inputsBound = 0; }
    bool IsReady() const { return m_ready != 0; }
    bool AreSceneInputsBound() const { return m_inputsBound != 0; }

private:
    std::uint8_t m_ready = 0;
    std::uint8_t m_inputsBound = 0;
};

// The deferred renderer: prepared (1: with its screen buffers), its resources made,
// its buffers rebuilt for the screen, and each view's camera applied.
struct SDeferredRendererState {
    std::int32_t prepared = -1;
    std::uint8_t resources = 0;
    std::uint8_t buffers = 0;
    std::uint8_t views[2] = {};
};
void PrepareDeferredRenderer(std::int32_t withBuffers);
void CreateDeferredRendererResources();
void RebuildDeferredRendererBuffers();
void ApplyDeferredRendererView(std::uint32_t view);
void ReleaseDeferredRenderer();
const SDeferredRendererState& GetDeferredRendererState();
