// The scene's mean luminance (the exponent of the mean of the logarithms over an 8 x 8
// grid of taps), into a 1 x 1 target. Each tap counts by the scene's coverage there: a
// showcase picture's see-through background is not part of what the eye adapts to. A
// thin figure standing alone in such a picture can fall wholly between the grid's taps
// (they would then measure the empty background): when no tap is covered, a 64 x 36 grid
// looks for it. A scene with no coverage at all counts every coarse tap alike.
#include "PfxCommon.hlsli"
Texture2D texScene : register(t0);
SamplerState smpScene : register(s0);

struct SMeasure {
    float sum;
    float covered;
    float weight;
};

SMeasure MeasureGrid(int columns, int rows) {
    SMeasure m;
    m.sum = 0.0;
    m.covered = 0.0;
    m.weight = 0.0;
    [loop] for (int y = 0; y < rows; ++y) {
        [loop] for (int x = 0; x < columns; ++x) {
            const float2 uv = (float2(x, y) + 0.5) / float2(columns, rows);
            const float4 c = texScene.SampleLevel(smpScene, uv, 0);
            const float l = log(PfxLuminance(c.rgb) + 0.0001);
            const float w = saturate(c.a);
            m.sum += l;
            m.covered += l * w;
            m.weight += w;
        }
    }
    return m;
}

float4 main(PfxPixel i) : SV_Target {
    const SMeasure coarse = MeasureGrid(8, 8);
    float mean = exp(coarse.sum / 64.0);
    if (coarse.weight > 0.001) {
        mean = exp(coarse.covered / coarse.weight);
    } else {
        const SMeasure fine = MeasureGrid(64, 36);
        if (fine.weight > 0.001) mean = exp(fine.covered / fine.weight);
    }
    return float4(mean, mean, mean, 1.0);
}
