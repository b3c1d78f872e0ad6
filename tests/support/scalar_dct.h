#pragma once
// The forward DCT of the JPEG tests straight from its definition: the AAN butterflies on one line of
// eight samples `step` apart, one scalar floating-point operation at a time, in the encoder's order.

inline void scalarDctPass(float* p, int step)
{
    float tmp0 = p[0] + p[7 * step], tmp7 = p[0] - p[7 * step];
    float tmp1 = p[step] + p[6 * step], tmp6 = p[step] - p[6 * step];
    float tmp2 = p[2 * step] + p[5 * step], tmp5 = p[2 * step] - p[5 * step];
    float tmp3 = p[3 * step] + p[4 * step], tmp4 = p[3 * step] - p[4 * step];
    float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    p[0] = tmp10 + tmp11;
    p[4 * step] = tmp10 - tmp11;
    float z1 = (tmp12 + tmp13) * 0.707106781f;
    p[2 * step] = tmp13 + z1;
    p[6 * step] = tmp13 - z1;
    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    float z5 = (tmp10 - tmp12) * 0.382683433f;
    float z2 = 0.541196100f * tmp10 + z5;
    float z4 = 1.306562965f * tmp12 + z5;
    float z3 = tmp11 * 0.707106781f;
    float z11 = tmp7 + z3, z13 = tmp7 - z3;
    p[5 * step] = z13 + z2;
    p[3 * step] = z13 - z2;
    p[step] = z11 + z4;
    p[7 * step] = z11 - z4;
}
