#pragma once
// The ring of recent pointer samples and the three smoothing filters of free-hand strokes.
#include <cstdint>

struct StrokePoint {
    double x = 0.0;
    double y = 0.0;
    float pressure = 1.0f;
};

struct RingSample {
    double x = 0.0;
    double y = 0.0;
    float pressure = 1.0f;
    float speed = 0.0f;  // 16 x distance to the previous sample / elapsed milliseconds
};

class SampleRing {
public:
    static constexpr int kSize = 64;

    void clear() { count_ = 0; }
    // Adds a sample; speed is computed from the previous sample and the elapsed milliseconds
    // (0 for the first sample or when no time elapsed).
    void add(const StrokePoint& p, uint32_t elapsedMs);
    // Adds a copy of p with speed 0.
    void addCopy(const StrokePoint& p);
    // Replaces the pressure of the newest sample.
    void replaceNewestPressure(float pressure);
    int64_t count() const { return count_; }
    // k-th newest sample, 0 = newest; k < min(count, kSize).
    const RingSample& newest(int k = 0) const { return slots_[(count_ - 1 - k) & (kSize - 1)]; }

private:
    RingSample slots_[kSize];
    int64_t count_ = 0;
};

// The smoothed target for window n (0..50, the n + 1 newest samples; clamped to what the ring
// holds) and type 0 (linear weights), 1 or 2 (speed-dependent Gaussian, sigma 50 or 25).
StrokePoint smoothTarget(const SampleRing& ring, int n, int type);
