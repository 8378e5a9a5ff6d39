/*
 * Holds the album's decisions as plain calculations on sizes, ids and lists. NewId and IsId belong
 * together: a change to the form of an id has to be made in both.
 */
#include "features/myphoto/MyPhotoRules.h"

#include <algorithm>

MyPhotoRules::Square MyPhotoRules::CentredSquare(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    int side = std::min(w, h);
    // For 1001 x 650 the side is 650 and x is 351 / 2 = 175, which leaves 176 pixels on the right.
    return {(w - side) / 2, (h - side) / 2, side};
}

int MyPhotoRules::ValidGrid(int grid) {
    return grid >= kMinGrid && grid <= kMaxGrid ? grid : kDefaultGrid;
}

std::vector<std::string> MyPhotoRules::ToEvict(const std::vector<MyPhoto>& photos) {
    std::vector<std::string> out;
    // Leaves room for one more: 20 photos give up one, 22 give up three, and 19 give up none.
    for (size_t k = 0; k + kMaxPhotos <= photos.size(); ++k) out.push_back(photos[k].id);
    return out;
}

std::string MyPhotoRules::NewId(int64_t ticks, const std::vector<MyPhoto>& existing) {
    auto taken = [&](const std::string& id) {
        return std::any_of(existing.begin(), existing.end(), [&](const MyPhoto& p) { return p.id == id; });
    };
    // Negative ticks become 0, because a minus sign would not pass IsId.
    std::string base = "p" + std::to_string(std::max<int64_t>(ticks, 0));
    std::string id = base;
    for (int n = 1; taken(id); ++n) id = base + "_" + std::to_string(n);
    return id;
}

bool MyPhotoRules::IsId(const std::string& id) {
    if (id.size() < 2 || id.size() > 40 || id[0] != 'p') return false;
    size_t under = id.find('_');
    auto digits = [&](size_t from, size_t to) {
        // An empty range fails, so "p_1" and "p5_" are refused; a second underscore fails as a
        // non-digit.
        return to > from &&
               std::all_of(id.begin() + static_cast<long>(from), id.begin() + static_cast<long>(to),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (under == std::string::npos) return digits(1, id.size());
    return digits(1, under) && digits(under + 1, id.size());
}

int MyPhotoRules::RecordWin(std::vector<MyPhoto>& photos, const std::string& id, int seconds) {
    seconds = std::max(seconds, 0);
    for (MyPhoto& p : photos) {
        if (p.id != id) continue;
        if (p.best < 0 || seconds < p.best) p.best = seconds;
        return p.best;
    }
    return -1;
}
