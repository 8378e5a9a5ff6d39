#pragma once
// Drawing in canvas units (centre origin, y up), mapped to pixels by the display's scale and
// letterbox offset. Engine-internal: graphics draw through it. Drawing is recorded as a list of
// commands first and replayed onto the renderer after, so that a frame can be compared with the
// one before it and only the part that changed drawn again.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Sprite.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

// One recorded drawing command in output pixels.
struct DrawCommand {
    struct IRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
    };
    TexturePtr texture;  // null: a filled rect
    uint64_t textureVersion = 0;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    float dx = 0, dy = 0, dw = 0, dh = 0;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool gray = false;
    uint8_t lum = 0;  // the colour's grey level, for greyed pictures
    bool flipX = false, flipY = false;
    bool clipped = false;
    double angle = 0;
    IRect clip;    // when clipped
    IRect bounds;  // the pixels it may touch (clip applied)
    const void* owner = nullptr;
    uint32_t seq = 0;  // its place among the owner's commands this frame
    uint64_t hash = 0;
    bool culled = false;  // outside the view or under an opaque command
    // Scaled or flipped with filtering as it is drawn, from the picture's own pixels (a window: no
    // scaled copy of the picture is kept), each pixel sampled from where it lies in the whole rect.
    bool filtered = false;
    // Drawn within any clip exactly as it is drawn whole (not turned; filtered, or neither scaled
    // nor flipped).
    bool exact() const {
        return !texture ||
               (angle == 0 &&
                (filtered || (!flipX && !flipY && sw == static_cast<int>(dw) && sh == static_cast<int>(dh))));
    }
};

class Canvas {
  public:
    // Prescale: pictures drawn scaled at the same size frame after frame are scaled once and
    // copied one to one (what a frame that draws only its changed parts needs).
    Canvas(std::vector<DrawCommand>& out, int outputWidth, int outputHeight, float scale, Vec2 offset,
           bool prescale = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    float scale() const { return _scale; }
    // The graphic the next commands belong to (a frame's commands are matched to the last one's
    // by owner and order).
    void SetOwner(const void* owner) {
        _owner = owner;
        _seq = 0;
    }

    // Fills the whole output, letterbox included.
    void Clear(Color c);
    void FillRect(Rect world, Color c);
    // The sprite over the rect; nine-sliced when it has borders.
    void DrawSprite(const Sprite& s, Rect world, Color c, bool gray, bool flipX = false, bool flipY = false);
    // Part of the sprite: the fraction (u0..u1, v0..v1 from its bottom-left) over the rect.
    void DrawSpritePart(const Sprite& s, float u0, float v0, float u1, float v1, Rect world, Color c,
                        bool gray);
    // The sprite rotated by angle degrees (counter-clockwise) about the rect's centre.
    void DrawSpriteRotated(const Sprite& s, Rect world, float angleDeg, Color c, bool gray,
                           bool flipX = false);
    // A texture drawn at its pixel size times pixelScale with its top-left at a world point.
    void DrawTextureAt(const TexturePtr& t, Vec2 worldTopLeft, float pixelScale, Color c);

    // Clipping to a world rect (nested clips intersect).
    void PushClip(Rect world);
    void PopClip();

    // An opaque rect in output pixels that commands from `first` on paint, so that what earlier
    // commands would draw under it cannot show.
    struct Occluder {
        DrawCommand::IRect r;
        size_t first = 0;
    };
    // Marks commands that cannot show: outside the output, or wholly under a later opaque one; and
    // gives the opaque rects of the rest (by their first command), for leaving out what they hide.
    static void Cull(std::vector<DrawCommand>& commands, std::vector<Occluder>* occluders = nullptr);
    // Draws the commands that are not culled; with a region, only within it. With the renderer's
    // target surface at hand (an RGBA32 canvas on the software renderer), fills and pictures
    // copied one to one are drawn into its pixels directly, the rest through the renderer.
    static void Replay(SDL_Renderer* renderer, uint64_t generation, const std::vector<DrawCommand>& commands,
                       const DrawCommand::IRect* region = nullptr, SDL_Surface* target = nullptr,
                       const std::vector<Occluder>* occluders = nullptr);

  private:
    struct PixelRect {
        float x, y, w, h;
    };
    PixelRect ToPixels(Rect world) const;
    static PixelRect Snap(PixelRect p);
    // The clip stack's storage, kept from one frame's canvas to the next.
    static std::vector<PixelRect>& SpareClips();
    void Copy(const TexturePtr& t, int sx, int sy, int sw, int sh, PixelRect dst, Color c, bool gray,
              double angle, bool flipX, bool flipY);
    void Push(DrawCommand& cmd);
    std::vector<DrawCommand>& _out;
    int _outW, _outH;
    bool _prescale;
    float _scale;
    Vec2 _offset;
    std::vector<PixelRect> _clips;
    DrawCommand::IRect _clip;  // the innermost clip, snapped
    const void* _owner = nullptr;
    uint32_t _seq = 0;
};

}  // namespace eng
