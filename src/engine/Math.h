/*
 * Plain float values for positions, sizes and colours, passed by value and holding no shared
 * state. Vec2 carries the arithmetic, Rect builds its hit test on two Vec2 values, and Color
 * stores channels as fractions where 1 is full.
 */
#pragma once
// Small value types of the design canvas: y up, units of the 750 x 1334 canvas.
#include <cmath>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Multiplies per axis, which is how a scale is applied: (30, 10) * (2, 3) gives (60, 30).
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // t is not clamped: from (0, 0) to (10, 20), t = 1.5 overshoots to (15, 30).
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // 0xRRGGBB or 0xRRGGBBAA
    static constexpr Color Hex(unsigned rgb, float alpha = 1) {
        return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, alpha};
    }
};

// Axis-aligned rectangle by centre and size (canvas units, y up).
struct Rect {
    Vec2 center;
    Vec2 size;
    // Edges count as inside: centre x 10 with width 20 accepts 0 through 20. A negative size
    // contains nothing.
    bool Contains(Vec2 p) const {
        return std::fabs(p.x - center.x) <= size.x * 0.5f && std::fabs(p.y - center.y) <= size.y * 0.5f;
    }
};

}  // namespace eng
