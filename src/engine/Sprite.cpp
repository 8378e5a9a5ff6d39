#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, Rect rect, Vec2 pivot, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->x = rect.center.x - rect.size.x * 0.5f;
    s->y = rect.center.y - rect.size.y * 0.5f;
    s->width = rect.size.x;
    s->height = rect.size.y;
    s->pivot = pivot;
    s->name = name.empty() && s->texture ? s->texture->name() : std::move(name);
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, std::string name, Vec2 pivot) {
    float w = texture ? static_cast<float>(texture->width()) : 0;
    float h = texture ? static_cast<float>(texture->height()) : 0;
    return Create(std::move(texture), Rect{{w * 0.5f, h * 0.5f}, {w, h}}, pivot, std::move(name));
}

void Sprite::SourceTopLeft(int& sx, int& sy, int& sw, int& sh) const {
    int th = texture ? texture->height() : 0;
    // Edges rounded, not origin and size: neighbouring cuts of one picture (a 650 wide picture in
    // thirds) then share their edge pixels' column, never skip or repeat one.
    sx = static_cast<int>(std::lround(x));
    sw = static_cast<int>(std::lround(x + width)) - sx;
    int bottom = static_cast<int>(std::lround(y));
    sh = static_cast<int>(std::lround(y + height)) - bottom;
    sy = th - bottom - sh;
    sy = std::max(sy, 0);
}

}  // namespace eng
