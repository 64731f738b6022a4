// Value noise over the 256-entry permutation texture: a lattice value per integer point
// hashed twice through the table, blended with the smooth step between its corners.
Texture2D<float4> sPermutation : register(t0);

float NoisePermute(int i) {
    return sPermutation.Load(int3(i & 255, 0, 0)).x;
}

float NoiseLattice(int x, int y) {
    const int first = (int)round(NoisePermute(x) * 255.0);
    return NoisePermute(first + y);
}

float ValueNoise(float2 p) {
    const float2 cell = floor(p);
    const float2 f = p - cell;
    const float2 w = f * f * (3.0 - 2.0 * f);
    const int x = (int)cell.x, y = (int)cell.y;
    const float top = lerp(NoiseLattice(x, y), NoiseLattice(x + 1, y), w.x);
    const float bottom = lerp(NoiseLattice(x, y + 1), NoiseLattice(x + 1, y + 1), w.x);
    return lerp(top, bottom, w.y);
}
