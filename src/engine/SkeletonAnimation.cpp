/*
 * Plays keyed bone animations on tracks and draws the resulting skeleton. UpdateAll walks a shared
 * list of live players; Update moves each track's time on, and Apply rebuilds the local poses from
 * the setup pose, layers the tracks in index order and has ComposeWorld turn them into the poses
 * that Draw and WorldPose read. Tracks point at clips owned by the current data, so SetData drops
 * them whenever the data changes.
 */
#include "engine/SkeletonAnimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace eng {
namespace {
// Never destroyed, so animations freed with a scene that outlives main can still leave it.
std::vector<SkeletonAnimation*>& Live() {
    static auto* v = new std::vector<SkeletonAnimation*>;
    return *v;
}

// The first two value columns of the keys at time t (linear between keys, held outside them);
// columns a timeline lacks are 0. Nothing allocated: this runs for every bone every frame.
std::array<float, 2> Sample(const std::vector<std::vector<float>>& keys, float t) {
    std::array<float, 2> out{0, 0};
    auto column = [](const std::vector<float>& key, size_t k) { return k < key.size() ? key[k] : 0.f; };
    // The caller must pass at least one key. Up to the first key's time both ends stay on that key
    // and f stays 0, which holds its value.
    const std::vector<float>* a = &keys.front();
    const std::vector<float>* b = a;
    float f = 0;
    if (t >= keys.back()[0]) {
        a = b = &keys.back();
    } else if (t > keys.front()[0]) {
        // The scan needs no bounds check: t is below the last key's time here, so it stops at that
        // row at the latest.
        size_t i = 1;
        while (keys[i][0] < t) ++i;
        a = &keys[i - 1], b = &keys[i];
        float span = (*b)[0] - (*a)[0];
        f = span > 0 ? (t - (*a)[0]) / span : 1;
    }
    // Column 0 is the time, so values start at 1. With keys (0, 25) and (0.5, -25), t = 0.125
    // gives f = 0.25 and a result of 12.5.
    for (size_t k = 1; k <= 2; ++k) out[k - 1] = column(*a, k) + (column(*b, k) - column(*a, k)) * f;
    return out;
}

// Positive degrees turn counter-clockwise with y up: {1, 0} by 90 becomes about {0, 1}.
Vec2 Rotate(Vec2 v, float deg) {
    float r = deg * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

const SpritePtr& WhiteSprite() {
    static SpritePtr s = Sprite::FromTexture(Texture::Create(4, 4, Color::White(), "white"), "white");
    return s;
}

// A white disc with a soft edge, for round slots drawn without art.
const SpritePtr& WhiteDisc() {
    static SpritePtr s = [] {
        constexpr int kSize = 64;
        auto t = Texture::Create(kSize, kSize, Color::White(), "disc");
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Measured from the pixel's centre, hence the 0.5. Alpha drops from full to none
                // over the last pixel inside the radius of 32: at distance 31.75 it is 0.25,
                // stored as 63.
                float d = std::hypot(x + 0.5f - kSize / 2.f, y + 0.5f - kSize / 2.f);
                auto a = static_cast<uint32_t>(std::clamp(kSize / 2.f - d, 0.f, 1.f) * 255.f);
                t->SetPixel(x, y, 0xffffff00u | a);
            }
        return Sprite::FromTexture(t, "disc");
    }();
    return s;
}
}  // namespace

SkeletonAnimation::SkeletonAnimation() {
    raycastTarget = false;
    // UpdateAll reaches players through this list, and the destructor takes the pointer out again,
    // so the list never holds a dead one.
    Live().push_back(this);
}

SkeletonAnimation::~SkeletonAnimation() {
    std::erase(Live(), this);
}

void SkeletonAnimation::SetData(const std::string& name) {
    SetData(name.empty() ? nullptr : SkeletonData::Load(name));
}

void SkeletonAnimation::SetData(SkeletonDataPtr data) {
    _data = std::move(data);
    // The old tracks must go before anything is applied, since their clips belong to the previous
    // data. The setup pose then sizes the pose arrays for the new bones before the starting
    // animation plays.
    _tracks.clear();
    SetToSetupPose();
    if (_data && !startingAnimation.empty()) SetAnimation(0, startingAnimation, startingLoop);
}

bool SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loop) {
    const SkeletonAnimationClip* clip = _data ? _data->FindAnimation(name) : nullptr;
    if (!clip) {
        Log::Error("animation " + name + " not found in " + (_data ? _data->name : std::string("(no data)")));
        return false;
    }
    // Replaces what the track played, with no cross-fade, and also ends a fade under way. The clip
    // pointer stays valid because _data keeps the map that holds it alive.
    _tracks[track] = Track{clip, 0, loop, 0, 0};
    Apply();
    return true;
}

void SkeletonAnimation::ClearTrack(int track, float mixDuration) {
    auto it = _tracks.find(track);
    if (it == _tracks.end()) return;
    if (mixDuration <= 0) {
        _tracks.erase(it);
    } else if (it->second.mixDuration <= 0) {
        // Reached only when no fade is running, so calling this again during a fade does not
        // restart it.
        it->second.mixDuration = mixDuration;
        it->second.mixTime = 0;
    }
    Apply();
}

void SkeletonAnimation::ClearTracks() {
    _tracks.clear();
    Apply();
}

void SkeletonAnimation::ComposeWorld() {
    // Bones come parents first, so one pass composes every chain.
    _world = _local;
    for (size_t i = 0; i < _world.size(); ++i) {
        int p = _data->bones[i].parent;
        if (p < 0) continue;
        const BonePose& pw = _world[p];
        // The parent's scale and rotation act on the child's offset before the parent's position
        // is added: {0, -20} under a parent scaled by 2 and turned by 90 degrees ends up {40, 0}
        // away from it.
        _world[i].position = pw.position + Rotate(_local[i].position * pw.scale, pw.rotation);
        _world[i].rotation = pw.rotation + _local[i].rotation;
        _world[i].scale = pw.scale * _local[i].scale;
    }
}

void SkeletonAnimation::SetToSetupPose() {
    size_t n = _data ? _data->bones.size() : 0;
    _local.assign(n, {});
    for (size_t i = 0; i < n; ++i) _local[i] = _data->bones[i].setup;
    // Without data both arrays are empty here, so the loop inside never reads _data.
    ComposeWorld();
}

std::string SkeletonAnimation::CurrentAnimation(int track) const {
    auto it = _tracks.find(track);
    return it == _tracks.end() || it->second.mixDuration > 0 ? "" : it->second.clip->name;
}

float SkeletonAnimation::TrackTime(int track) const {
    auto it = _tracks.find(track);
    return it == _tracks.end() ? 0 : it->second.time;
}

BonePose SkeletonAnimation::WorldPose(const std::string& bone) const {
    if (_data)
        for (size_t i = 0; i < _data->bones.size() && i < _world.size(); ++i)
            if (_data->bones[i].name == bone) return _world[i];
    // An unknown bone looks the same as one resting at the origin with scale 1.
    return {};
}

void SkeletonAnimation::Update(float dt) {
    // Fades are slowed or sped up too: at a timeScale of 0.5, a one second mix takes two seconds.
    dt *= timeScale;
    for (auto it = _tracks.begin(); it != _tracks.end();) {
        Track& t = it->second;
        t.time += dt;
        if (t.mixDuration > 0) {
            t.mixTime += dt;
            if (t.mixTime >= t.mixDuration) {
                // erase hands back the next track, so the increment below must be skipped.
                it = _tracks.erase(it);
                continue;
            }
        }
        ++it;
    }
    Apply();
}

void SkeletonAnimation::Apply() {
    if (!_data) return;
    std::vector<BonePose>& local = _local;
    local.resize(_data->bones.size());
    // Timelines add to the pose, so each pass starts again from the setup values; starting from
    // the last result would pile the offsets up frame after frame.
    for (size_t i = 0; i < local.size(); ++i) local[i] = _data->bones[i].setup;
    for (auto& [index, t] : _tracks) {
        float d = t.clip->duration;
        // A looping clip wraps, so time 2.5 in a 1 second clip samples 0.5, while a one-shot clip
        // holds its end. A clip without length samples 0, as fmod by zero gives NaN.
        float time = d <= 0 ? 0 : t.loop ? std::fmod(t.time, d) : std::min(t.time, d);
        // The track's weight: 1 while playing, then falling to 0 over the mix, so 0.1 into a mix
        // of 0.4 gives 0.75.
        float alpha = t.mixDuration > 0 ? 1 - std::clamp(t.mixTime / t.mixDuration, 0.f, 1.f) : 1;
        for (auto& tl : t.clip->timelines) {
            BonePose& p = local[tl.bone];
            if (!tl.rotate.empty()) p.rotation += Sample(tl.rotate, time)[0] * alpha;
            if (!tl.translate.empty()) {
                auto v = Sample(tl.translate, time);
                p.position += Vec2{v[0], v[1]} * alpha;
            }
            if (!tl.scale.empty()) {
                auto v = Sample(tl.scale, time);
                // Scale fades towards a factor of 1, not 0, or the bone would shrink away: a key
                // of 1.5 at half weight gives 1.25.
                p.scale = p.scale * Vec2{1 + (v[0] - 1) * alpha, 1 + (v[1] - 1) * alpha};
            }
        }
    }
    ComposeWorld();
}

void SkeletonAnimation::UpdateAll(float dt) {
    // Kept between calls to reuse its memory, so a player's update must not call UpdateAll itself.
    static std::vector<SkeletonAnimation*> live;
    live.assign(Live().begin(), Live().end());  // a player made or destroyed by another's update is safe
    // The copy can hold a player destroyed earlier in this pass, so each pointer is looked up in
    // the live list before it is used. Players made during the pass wait for the next one.
    for (SkeletonAnimation* s : live)
        if (std::find(Live().begin(), Live().end(), s) != Live().end() && s->IsShown()) s->Update(dt);
}

void SkeletonAnimation::Draw(Canvas& canvas) const {
    if (!_data || _world.size() != _data->bones.size()) return;
    Node* n = node();
    Vec2 c = n->WorldPosition(), ns = n->WorldScale();
    bool flip = ns.x < 0;
    Color tint = DrawColor();
    for (auto& slot : _data->slots) {
        const BonePose& b = _world[slot.bone];
        Vec2 p = b.position + Rotate(slot.offset * b.scale, b.rotation);
        Vec2 centre{c.x + p.x * ns.x, c.y + p.y * ns.y};
        Vec2 size{std::fabs(slot.size.x * b.scale.x * ns.x), std::fabs(slot.size.y * b.scale.y * ns.y)};
        // Mirroring reverses the direction of a turn, so a bone at 30 degrees is drawn at -30. The
        // position is mirrored by the signed scale above, while the size takes absolute values to
        // stay positive.
        float angle = flip ? -b.rotation : b.rotation;
        // A slot whose sprite is unnamed or not in the atlas still shows, as a disc or box in the
        // slot's colour.
        const SpritePtr& sprite = !slot.sprite.empty() && Resources::HasAtlasSprite(slot.sprite)
                                      ? Resources::AtlasSprite(slot.sprite)
                                  : slot.disc ? WhiteDisc()
                                              : WhiteSprite();
        Color col{slot.color.r * tint.r, slot.color.g * tint.g, slot.color.b * tint.b, slot.color.a * tint.a};
        canvas.DrawSpriteRotated(*sprite, {centre, size}, angle, col, gray, flip);
    }
}

void SkeletonAnimation::DumpProps(nlohmann::json& props) const {
    props["animation"] = CurrentAnimation(0);
    props["skeleton"] = _data ? _data->name : "";
}

std::unique_ptr<Component> SkeletonAnimation::Clone() const {
    auto s = std::make_unique<SkeletonAnimation>();
    CopyGraphicTo(*s);
    s->startingAnimation = startingAnimation;
    s->startingLoop = startingLoop;
    s->timeScale = timeScale;
    // Comes last because it starts the animation from the fields copied above. The data is shared
    // with the copy; the running tracks are not carried over.
    s->SetData(_data);
    return s;
}

}  // namespace eng
