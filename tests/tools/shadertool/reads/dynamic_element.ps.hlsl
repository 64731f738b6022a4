// An array member read at an index known only when the program runs: the array is
// listed, the members beside it are not.
cbuffer cbThree : register(b2) {
    float4 vFirst;
    float4 vArr[4];
    float4 vThird;
};
float4 main(float4 pos : SV_Position) : SV_Target {
    return vArr[int(pos.x) & 3] + vThird;
}
