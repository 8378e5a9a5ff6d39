#pragma once
#include <cmath>
#include <cstdint>

class MyMath {
  public:
    // Smallest whole number not below value (saturating at the ends of the range; NaN gives 0).
    static int64_t CeilToLong(double value) {
        double c = std::ceil(value);
        if (std::isnan(c)) return 0;
        if (c >= 9.2233720368547758e18) return INT64_MAX;
        if (c <= -9.2233720368547758e18) return INT64_MIN;
        return static_cast<int64_t>(c);
    }
    static int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
    // a + b held at the ends of int: counters of a damaged or edited record must not wrap round.
    static int AddClamped(int a, int64_t b) {
        int64_t s = static_cast<int64_t>(a) + b;
        return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int>(s);
    }
    // The sign of v as -1, 0 or 1 (NaN gives 0).
    static float Normalize(float v) { return v < 0 ? -1.0f : v > 0 ? 1.0f : 0.0f; }
};
