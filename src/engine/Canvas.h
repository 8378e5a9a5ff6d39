#pragma once
// Drawing onto the renderer in canvas units (centre origin, y up), mapped to pixels by the
// display's scale and letterbox offset. Engine-internal: graphics draw through it.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Sprite.h"

struct SDL_Renderer;

namespace eng {

class Canvas {
  public:
    Canvas(SDL_Renderer* renderer, uint64_t generation, float scale, Vec2 offset);
    SDL_Renderer* renderer() const { return _renderer; }
    uint64_t generation() const { return _generation; }
    float scale() const { return _scale; }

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
    void DrawTextureAt(Texture& t, Vec2 worldTopLeft, float pixelScale, Color c);

    // Clipping to a world rect (nested clips intersect).
    void PushClip(Rect world);
    void PopClip();

  private:
    struct PixelRect {
        float x, y, w, h;
    };
    PixelRect ToPixels(Rect world) const;
    static PixelRect Snap(PixelRect p);
    void Copy(Texture& t, int sx, int sy, int sw, int sh, PixelRect dst, Color c, bool gray, double angle,
              bool flipX, bool flipY);
    void ApplyClip();
    SDL_Renderer* _renderer;
    uint64_t _generation;
    float _scale;
    Vec2 _offset;
    std::vector<PixelRect> _clips;
};

}  // namespace eng
