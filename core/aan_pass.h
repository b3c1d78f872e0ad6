#pragma once
// One pass of the AAN forward DCT over eight vectors whose lanes are independent lines of eight
// samples (d[k]: the k-th sample of every line), for any vector type with lane-wise float arithmetic
// (the compiler's vector types); each lane sees the same scalar operations in the same order.
#include "core/forward_dct.h"

template <class V>
__attribute__((always_inline)) inline void aanPass(V d[8])
{
    const V tmp0 = d[0] + d[7], tmp7 = d[0] - d[7];
    const V tmp1 = d[1] + d[6], tmp6 = d[1] - d[6];
    const V tmp2 = d[2] + d[5], tmp5 = d[2] - d[5];
    const V tmp3 = d[3] + d[4], tmp4 = d[3] - d[4];

    const V tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const V tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    d[0] = tmp10 + tmp11;
    d[4] = tmp10 - tmp11;
    const V z1 = (tmp12 + tmp13) * kDctC707;
    d[2] = tmp13 + z1;
    d[6] = tmp13 - z1;

    const V odd10 = tmp4 + tmp5, odd11 = tmp5 + tmp6, odd12 = tmp6 + tmp7;
    const V z5 = (odd10 - odd12) * kDctC382;
    const V z2 = kDctC541 * odd10 + z5;
    const V z4 = kDctC1306 * odd12 + z5;
    const V z3 = odd11 * kDctC707;
    const V z11 = tmp7 + z3, z13 = tmp7 - z3;
    d[5] = z13 + z2;
    d[3] = z13 - z2;
    d[1] = z11 + z4;
    d[7] = z11 - z4;
}
