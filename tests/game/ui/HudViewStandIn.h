#pragma once
// A view 0 for the HUD's world-anchored parts: the camera at the origin looking along
// +z, x and y mapped around the virtual screen's centre (y up), depth z / 10,000.
#include "game/ui/prim/UIServices.h"

#include <cstring>

inline bool ForwardHudView(UIViewInfo* out) {
    std::memset(out, 0, sizeof(*out));
    float* m = out->worldToScreen;
    m[0] = 1.0f;
    m[5] = -1.0f;
    m[10] = 1.0f / 10000.0f;
    m[12] = 960.0f;
    m[13] = 540.0f;
    m[15] = 1.0f;
    out->cameraPosition[3] = 1.0f;
    out->lookAt[2] = 1.0f;
    out->lookAt[3] = 1.0f;
    return true;
}
