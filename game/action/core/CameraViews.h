#pragma once
// The camera side of the two views as the game code below the renderer reads it. The
// view manager (game/render) owns the states and the scene and publishes them while it
// exists; everything here answers null before and after that.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {
class CScene;
}

struct SCameraViewState {
    // The view's turn: the view pad carries stick input through it onto the ground.
    Matrix44 rotation{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
};

// The view manager's two states (null withdraws them) and its scene; the array form
// publishes `views` and `views + 1`.
void PublishCameraViews(SCameraViewState* views, fzgl::CScene* scene);
void PublishCameraViews(SCameraViewState* view0, SCameraViewState* view1, fzgl::CScene* scene);

// View 0 or 1; null without a view manager or for any other index.
SCameraViewState* GetCameraViewState(std::uint32_t view);
fzgl::CScene* GetViewScene();

// The bearing the view looks along on the ground (its forward row), as atan2(x, z).
float GetCameraViewYaw(const SCameraViewState& view);
