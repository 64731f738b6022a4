// The general shader's block constant as the frame's colour: a constant no program class
// declares reaches the program through the entry's own table.
cbuffer GeneralConstants : register(b6) {
    float4 cTint;
};

float4 main(float4 pos : SV_Position) : SV_Target {
    return cTint;
}
