#pragma once
// The pressure response table: entry i = (i / 255) ^ e for the brush's pressure setting p.

class PressureCurve {
public:
    // Rebuilds the table unless it was last built for p (0..100; other values are clamped).
    void build(int p);
    float operator[](int i) const { return values_[i < 0 ? 0 : (i > 255 ? 255 : i)]; }
    int builtFor() const { return builtFor_; }
    // The exponent for a setting: 1 / (p * 0.0194 + 0.03) up to 50, 1 / ((p - 50) * 0.04 + 1) above.
    static double exponentFor(int p);

private:
    float values_[256] = {};
    int builtFor_ = -1;  // none yet
};
