// The ambient occlusion shader's constants (its own set) and the view-space rebuild its
// passes share. Depth inputs are read texel by texel, so the pixel and the compute blur
// see the same values.
cbuffer HbaoConstants : register(b6) {
    float4 vResolutionParam; // W, H, 1 / W, 1 / H
    float4 vDepthParam;      // 1 / view z = window depth x .x + .y; .z the far limit
    float4 vViewParam;       // view x, y at view z 1 = (uv x .x, .y) + (.z, .w)
    float4 vRadiusParam[8];  // r^2, -1 / r^2, r in pixels at view z 1, largest radius in pixels
    float4 vRayParam[8];     // directions, steps, 1 / directions, tan(angle bias)
    float4 vOccParam[8];     // strength, exponent, screen / auxiliary size
    float4 vBlurParam;       // half width k, 1 / (2 s^2), depth sharpness
    int nSwitchRef[7];
};

float HbaoLinearZ(float windowDepth) {
    return 1.0 / max(windowDepth * vDepthParam.x + vDepthParam.y, 1e-6);
}

// The view-space point under pixel centre `p` at view depth `z`.
float3 HbaoViewPosition(float2 p, float z) {
    const float2 uv = p * vResolutionParam.zw;
    return float3((uv * vViewParam.xy + vViewParam.zw) * z, z);
}

// One axis of the depth-aware blur at pixel `p`: Gaussian taps out to k on either side,
// each weighed down by its view-depth difference from the centre.
float HbaoBlur(Texture2D<float4> occlusion, Texture2D<float4> depth, int2 p, int2 axis) {
    uint w, h;
    occlusion.GetDimensions(w, h);
    const int2 last = int2(w, h) - 1;
    const float zc = HbaoLinearZ(depth.Load(int3(p, 0)).x);
    const int k = int(vBlurParam.x);
    float sum = 0.0, weights = 0.0;
    for (int r = -k; r <= k; ++r) {
        const int2 q = clamp(p + axis * r, int2(0, 0), last);
        const float dz = (HbaoLinearZ(depth.Load(int3(q, 0)).x) - zc) * vBlurParam.z / zc;
        const float weight = exp(-float(r * r) * vBlurParam.y - dz * dz);
        sum += occlusion.Load(int3(q, 0)).x * weight;
        weights += weight;
    }
    return sum / weights;
}
