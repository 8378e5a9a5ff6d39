#pragma once
// The album of the player's own pictures: PNG files in the data folder's "myphoto" folder, and
// their list (order kept, best times) in the preference store. The files are the truth about which
// photos there are: a listed photo whose file is gone is left out, a file the list lost comes back
// without a best time.
#include <optional>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "features/myphoto/MyPhotoRules.h"

class MyPhotoStore {
  public:
    static constexpr char kListKey[] = "MyPhotos38qmdvw";
    static constexpr char kGridKey[] = "MyPhotoGrid38qmdvw";
    // Where an unreadable list is kept aside before a new one is written.
    static constexpr char kUnreadableKey[] = "MyPhotos38qmdvw.unreadable";

    static std::string Folder();
    // The photos kept, oldest first.
    static std::vector<MyPhoto> List();

    // A picked file made ready to keep: its centred square at kSide x kSide. Null and *why (for the
    // log) when it is not a picture the game takes; nothing is stored either way.
    static eng::TexturePtr Prepare(const std::string& path, std::string* why);
    // Keeps a prepared picture, the oldest photos going first when the album is full (the caller
    // asks the player first). The new photo, or none (logged, nothing changed) when it cannot be
    // written.
    static std::optional<MyPhoto> Keep(const eng::Texture& picture);

    // A kept photo's picture, whole or scaled down to side x side (thumbnails); null (logged) when
    // it is gone or unreadable.
    static eng::TexturePtr Picture(const std::string& id, int side = MyPhotoRules::kSide);
    // A win on the photo; the best time after it (-1 when the photo is not kept).
    static int RecordWin(const std::string& id, int seconds);

    // The grid photos are cut into (remembered).
    static int Grid();
    static void SetGrid(int grid);

  private:
    static bool save(const std::vector<MyPhoto>& photos);
};
