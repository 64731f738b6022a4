// The texture at t0 as the frame's colour: a one-slice view of an array, read at its
// layer 0.
Texture2DArray<float4> sSlice : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target {
    return sSlice.Load(int4(1, 1, 0, 0));
}
