/*
 * Lays out a UTF-8 label, measures it and draws it as one texture per line. Layout splits the text
 * at newlines and passes each paragraph to Wrap; FittedSize runs that layout at falling font
 * sizes, and Lines, PreferredSize and Draw start from the size it returns. Measuring is done at
 * scale 1, while Draw lays the text out again at the canvas's pixel scale. The fitted size and the
 * rendered lines sit in mutable members beside a copy of the inputs they came from, so these const
 * methods do write to the object.
 */
#include "engine/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/Fonts.h"

namespace eng {
namespace {

// Bytes in a sequence, judged by its first byte: 0xE4 >> 4 is 14, so three. A stray continuation
// byte counts as one, which keeps Wrap moving forward.
size_t Utf8Len(unsigned char c) {
    return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
}

// Breaks one paragraph so that each line fits maxWidth pixels.
void Wrap(const std::string& para, int px, float maxWidth, std::vector<std::string>& out) {
    // A width of zero or less means no limit; Lines passes 0 for a label without a node.
    if (maxWidth <= 0 || Fonts::LineWidth(para, px) <= maxWidth) {
        out.push_back(para);
        return;
    }
    std::string line;
    size_t lastSpace = std::string::npos;  // in line
    for (size_t i = 0; i < para.size();) {
        size_t n = std::min(Utf8Len(static_cast<unsigned char>(para[i])), para.size() - i);
        std::string ch = para.substr(i, n);
        std::string trial = line + ch;
        // An empty line takes any character, however wide, so a very narrow node gets one
        // character a line instead of looping or leaving blank lines.
        if (!line.empty() && Fonts::LineWidth(trial, px) > maxWidth) {
            // The space that overflows is itself the break and goes into neither line.
            if (ch == " ") {
                out.push_back(line);
                line.clear();
                lastSpace = std::string::npos;
                i += n;
                continue;
            }
            // With "hello wor" and an overflowing "l", the break falls at the space: "hello" goes
            // out and "worl" carries on. A multi-byte character, or a word with no space before it
            // on the line, breaks right here.
            bool latin = n == 1 && lastSpace != std::string::npos;
            if (latin) {
                // Keep the word whole: break at the last space.
                out.push_back(line.substr(0, lastSpace));
                line = line.substr(lastSpace + 1) + ch;
            } else {
                out.push_back(line);
                line = ch;
            }
            // The old offset pointed into the line just pushed, and the new line holds no space
            // yet.
            lastSpace = std::string::npos;
        } else {
            if (ch == " ") lastSpace = line.size();
            line = trial;
        }
        i += n;
    }
    out.push_back(line);
}

int PixelSize(int fontSize, float scale) {
    return std::max(1, static_cast<int>(std::lround(fontSize * scale)));
}

// Width and height of the lines laid out at px, in pixels.
Vec2 BlockSize(const std::vector<std::string>& lines, int px, float lineSpacing) {
    float w = 0;
    for (auto& l : lines) w = std::max(w, static_cast<float>(Fonts::LineWidth(l, px)));
    return {w, Fonts::LineHeight(px) * lineSpacing * lines.size()};
}

// Empty paragraphs stay as empty lines: "a\n\nb" gives three lines, and an empty text gives one.
std::vector<std::string> Layout(const Text& t, int px, float maxWidthPx) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = t.text.find('\n', start);
        std::string para = t.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (t.wrap)
            Wrap(para, px, maxWidthPx, lines);
        else
            lines.push_back(para);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::string> Text::Lines() const {
    float width = node() ? node()->size.x : 0;
    return Layout(*this, PixelSize(FittedSize(), 1), width);
}

Vec2 Text::PreferredSize() const {
    return BlockSize(Lines(), PixelSize(FittedSize(), 1), lineSpacing);
}

int Text::FittedSize() const {
    Node* n = node();
    if (!bestFit || !n || text.empty()) return fontSize;
    auto& f = _fit;
    // Each input of the fitting is compared here and stored below; a new one must be added in both
    // places, or a stale size is returned.
    if (f.generation == Fonts::Generation() && f.text == text && f.fontSize == fontSize &&
        f.minSize == minSize && f.wrap == wrap && f.lineSpacing == lineSpacing && f.size.x == n->size.x &&
        f.size.y == n->size.y)
        return f.fitted;
    // A minSize above fontSize is cut down to it, so sizes 28 and 40 give 28 and the loop doesn't
    // run.
    int low = std::min(std::max(1, minSize), fontSize);
    int fitted = low;
    // Tried from the top: a label fits at its own size far more often than not.
    for (int s = fontSize; s > low; --s) {
        Vec2 b = BlockSize(Layout(*this, s, n->size.x), s, lineSpacing);
        // Half a unit of slack absorbs rounding. The lowest size is never measured; it is the
        // answer when all larger ones fail.
        if (b.x <= n->size.x + 0.5f && b.y <= n->size.y + 0.5f) {
            fitted = s;
            break;
        }
    }
    f = {Fonts::Generation(), text, fontSize, minSize, wrap, lineSpacing, n->size, fitted};
    return fitted;
}

Rect Text::Extent() const {
    Node* n = node();
    if (!n) return {};
    Rect r = n->WorldRect();
    if (text.empty()) return {r.center, {0, 0}};
    Vec2 ws = n->WorldScale();
    float kx = std::fabs(ws.x), ky = std::fabs(ws.y);
    Vec2 b = PreferredSize();  // local units
    b = {b.x * kx, b.y * ky};
    // Relies on TextAnchor listing three rows of three: LowerCenter is 7, so row 2, column 1. Draw
    // does the same.
    int a = static_cast<int>(alignment);
    int row = a / 3, col = a % 3;
    float top = row == 0   ? r.center.y + r.size.y * 0.5f
                : row == 1 ? r.center.y + b.y * 0.5f
                           : r.center.y - r.size.y * 0.5f + b.y;
    float left = col == 0   ? r.center.x - r.size.x * 0.5f
                 : col == 1 ? r.center.x - b.x * 0.5f
                            : r.center.x + r.size.x * 0.5f - b.x;
    return {{left + b.x * 0.5f, top - b.y * 0.5f}, b};
}

void Text::Draw(Canvas& canvas) const {
    if (text.empty()) return;
    Node* n = node();
    Color c = DrawColor();
    if (gray) {
        float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
        c = {l, l, l, c.a};
    }
    if (c.a <= 0) return;
    Rect r = n->WorldRect();
    Vec2 ws = n->WorldScale();
    float k = canvas.scale() * std::fabs(ws.y);  // pixels per design unit of this label
    if (k <= 0) return;
    // Fitted in design units first, then scaled: size 20 at k = 1.5 is rendered at 30 pixels.
    int px = PixelSize(FittedSize(), k);
    float widthPx = r.size.x * canvas.scale();
    // Laid out and rendered once per change, not every frame.
    auto& cache = _drawn;
    // Colour, alignment and line spacing are missing from this key because they are applied below,
    // after the cached lines.
    if (cache.generation != Fonts::Generation() || cache.px != px || cache.widthPx != widthPx ||
        cache.wrap != wrap || cache.text != text) {
        cache.generation = Fonts::Generation();
        cache.px = px;
        cache.widthPx = widthPx;
        cache.wrap = wrap;
        cache.text = text;
        cache.lines.clear();
        for (auto& line : Layout(*this, px, widthPx)) cache.lines.push_back(Fonts::RenderLine(line, px));
        cache.lineHeight = Fonts::LineHeight(px);
    }
    float lineH = cache.lineHeight * lineSpacing / canvas.scale();  // world units
    float blockH = lineH * cache.lines.size();
    int a = static_cast<int>(alignment);
    int row = a / 3, col = a % 3;
    float top = row == 0   ? r.center.y + r.size.y * 0.5f
                : row == 1 ? r.center.y + blockH * 0.5f
                           : r.center.y - r.size.y * 0.5f + blockH;
    float left = r.center.x - r.size.x * 0.5f, right = r.center.x + r.size.x * 0.5f;
    for (size_t i = 0; i < cache.lines.size(); ++i, top -= lineH) {
        const TexturePtr& t = cache.lines[i];
        // A line without a texture still takes up its height, as the loop header lowers top.
        if (!t) continue;
        float w = t->width() / canvas.scale();
        float x = col == 0 ? left : col == 1 ? r.center.x - w * 0.5f : right - w;
        canvas.DrawTextureAt(t, {x, top}, 1.f / canvas.scale(), c);
    }
}

// The caches are not copied; the clone fills its own on first use.
std::unique_ptr<Component> Text::Clone() const {
    auto t = std::make_unique<Text>();
    CopyGraphicTo(*t);
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->wrap = wrap;
    t->lineSpacing = lineSpacing;
    t->bestFit = bestFit;
    t->minSize = minSize;
    return t;
}

}  // namespace eng
