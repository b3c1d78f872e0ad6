/*
 * Keeps the latest pointer samples in a ring and averages them into one target point. Samples
 * carry the speed measured on arrival, which the Gaussian filters use to let older samples fade
 * sooner in fast strokes.
 */
#include "paint/smoothing.h"

#include <algorithm>
#include <cmath>

void SampleRing::add(const StrokePoint& p, uint32_t elapsedMs)
{
    RingSample s;
    s.x = p.x;
    s.y = p.y;
    s.pressure = p.pressure;
    s.speed = 0.0f;
    if (count_ > 0 && elapsedMs > 0) {
        // The previous sample must be read before count_ advances. Moving 10 pixels in 8 ms gives
        // a speed of 16 * 10 / 8 = 20.
        const RingSample& prev = newest();
        const double dx = p.x - prev.x, dy = p.y - prev.y;
        s.speed = float(16 * std::sqrt(dx * dx + dy * dy) / elapsedMs);
    }
    // count_ keeps growing and the mask picks the slot, so the 65th sample overwrites the first.
    slots_[count_ & (kSize - 1)] = s;
    ++count_;
}

void SampleRing::addCopy(const StrokePoint& p)
{
    RingSample s;
    s.x = p.x;
    s.y = p.y;
    s.pressure = p.pressure;
    s.speed = 0.0f;
    slots_[count_ & (kSize - 1)] = s;
    ++count_;
}

void SampleRing::replaceNewestPressure(float pressure)
{
    if (count_ > 0) slots_[(count_ - 1) & (kSize - 1)].pressure = pressure;
}

StrokePoint smoothTarget(const SampleRing& ring, int n, int type)
{
    StrokePoint out;
    if (ring.count() == 0) return out;
    const RingSample& last = ring.newest();
    // The ring holds at least one sample here, so the upper bound is never negative.
    n = std::clamp(n, 0, int(std::min<int64_t>(ring.count(), SampleRing::kSize)) - 1);
    if (n == 0) {
        out.x = last.x;
        out.y = last.y;
        out.pressure = last.pressure;
        return out;
    }
    double sx = 0, sy = 0, sp = 0, sw = 0;
    if (type == 0) {
        for (int k = 0; k <= n; ++k) {
            const RingSample& s = ring.newest(k);
            const double w = n + 1 - k;  // newest n + 1, oldest 1
            sx += w * s.x;
            sy += w * s.y;
            sp += w * s.pressure;
            sw += w;
        }
    } else {
        const double sigma = type == 1 ? 50.0 : 25.0;
        const double twoSigma2 = 2 * sigma * sigma;
        double d = 0;
        for (int k = 0; k <= n; ++k) {
            const RingSample& s = ring.newest(k);
            // d sums the speeds from the newest sample back, its own included, so weights never
            // rise with age. At d = 50 the weight is about 0.61 for sigma 50 and 0.14 for sigma
            // 25.
            d += s.speed;
            const double w = std::exp(-(d * d) / twoSigma2);
            sx += w * s.x;
            sy += w * s.y;
            sp += w * s.pressure;
            sw += w;
        }
    }
    // Written as a negation so that a NaN sum is caught too.
    if (!(sw > 0) || !std::isfinite(sx) || !std::isfinite(sy)) {
        // Every weight vanished (extreme speed): follow the newest sample.
        out.x = last.x;
        out.y = last.y;
        out.pressure = last.pressure;
        return out;
    }
    out.x = sx / sw;
    out.y = sy / sw;
    out.pressure = float(sp / sw);
    return out;
}
