// How far out of focus the scene lies at a depth-buffer value: 0 sharp, 1 the widest
// blur the hexagon reaches. The lens's circle of confusion for the point's distance
// against the focus distance (the eye to its target), in pixels of a picture `height`
// high; a circle under a pixel and a half stays sharp, so the far field of an ordinary
// camera is left alone and only a near focus throws its background out.
static const float kDofSharpPixels = 1.5;
static const float kDofReachPixels = 20.0;

float PfxDofAmount(float depth, float4 camRange, float4 viewInfo, float planeDist, float focalPlane,
                   float apertureScale, float enable, float height) {
    if (asint(enable) == 0 || planeDist <= 0.0) return 0.0;
    // (-near far, far - near, far, near): the view distance whose depth-buffer value is `depth`.
    const float dist = -camRange.x / max(camRange.z - depth * camRange.y, 1e-6);
    const float t = max(-viewInfo.y * 0.5, 1e-4);
    const float circle = abs(1.0 - planeDist / max(dist, 1e-4)) * focalPlane * apertureScale / (planeDist * 2.0 * t);
    return saturate((circle * height - kDofSharpPixels) / kDofReachPixels);
}
