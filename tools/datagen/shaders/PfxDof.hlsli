// How far out of focus the scene lies at a depth-buffer value: 0 sharp, 1 the widest
// blur the hexagon reaches. The lens opens its aperture with its focus distance (the eye
// to its target), so a point's circle of confusion depends only on how its distance
// compares with the focus: |1 - focus / distance| times the lens's own circle for a point
// at infinity, which is "fFocalPlane" / tan(fov / 2)^2 pixels of a 1080-line screen, and
// the game's aperture over that. A focus close to the eye therefore blurs nothing it
// did not blur before: the field camera pressed against its target as it looks up keeps
// the pillars, the hills and the sky sharp. What comes close to the eye, well in front of
// the focus, is thrown out; a circle under a pixel and a half stays sharp.
static const float kDofSharpPixels = 1.5;
static const float kDofReachPixels = 20.0;

float PfxDofAmount(float depth, float4 camRange, float4 viewInfo, float planeDist, float focalPlane,
                   float apertureScale, float enable, float height) {
    if (asint(enable) == 0 || planeDist <= 0.0) return 0.0;
    // (-near far, far - near, far, near): the view distance whose depth-buffer value is
    // `depth`; the sky, at 1, lies at the far distance.
    const float dist = -camRange.x / max(camRange.z - depth * camRange.y, 1e-6);
    const float t = max(-viewInfo.y * 0.5, 1e-4);
    const float infinity = focalPlane * apertureScale / (t * t) * (height / 1080.0);
    const float circle = abs(1.0 - planeDist / max(dist, 1e-4)) * infinity;
    return saturate((circle - kDofSharpPixels) / kDofReachPixels);
}
