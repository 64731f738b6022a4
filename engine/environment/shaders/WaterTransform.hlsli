// One in-place radix-2 transform without scaling over n elements spaced stride apart,
// starting at `first` in the real part's array (the imaginary part follows N x M on).
// The twiddles come from the table of length M; a longer row computes its own.
void WaterTransform(uint first, uint n, uint stride) {
    const uint im = nXxZ;
    uint log2n = 0;
    while ((1u << log2n) < n) ++log2n;
    for (uint i = 0; i < n; ++i) {
        const uint j = reversebits(i) >> (32 - log2n);
        if (j > i) {
            const uint a = first + i * stride, b = first + j * stride;
            const float tr = UAVBuffer[a], ti = UAVBuffer[a + im];
            UAVBuffer[a] = UAVBuffer[b];
            UAVBuffer[a + im] = UAVBuffer[b + im];
            UAVBuffer[b] = tr;
            UAVBuffer[b + im] = ti;
        }
    }
    for (uint span = 1; span < n; span *= 2) {
        for (uint start = 0; start < n; start += 2 * span) {
            for (uint j = 0; j < span; ++j) {
                float wr, wi;
                if (2 * span <= nResolutionZ) {
                    const uint entry = j * (nResolutionZ / (2 * span));
                    wr = TwiddleTableRowReal[entry];
                    wi = TwiddleTableRowImag[entry];
                } else {
                    sincos(-kWaterTwoPi * (float)j / (float)(2 * span), wi, wr);
                }
                const uint a = first + (start + j) * stride, b = first + (start + j + span) * stride;
                const float br = UAVBuffer[b], bi = UAVBuffer[b + im];
                const float ur = wr * br - wi * bi, ui = wr * bi + wi * br;
                const float ar = UAVBuffer[a], ai = UAVBuffer[a + im];
                UAVBuffer[b] = ar - ur;
                UAVBuffer[b + im] = ai - ui;
                UAVBuffer[a] = ar + ur;
                UAVBuffer[a + im] = ai + ui;
            }
        }
    }
}
