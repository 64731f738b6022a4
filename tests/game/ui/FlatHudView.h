#pragma once
// A view for the HUD tests: world x and y land at 960 + x, 540 - y on the virtual
// screen at depth 0.5 + z / 10000, the camera 1000 behind the origin looking along +z.
#include "game/ui/prim/UIServices.h"

inline bool FlatHudView(UIViewInfo* out) {
    for (float& m : out->worldToScreen) m = 0.0f;
    out->worldToScreen[0] = 1.0f;
    out->worldToScreen[5] = -1.0f;
    out->worldToScreen[10] = 0.0001f;
    out->worldToScreen[12] = 960.0f;
    out->worldToScreen[13] = 540.0f;
    out->worldToScreen[14] = 0.5f;
    out->worldToScreen[15] = 1.0f;
    const float camera[4] = {0.0f, 0.0f, -1000.0f, 1.0f}, at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) out->cameraPosition[i] = camera[i], out->lookAt[i] = at[i];
    return true;
}
