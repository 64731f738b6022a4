// A fur shell's colour: the layer's diffuse colour and alpha ("curDif"), which fades the
// shells towards the end colour and out towards the tips.
float4 main(float4 pos : SV_Position, float4 col : COLOR0) : SV_Target {
    return col;
}
