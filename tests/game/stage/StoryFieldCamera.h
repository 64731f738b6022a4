#pragma once
// The field camera as the story battle's first frames draw it on stage 0: 5.7 m behind
// the leader (30000, 31600) and 2.5 m over the ground, looking down along +x at her, 40
// degrees high, 16:9, near 32 and far 64000 (the battle's view 0 at the shown step).
#include "engine/model/Camera.h"

namespace storyfield {

inline void SetCamera(fzgl::CCamera& camera) {
    camera.Set({29427.78f, 499.33f, 31600.0f, 1.0f}, {30000.0f, 377.7f, 31600.0f, 1.0f}, {0, 1, 0, 0}, 0, 0.6981317f, 32.0f,
               64000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
}

} // namespace storyfield
