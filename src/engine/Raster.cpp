/*
 * Composes pictures and colours into a target's pixel rows. Fill, Blit and BlitStretched clip
 * their box to the target, then work row by row, copying where the result is plainly the source
 * and handing the rest to FillRow or BlendRow. Those two run the widest vector loop available,
 * then the four-pixel one, then a scalar tail, passing the index i along. The blending must round
 * alike in each loop, or a pixel's colour would depend on its place in the row. FindRuns prepares
 * the alpha runs that let Blit skip and copy; BlitStretched filters each row into a scratch line
 * first.
 */
#include "engine/Raster.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace eng::raster {
namespace {

// floor(x / 255) for 0 <= x <= 255 * 255.
inline uint32_t Div255(uint32_t x) {
    // At the ends: 254 gives 255 >> 8 = 0, 255 gives 256 >> 8 = 1, and 65025 gives (65025 + 1 +
    // 254) >> 8 = 255.
    return (x + 1 + (x >> 8)) >> 8;
}

// One pixel, scalar: the reference the vector paths agree with bit for bit.
inline void BlendPixel(uint8_t* d, const uint8_t* s, const Paint& p, bool modulate) {
    uint32_t r = s[0], g = s[1], b = s[2], a = s[3];
    if (modulate) {
        r = Div255(r * p.r), g = Div255(g * p.g), b = Div255(b * p.b), a = Div255(a * p.a);
    }
    // The weights add up to 256, so white stays 255. Greying comes after the tint, as in the
    // vector loops.
    if (p.gray) r = g = b = (r * 77 + g * 150 + b * 29) >> 8;
    if (a == 0) return;
    if (a == 255) {
        d[0] = static_cast<uint8_t>(r), d[1] = static_cast<uint8_t>(g), d[2] = static_cast<uint8_t>(b),
        d[3] = 255;
        return;
    }
    uint32_t ia = 255 - a;
    // Each product is floored on its own, as in Blend2: r 200 at alpha 128 over 100 gives 100 + 49
    // = 149, where dividing the sum once would give 150. The two parts are at most a and 255 - a,
    // so the byte cannot overflow.
    d[0] = static_cast<uint8_t>(Div255(r * a) + Div255(d[0] * ia));
    d[1] = static_cast<uint8_t>(Div255(g * a) + Div255(d[1] * ia));
    d[2] = static_cast<uint8_t>(Div255(b * a) + Div255(d[2] * ia));
    d[3] = static_cast<uint8_t>(a + Div255(d[3] * ia));
}

#if defined(__SSE2__)
inline __m128i Div255(__m128i x) {
    // x · 0x8081 / 2^23 is floor(x / 255) for every 16-bit x.
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Two pixels as eight 16-bit lanes: s blended over d by s's alpha (lanes 3 and 7).
inline __m128i Blend2(__m128i s, __m128i d) {
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    // 0xff picks lane 3 of each half four times, so each pixel's alpha stands beside all of its
    // own channels.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    __m128i src = _mm_or_si128(s, alphaLanes);  // the alpha written is a + d·(255−a)/255
    __m128i ia = _mm_sub_epi16(full, a);
    return _mm_add_epi16(Div255(_mm_mullo_epi16(src, a)), Div255(_mm_mullo_epi16(d, ia)));
}

// Two pixels' colour lanes greyed: (r·77 + g·150 + b·29) / 256, alpha kept.
inline __m128i Gray2(__m128i x) {
    const __m128i weights = _mm_set_epi16(0, 29, 150, 77, 0, 29, 150, 77);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    // Each pixel becomes two 32-bit sums, r·77 + g·150 and b·29 + a·0. The 0xb1 shuffle swaps
    // them, so that adding leaves the full total in both.
    __m128i m = _mm_madd_epi16(x, weights);
    __m128i lum = _mm_srli_epi32(_mm_add_epi32(m, _mm_shuffle_epi32(m, 0xb1)), 8);
    lum = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lum, 0), 0);
    return _mm_or_si128(_mm_andnot_si128(alphaLanes, lum), _mm_and_si128(alphaLanes, x));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same sums eight pixels at a time on processors that have AVX2 (chosen when the program runs).
#define PINTU_AVX2 1
// The AVX2 functions below may be called only when this is true: they are compiled for AVX2
// whatever the build targets, and a processor without it cannot run them. The static keeps the
// answer after the first call.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) inline __m256i Div255x(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) inline __m256i Blend4(__m256i s, __m256i d) {
    const __m256i alphaLanes = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i full = _mm256_set1_epi16(255);
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff);
    __m256i src = _mm256_or_si256(s, alphaLanes);
    __m256i ia = _mm256_sub_epi16(full, a);
    return _mm256_add_epi16(Div255x(_mm256_mullo_epi16(src, a)), Div255x(_mm256_mullo_epi16(d, ia)));
}

// Two pixels' colour lanes greyed: (r·77 + g·150 + b·29) / 256, alpha kept.
__attribute__((target("avx2"))) inline __m256i Gray4(__m256i x) {
    const __m256i weights = _mm256_set_epi16(0, 29, 150, 77, 0, 29, 150, 77, 0, 29, 150, 77, 0, 29, 150, 77);
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    __m256i m = _mm256_madd_epi16(x, weights);
    __m256i lum = _mm256_srli_epi32(_mm256_add_epi32(m, _mm256_shuffle_epi32(m, 0xb1)), 8);
    lum = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lum, 0), 0);
    return _mm256_or_si256(_mm256_andnot_si256(alphaLanes, lum), _mm256_and_si256(alphaLanes, x));
}

// Pixels from 0 up to the returned count are drawn (a multiple of 8).
__attribute__((target("avx2"))) int BlendRow8(uint8_t* d, const uint8_t* s, int n, const Paint& p,
                                              bool modulate) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i tint =
        _mm256_set_epi16(p.a, p.b, p.g, p.r, p.a, p.b, p.g, p.r, p.a, p.b, p.g, p.r, p.a, p.b, p.g, p.r);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
        __m256i slo = zero, shi = zero;
        // Widening to 16 bits is needed here only to multiply or grey. Otherwise it waits until
        // the two shortcuts below have failed, since they need just the packed bytes.
        if (modulate || p.gray) {
            slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
            if (modulate) {
                slo = Div255x(_mm256_mullo_epi16(slo, tint));
                shi = Div255x(_mm256_mullo_epi16(shi, tint));
            }
            if (p.gray) slo = Gray4(slo), shi = Gray4(shi);
            sv = _mm256_packus_epi16(slo, shi);
        }
        // The alpha is tested after the tint: an opaque source drawn with p.a 128 must be blended.
        // In a little-endian 32-bit lane the A byte is the top one, hence the mask.
        __m256i alpha = _mm256_and_si256(sv, alphaMask);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), sv);
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
        if (!modulate && !p.gray) slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        // Unpacking and packing both work per 128-bit half: lo holds pixels 0, 1, 4, 5 and hi
        // holds 2, 3, 6, 7, and the pack puts them back in their order.
        __m256i lo = Blend4(slo, _mm256_unpacklo_epi8(dv, zero));
        __m256i hi = Blend4(shi, _mm256_unpackhi_epi8(dv, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

__attribute__((target("avx2"))) int FillRow8(uint8_t* d, int n, const uint32_t add[4], uint32_t ia) {
    const __m256i zero = _mm256_setzero_si256();
    short a0 = static_cast<short>(add[0]), a1 = static_cast<short>(add[1]), a2 = static_cast<short>(add[2]),
          a3 = static_cast<short>(add[3]);
    const __m256i addv = _mm256_set_epi16(a3, a2, a1, a0, a3, a2, a1, a0, a3, a2, a1, a0, a3, a2, a1, a0);
    const __m256i iav = _mm256_set1_epi16(static_cast<short>(ia));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        // The sum stays within a byte: the target's share is at most ia = 255 - a and add at most
        // a, so the saturating pack changes nothing.
        __m256i lo = _mm256_add_epi16(Div255x(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), iav)), addv);
        __m256i hi = _mm256_add_epi16(Div255x(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), iav)), addv);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#endif

void BlendRow(uint8_t* d, const uint8_t* s, int n, const Paint& p) {
    // A tint of 255 leaves a channel as it is, floor(x · 255 / 255) = x, so the multiplication can
    // be skipped when all four are 255.
    bool modulate = p.r != 255 || p.g != 255 || p.b != 255 || p.a != 255;
    int i = 0;
#if defined(PINTU_AVX2)
    // Each loop goes on from where the last one stopped: for n = 15 with AVX2, eight pixels are
    // drawn here, four by the SSE2 loop and three by BlendPixel.
    if (n >= 8 && HasAvx2()) i = BlendRow8(d, s, n, p, modulate);
#endif
#if defined(__SSE2__)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
        const __m128i tint = _mm_set_epi16(p.a, p.b, p.g, p.r, p.a, p.b, p.g, p.r);
        for (; i + 4 <= n; i += 4) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
            __m128i slo = zero, shi = zero;
            if (modulate || p.gray) {
                slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
                if (modulate) {
                    slo = Div255(_mm_mullo_epi16(slo, tint));
                    shi = Div255(_mm_mullo_epi16(shi, tint));
                }
                if (p.gray) slo = Gray2(slo), shi = Gray2(shi);
                sv = _mm_packus_epi16(slo, shi);
            }
            __m128i alpha = _mm_and_si128(sv, alphaMask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), sv);
                continue;
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;
            if (!modulate && !p.gray) slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
            __m128i lo = Blend2(slo, _mm_unpacklo_epi8(dv, zero));
            __m128i hi = Blend2(shi, _mm_unpackhi_epi8(dv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; i < n; ++i) BlendPixel(d + i * 4, s + i * 4, p, modulate);
}

void FillRow(uint8_t* d, int n, const uint8_t c[4], uint8_t a) {
    // What the colour adds, the same in every pixel; the alpha channel's "colour" is 255.
    uint32_t add[4] = {Div255(c[0] * a), Div255(c[1] * a), Div255(c[2] * a), a};
    uint32_t ia = 255u - a;
    int i = 0;
#if defined(PINTU_AVX2)
    if (n >= 8 && HasAvx2()) i = FillRow8(d, n, add, ia);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i addv =
        _mm_set_epi16(static_cast<short>(add[3]), static_cast<short>(add[2]), static_cast<short>(add[1]),
                      static_cast<short>(add[0]), static_cast<short>(add[3]), static_cast<short>(add[2]),
                      static_cast<short>(add[1]), static_cast<short>(add[0]));
    const __m128i iav = _mm_set1_epi16(static_cast<short>(ia));
    for (; i + 4 <= n; i += 4) {
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        __m128i lo = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), iav)), addv);
        __m128i hi = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), iav)), addv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        uint8_t* p = d + i * 4;
        for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(add[k] + Div255(p[k] * ia));
    }
}

// A box wholly outside comes back inverted: x from -10 to -5 gives x0 = 0, x1 = -5. Callers must
// ask empty() before using its width or its rows.
Box Inside(const Target& t, Box b) {
    return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, t.width), std::min(b.y1, t.height)};
}

}  // namespace

void Fill(const Target& t, Box box, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Box in = Inside(t, box);
    if (in.empty() || a == 0) return;
    int n = in.x1 - in.x0;
    uint8_t c[4] = {r, g, b, 255};
    for (int y = in.y0; y < in.y1; ++y) {
        uint8_t* row = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + in.x0 * 4;
        if (a == 255) {
            uint32_t word;
            std::memcpy(&word, c, 4);
            std::fill_n(reinterpret_cast<uint32_t*>(row), n, word);
        } else {
            FillRow(row, n, c, a);
        }
    }
}

// Each row's runs cover it from 0 to width without gaps or overlaps, in rising x, and neighbours
// differ in kind. rowStart gets one entry more than there are rows, so that rowStart[y + 1] also
// ends the last one.
Runs FindRuns(const uint8_t* pixels, int pitch, int width, int height) {
    // Runs shorter than this are blended with their neighbours: the switch costs more than it saves.
    constexpr int kShortest = 8;
    Runs out;
    out.rowStart.reserve(static_cast<size_t>(height) + 1);
    std::vector<Runs::Run> row;
    for (int y = 0; y < height; ++y) {
        out.rowStart.push_back(static_cast<uint32_t>(out.runs.size()));
        const uint8_t* p = pixels + static_cast<ptrdiff_t>(y) * pitch + 3;
        row.clear();
        for (int x = 0; x < width;) {
            auto kindOf = [](uint8_t a) {
                return a == 0 ? Runs::kClear : a == 255 ? Runs::kOpaque : Runs::kMixed;
            };
            Runs::Kind k = kindOf(p[x * 4]);
            int end = x + 1;
            while (end < width && kindOf(p[end * 4]) == k) ++end;
            // A short run is renamed mixed before the merge, so it joins mixed neighbours: 20
            // clear, 3 opaque, 5 mixed and 40 opaque pixels become clear [0, 20), mixed [20, 28),
            // opaque [28, 68). The drawn result stays the same, as BlendRow handles clear and
            // opaque pixels too.
            if (k != Runs::kMixed && end - x < kShortest) k = Runs::kMixed;
            if (!row.empty() && row.back().kind == k)
                row.back().x1 = end;
            else
                row.push_back({x, end, k});
            x = end;
        }
        out.runs.insert(out.runs.end(), row.begin(), row.end());
    }
    out.rowStart.push_back(static_cast<uint32_t>(out.runs.size()));
    return out;
}

Box OpaqueCore(const Runs& runs, int width, int height) {
    if (width <= 0 || height <= 0 || runs.rowStart.size() != static_cast<size_t>(height) + 1) return {};
    auto opaqueAcross = [&](int y, int x0, int x1) {
        // One run has to span the whole stretch. That is enough, because FindRuns never leaves two
        // opaque runs side by side.
        for (uint32_t i = runs.rowStart[y]; i < runs.rowStart[y + 1]; ++i) {
            const Runs::Run& r = runs.runs[i];
            if (r.kind == Runs::kOpaque && r.x0 <= x0 && r.x1 >= x1) return true;
        }
        return false;
    };
    // The width is settled by the middle row alone and then held while the box grows up and down
    // until a row fails. The result need not be the largest opaque rect: one notched row stops the
    // growth even if full rows follow.
    int mid = height / 2, cx = width / 2;
    Box core;
    for (uint32_t i = runs.rowStart[mid]; i < runs.rowStart[mid + 1]; ++i) {
        const Runs::Run& r = runs.runs[i];
        if (r.kind == Runs::kOpaque && r.x0 <= cx && cx < r.x1) core = {r.x0, mid, r.x1, mid + 1};
    }
    if (core.empty()) return {};
    while (core.y0 > 0 && opaqueAcross(core.y0 - 1, core.x0, core.x1)) --core.y0;
    while (core.y1 < height && opaqueAcross(core.y1, core.x0, core.x1)) ++core.y1;
    return core;
}

void Blit(const Target& t, Box box, const uint8_t* pixels, int pitch, int px, int py, const Paint& paint,
          const Runs* runs) {
    Box in = Inside(t, box);
    if (in.empty() || paint.a == 0) return;
    // Whatever clipping cut off the left and top is skipped in the picture too: a box starting at
    // x = -3 with px = 0 is drawn from x = 0 with px = 3.
    px += in.x0 - box.x0;
    py += in.y0 - box.y0;
    int n = in.x1 - in.x0;
    bool copy = !paint.gray && paint.r == 255 && paint.g == 255 && paint.b == 255 && paint.a == 255;
    for (int y = in.y0; y < in.y1; ++y, ++py) {
        uint8_t* row = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + in.x0 * 4;
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(py) * pitch + px * 4;
        if (copy && paint.opaque) {
            std::memcpy(row, src, static_cast<size_t>(n) * 4);
            continue;
        }
        // Without runs, or for a row past their end, the whole row is blended; the pixels come out
        // the same.
        if (!runs || static_cast<size_t>(py) + 1 >= runs->rowStart.size()) {
            BlendRow(row, src, n, paint);
            continue;
        }
        for (uint32_t i = runs->rowStart[py]; i < runs->rowStart[py + 1]; ++i) {
            const Runs::Run& r = runs->runs[i];
            // Runs count columns of the picture, so they are cut to the visible part [px, px + n):
            // with px = 20 and n = 50 the run [10, 40) leaves [20, 40), drawn at the row's start.
            int x0 = std::max(r.x0, px), x1 = std::min(r.x1, px + n);
            if (x0 >= x1 || r.kind == Runs::kClear) continue;
            uint8_t* d = row + (x0 - px) * 4;
            const uint8_t* s = src + (x0 - px) * 4;
            if (r.kind == Runs::kOpaque && copy)
                std::memcpy(d, s, static_cast<size_t>(x1 - x0) * 4);
            else
                BlendRow(d, s, x1 - x0, paint);
        }
    }
}

namespace {

// Where the target pixel c of n falls in a source of size m (16.16, pixel centres lined up),
// clamped inside it: the left (top) source pixel, the next one and the weight of the next (0..256).
struct Tap {
    int a, b;
    uint32_t w;
};
Tap TapAt(int c, int n, int m) {
    // Maps the centre of target pixel c: (c + 1/2) · m / n - 1/2, in 16.16. For m = 2 and n = 4, c
    // = 1 gives 49152 - 32768 = 16384, a quarter: pixel 0, then pixel 1 with weight 64. c = 0
    // comes out negative and is clamped to pixel 0, weight 0.
    int64_t u = ((2 * int64_t(c) + 1) * m * 32768) / n - 32768;
    u = std::clamp<int64_t>(u, 0, int64_t(m - 1) << 16);
    int a = static_cast<int>(u >> 16);
    // At the last pixel the neighbour is that pixel again, so nothing outside the part is read.
    return {a, std::min(a + 1, m - 1), static_cast<uint32_t>((u >> 8) & 255)};
}

}  // namespace

void BlitStretched(const Target& t, Box box, const uint8_t* pixels, int pitch, const Stretch& s,
                   const Paint& paint) {
    if (s.sw <= 0 || s.sh <= 0 || s.dw <= 0 || s.dh <= 0 || paint.a == 0) return;
    // Cutting the box to the stretched rect first keeps the c values below within 0 .. dw - 1 and
    // 0 .. dh - 1.
    Box in = Inside(t, {std::max(box.x0, s.dx), std::max(box.y0, s.dy), std::min(box.x1, s.dx + s.dw),
                        std::min(box.y1, s.dy + s.dh)});
    if (in.empty()) return;
    int n = in.x1 - in.x0;
    // Kept from call to call: a frame allocates nothing.
    thread_local std::vector<uint8_t> line;
    thread_local std::vector<Tap> columns;
    line.resize(static_cast<size_t>(n) * 4);
    columns.resize(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        int c = in.x0 + x - s.dx;
        // Mirroring the target column flips the picture: with dw = 10, column 0 samples where
        // column 9 otherwise would.
        columns[static_cast<size_t>(x)] = TapAt(s.flipX ? s.dw - 1 - c : c, s.dw, s.sw);
    }
    // Filtering keeps a fully opaque picture opaque, since the weights add up to the full scale,
    // so the finished line can be copied as Blit copies a row.
    bool copy =
        paint.opaque && !paint.gray && paint.r == 255 && paint.g == 255 && paint.b == 255 && paint.a == 255;
    for (int y = in.y0; y < in.y1; ++y) {
        int c = y - s.dy;
        Tap v = TapAt(s.flipY ? s.dh - 1 - c : c, s.dh, s.sh);
        const uint8_t* r0 = pixels + static_cast<ptrdiff_t>(s.sy + v.a) * pitch + s.sx * 4;
        const uint8_t* r1 = pixels + static_cast<ptrdiff_t>(s.sy + v.b) * pitch + s.sx * 4;
        uint32_t wy = v.w, wy0 = 256 - wy;
        uint8_t* o = line.data();
        int x = 0;
#if defined(__SSE2__)
        {
            const __m128i zero = _mm_setzero_si128();
            // Pairs of wy0 and wy, to match top and bottom interleaved by unpacklo: madd then
            // gives top · wy0 + bottom · wy for each channel.
            const __m128i wv = _mm_set_epi16(short(wy), short(wy0), short(wy), short(wy0), short(wy),
                                             short(wy0), short(wy), short(wy0));
            auto px = [&](const uint8_t* p) {
                int32_t v;
                std::memcpy(&v, p, 4);
                return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
            };
            for (; x < n; ++x, o += 4) {
                const Tap& h = columns[static_cast<size_t>(x)];
                const __m128i w0 = _mm_set1_epi16(short(256 - h.w)), w1 = _mm_set1_epi16(short(h.w));
                // Across, halved to stay within signed 16 bits; then down, in 32 bits.
                __m128i top = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(px(r0 + h.a * 4), w0),
                                                           _mm_mullo_epi16(px(r0 + h.b * 4), w1)),
                                             1);
                __m128i bottom = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(px(r1 + h.a * 4), w0),
                                                              _mm_mullo_epi16(px(r1 + h.b * 4), w1)),
                                                1);
                // Halving brought the largest value from 65280 to 32640, which madd reads as a
                // positive signed number. It also leaves 15 bits of scale instead of 16, so the
                // next line adds 2^14 and shifts by 15.
                __m128i sum = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), wv);
                sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 14)), 15);
                __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
                int32_t out = _mm_cvtsi128_si32(packed);
                std::memcpy(o, &out, 4);
            }
        }
#endif
        for (; x < n; ++x, o += 4) {
            const Tap& h = columns[static_cast<size_t>(x)];
            const uint8_t *p00 = r0 + h.a * 4, *p01 = r0 + h.b * 4, *p10 = r1 + h.a * 4, *p11 = r1 + h.b * 4;
            uint32_t wx = h.w, wx0 = 256 - wx;
            for (int k = 0; k < 4; ++k) {
                uint32_t top = p00[k] * wx0 + p01[k] * wx, bottom = p10[k] * wx0 + p11[k] * wx;
                // Both weights together scale by 65536, and adding half of that rounds to nearest:
                // 255 and 0 at equal weights across give 127.5, written as 128.
                o[k] = static_cast<uint8_t>((top * wy0 + bottom * wy + 32768) >> 16);
            }
        }
        uint8_t* row = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + in.x0 * 4;
        if (copy)
            std::memcpy(row, line.data(), static_cast<size_t>(n) * 4);
        else
            BlendRow(row, line.data(), n, paint);
    }
}

}  // namespace eng::raster
