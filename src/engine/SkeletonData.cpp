/*
 * Builds skeleton data from JSON text and caches it by name, so players that load the same name
 * share one object. Load fetches the text and passes it to Parse, which reads the bones first
 * because slots and animations name bones and store their indices. Errors thrown while parsing end
 * in a single catch that logs them and returns null, so half-built data never reaches a caller.
 */
#include "engine/SkeletonData.h"

#include <nlohmann/json.hpp>

#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace eng {
namespace {
std::map<std::string, SkeletonDataPtr, std::less<>>& Cache() {
    static std::map<std::string, SkeletonDataPtr, std::less<>> c;
    return c;
}

std::vector<std::vector<float>> Keys(const nlohmann::json& j, size_t width) {
    std::vector<std::vector<float>> rows;
    // An absent timeline arrives as JSON null and gives no rows, which the player takes as nothing
    // to apply.
    if (!j.is_array()) return rows;
    for (auto& r : j) {
        if (!r.is_array() || r.size() != width)
            throw std::runtime_error("a key needs " + std::to_string(width) + " numbers");
        std::vector<float> row;
        for (auto& v : r) row.push_back(v.get<float>());
        // Equal times pass, but a step back does not: sampling scans forward and relies on sorted
        // times.
        if (!rows.empty() && row[0] < rows.back()[0]) throw std::runtime_error("keys out of time order");
        rows.push_back(std::move(row));
    }
    return rows;
}

Vec2 Pair(const nlohmann::json& j, const char* key, Vec2 def) {
    auto it = j.find(key);
    // A missing value or one of the wrong shape quietly gives the default, but a two-element array
    // holding something other than numbers throws.
    if (it == j.end() || !it->is_array() || it->size() != 2) return def;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}
}  // namespace

const SkeletonAnimationClip* SkeletonData::FindAnimation(std::string_view n) const {
    auto it = animations.find(n);
    return it == animations.end() ? nullptr : &it->second;
}

SkeletonDataPtr SkeletonData::Parse(std::string_view text, std::string name) {
    try {
        auto j = nlohmann::json::parse(text);
        auto d = std::make_shared<SkeletonData>();
        d->name = name;
        // Maps a bone's name to its place in d->bones, and fills up as the bones are read.
        std::map<std::string, int> index;
        for (auto& b : j.at("bones")) {
            SkeletonBone bone;
            bone.name = b.at("name").get<std::string>();
            if (b.contains("parent") && b["parent"].is_string()) {
                // Only bones already read can be found, so a parent's index is lower than its
                // child's. Composing the poses in one pass depends on this order, and it also
                // rules out cycles and a bone that is its own parent.
                auto p = index.find(b["parent"].get<std::string>());
                if (p == index.end())
                    throw std::runtime_error("bone " + bone.name + " names a later or unknown parent");
                bone.parent = p->second;
            }
            bone.setup.position = {b.value("x", 0.f), b.value("y", 0.f)};
            bone.setup.rotation = b.value("rotation", 0.f);
            bone.setup.scale = {b.value("scaleX", 1.f), b.value("scaleY", 1.f)};
            // Taken before the push, so the size is the new bone's index. If a name repeats, later
            // references mean the newest bone, while the earlier one stays in the list.
            index[bone.name] = static_cast<int>(d->bones.size());
            d->bones.push_back(std::move(bone));
        }
        if (d->bones.empty()) throw std::runtime_error("no bones");
        auto boneOf = [&](const std::string& n) {
            auto it = index.find(n);
            if (it == index.end()) throw std::runtime_error("unknown bone " + n);
            return it->second;
        };
        if (j.contains("slots"))
            for (auto& s : j["slots"]) {
                SkeletonSlot slot;
                slot.name = s.at("name").get<std::string>();
                // A slot that names no bone hangs on the bone with the slot's own name, and
                // parsing fails if there is none.
                slot.bone = boneOf(s.value("bone", slot.name));
                slot.size = Pair(s, "size", slot.size);
                slot.offset = Pair(s, "offset", {});
                slot.color = ParseColor(s.value("color", nlohmann::json()), Color::White());
                slot.sprite = s.value("sprite", std::string());
                slot.disc = s.value("shape", std::string()) == "disc";
                d->slots.push_back(std::move(slot));
            }
        if (j.contains("animations"))
            for (auto& [an, a] : j["animations"].items()) {
                SkeletonAnimationClip clip;
                clip.name = an;
                clip.duration = a.value("duration", 0.f);
                if (a.contains("bones"))
                    for (auto& [bn, t] : a["bones"].items()) {
                        BoneTimeline tl;
                        tl.bone = boneOf(bn);
                        // The widths include the time column: time and angle for rotation, time
                        // with x and y for the other two. A row of another length fails the whole
                        // parse.
                        tl.rotate = Keys(t.value("rotate", nlohmann::json()), 2);
                        tl.translate = Keys(t.value("translate", nlohmann::json()), 3);
                        tl.scale = Keys(t.value("scale", nlohmann::json()), 3);
                        // The clip is stretched to reach its last key: a duration of 0.5 with a
                        // key at 1 becomes 1, and a clip that gives no duration gets it from its
                        // keys. Without this, playback would wrap or stop before the later keys.
                        for (auto* keys : {&tl.rotate, &tl.translate, &tl.scale})
                            if (!keys->empty()) clip.duration = std::max(clip.duration, keys->back()[0]);
                        clip.timelines.push_back(std::move(tl));
                    }
                d->animations.emplace(an, std::move(clip));
            }
        return d;
    } catch (const std::exception& e) {
        Log::Error("animation data " + name + " is malformed: " + e.what());
        return nullptr;
    }
}

SkeletonDataPtr SkeletonData::Load(std::string_view name) {
    auto& c = Cache();
    // A cached null counts as a hit, so a missing or malformed file is read and logged once, not
    // on every request, and is tried again only after ClearCache.
    if (auto it = c.find(name); it != c.end()) return it->second;
    std::string rel = "anim/" + std::string(name) + ".json";
    auto text = Resources::ReadText(rel);
    SkeletonDataPtr d;
    if (!text)
        Log::Error("animation data missing: " + Resources::PathOf(rel));
    else
        d = Parse(*text, std::string(name));
    c.emplace(std::string(name), d);
    return d;
}

void SkeletonData::ClearCache() {
    // Players hold their own shared pointers, so those in use keep their data; only later loads
    // read the files again.
    Cache().clear();
}

}  // namespace eng
