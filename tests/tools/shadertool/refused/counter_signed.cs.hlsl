// glslang writes OpAtomicIAdd with a signed value for an unsigned result: invalid SPIR-V.
RWByteAddressBuffer counters : register(u0);
[numthreads(1, 1, 1)]
void main() {
    counters.InterlockedAdd(0, 1);
}
