#pragma once
#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Texture.h"

namespace eng {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A UTF-8 label: "\n" breaks lines; with wrap on, long lines break at the node's width (any CJK
// character may start a new line; Latin words stay whole when they fit).
class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 28;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Best fit: a text that would overflow the node's rect is drawn smaller, down to minSize.
    bool bestFit = false;
    int minSize = 12;

    Text() { raycastTarget = false; }
    void SetText(std::string t) { text = std::move(t); }
    // The lines as laid out at the node's width (wrap) or as written.
    std::vector<std::string> Lines() const;
    // Size the laid-out text needs, in design units.
    Vec2 PreferredSize() const;
    // The font size the text is laid out at: fontSize, or with bestFit the largest size down to
    // minSize at which it fits the node's rect (minSize when none does).
    int FittedSize() const;
    // Where the laid-out text lies, in world units (the lines' block as aligned in the node).
    Rect Extent() const;

    void Draw(Canvas& canvas) const override;
    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "Text"; }

  private:
    // The lines as last drawn, kept until the text, its size or its width changes.
    struct Drawn {
        uint64_t generation = 0;
        int px = 0;
        float widthPx = -1;
        bool wrap = true;
        std::string text;
        std::vector<TexturePtr> lines;
        int lineHeight = 0;
    };
    mutable Drawn _drawn;
    // The fitted size, kept until the text, its sizes or the node's size change.
    struct Fit {
        uint64_t generation = 0;
        std::string text;
        int fontSize = 0, minSize = 0;
        bool wrap = true;
        float lineSpacing = 1.0f;
        Vec2 size{-1, -1};
        int fitted = 0;
    };
    mutable Fit _fit;
};

}  // namespace eng
