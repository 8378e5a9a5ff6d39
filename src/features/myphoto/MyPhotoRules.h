#pragma once
// What the album of the player's own pictures decides, with no files or widgets: where a picture
// is cut, how many are kept and which go when it is full, the names they are kept under, the
// grids they are cut into, and the best time a win leaves.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Json.h"

struct MyPhoto {
    std::string id;  // also the file's name: id + ".png"
    int best = -1;   // best time in whole seconds; -1 before the first win
    PINTU_JSON(MyPhoto, id, best)
};

class MyPhotoRules {
  public:
    static constexpr int kMaxPhotos = 20;
    // Kept as a square of the board's size.
    static constexpr int kSide = 650;
    static constexpr int kMinGrid = 3;
    static constexpr int kMaxGrid = 6;
    static constexpr int kDefaultGrid = 4;
    // A picture wider or taller than this is refused from its header.
    static constexpr uint32_t kMaxSourceSide = 8000;
    // A file larger than this is not read at all (a photo of the largest size is far smaller).
    static constexpr uintmax_t kMaxFileBytes = 64ull << 20;
    // Energy points a photo costs to play.
    static constexpr int kEnergy = 1;

    struct Square {
        int x = 0, y = 0, side = 0;
        bool operator==(const Square&) const = default;
    };
    // The largest square in the middle of a w x h picture (the odd pixel left over goes to the
    // right and bottom side).
    static Square CentredSquare(int w, int h);

    // A grid of kMinGrid … kMaxGrid; anything else (a stored value from elsewhere) is the default.
    static int ValidGrid(int grid);

    // Whether one more photo needs the oldest to go first.
    static bool Full(size_t count) { return count >= static_cast<size_t>(kMaxPhotos); }
    // The ids that go, oldest first, so that one more fits (photos are in the order they were kept).
    static std::vector<std::string> ToEvict(const std::vector<MyPhoto>& photos);

    // A new id from the time it is kept, unlike every existing one: "p" + ticks, and "_n" after
    // it when a photo of that tick is there already.
    static std::string NewId(int64_t ticks, const std::vector<MyPhoto>& existing);
    // Only ids of that form name a file: nothing that climbs out of the album's folder.
    static bool IsId(const std::string& id);
    static std::string FileName(const std::string& id) { return id + ".png"; }

    // Records a win on the photo; the best time after it (-1 when there is no such photo).
    static int RecordWin(std::vector<MyPhoto>& photos, const std::string& id, int seconds);
};
