/*
 * Keeps the album as PNG files in one folder plus a list in the preferences that holds their order
 * and best times. Keep and RecordWin both start from List, which reconciles the two, then change
 * the result and write it back whole. A picture goes through Prepare, which only crops and scales
 * it, then Keep, which stores it, and Picture, which loads it again by id. The files are the
 * stronger record: a listed photo without its file is dropped, while a file without a list entry
 * is taken in.
 */
#include "features/myphoto/MyPhotoStore.h"

#include <algorithm>
#include <filesystem>

#include "engine/DateTime.h"
#include "engine/Device.h"
#include "engine/ImageFile.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace {
struct StoredList {
    std::vector<MyPhoto> photos;
    PINTU_JSON(StoredList, photos)
};

eng::ImageFile::Limits limits() {
    return {MyPhotoRules::kMaxSourceSide, MyPhotoRules::kMaxFileBytes};
}

std::string pathOf(const std::string& id) {
    return (fs::path(MyPhotoStore::Folder()) / MyPhotoRules::FileName(id)).string();
}

// The error_code form does not throw: a file that cannot be examined counts as not there.
bool fileThere(const std::string& id) {
    std::error_code ec;
    return fs::is_regular_file(pathOf(id), ec);
}
}  // namespace

std::string MyPhotoStore::Folder() {
    return (fs::path(eng::Prefs::DataDir()) / "myphoto").string();
}

std::vector<MyPhoto> MyPhotoStore::List() {
    StoredList stored;
    std::string text = eng::Prefs::GetString(kListKey);
    std::string error;
    if (!text.empty() && !eng::FromJson(text, stored, &error)) {
        eng::Log::Error("MyPhotoStore: the photo list is not readable (" + error +
                        "); the photos come back from their files");
        // Only the first unreadable text is set aside; a later one does not overwrite it.
        if (!eng::Prefs::HasKey(kUnreadableKey)) eng::Prefs::SetString(kUnreadableKey, text);
        // Drops whatever was parsed before the error, so the photos are rebuilt from the files
        // alone.
        stored.photos.clear();
    }
    std::vector<MyPhoto> photos;
    for (const MyPhoto& p : stored.photos) {
        // Compared with the photos accepted so far, so the first of two equal ids wins and keeps
        // its best time.
        bool dup = std::any_of(photos.begin(), photos.end(), [&](const MyPhoto& q) { return q.id == p.id; });
        if (!MyPhotoRules::IsId(p.id) || dup) {
            eng::Log::Error("MyPhotoStore: a listed photo has no usable id; left out");
        } else if (!fileThere(p.id)) {
            eng::Log::Error("MyPhotoStore: the file of photo " + p.id + " is gone; left out");
        } else {
            photos.push_back(p);
        }
    }
    // Files the list does not know (a list lost, or written before the file's move finished).
    std::error_code ec;
    std::vector<std::string> found;
    // A folder that does not exist sets ec, and the loop ends before its first pass instead of
    // throwing.
    for (fs::directory_iterator it(Folder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".png") continue;
        std::string id = it->path().stem().string();
        if (!MyPhotoRules::IsId(id)) continue;
        if (std::none_of(photos.begin(), photos.end(), [&](const MyPhoto& p) { return p.id == id; }))
            found.push_back(id);
    }
    // Directory order is unspecified, so the ids are sorted to give the same order each time. They
    // go behind the listed photos, which makes them the last to be evicted, and start without a
    // best time.
    std::sort(found.begin(), found.end());
    for (const std::string& id : found) photos.push_back({id, -1});
    return photos;
}

bool MyPhotoStore::save(const std::vector<MyPhoto>& photos) {
    return eng::Prefs::SetString(kListKey, eng::ToJson(StoredList{photos}));
}

// Cuts the middle square and scales it to kSide; nothing is stored yet. A 4000 x 3000 picture is
// cut at x 500, y 0 with side 3000, then reduced to 650 x 650.
eng::TexturePtr MyPhotoStore::Prepare(const std::string& path, std::string* why) {
    return eng::ImageFile::LoadCropped(
        path, limits(),
        [](int w, int h) {
            MyPhotoRules::Square sq = MyPhotoRules::CentredSquare(w, h);
            return eng::ImageFile::Crop{sq.x, sq.y, sq.side, sq.side};
        },
        MyPhotoRules::kSide, MyPhotoRules::kSide, why, "myphoto/picked");
}

std::optional<MyPhoto> MyPhotoStore::Keep(const eng::Texture& picture) {
    std::vector<MyPhoto> photos = List();
    // A store that cannot be read answers no list; writing then would lose the others' times.
    if (eng::Prefs::LastReadFailed()) {
        eng::Log::Error("MyPhotoStore: the preference store cannot be read; the photo is not kept");
        return std::nullopt;
    }
    // Prepared pictures are opaque: the quick encoding (the usual one takes a good part of the pick).
    std::optional<std::string> png =
        picture.opaque() ? eng::ImageFile::EncodeOpaquePNG(picture) : std::nullopt;
    // Reached for pictures that are not opaque and also when the quick encoding gave nothing.
    if (!png) png = eng::Device::EncodePNG(picture);
    if (!png) {
        eng::Log::Error("MyPhotoStore: the photo does not encode as PNG; not kept");
        return std::nullopt;
    }
    MyPhoto photo{MyPhotoRules::NewId(eng::Clock::Now().Ticks(), photos), -1};
    std::string error;
    // The file goes first and the list second: if the run stops between them, List finds the file
    // and takes it in. The other order would leave an entry without a picture.
    if (!eng::Device::WriteFile(pathOf(photo.id), *png, &error)) {
        eng::Log::Error("MyPhotoStore: the photo is not kept (" + error + ")");
        return std::nullopt;
    }
    // Only the list in memory shrinks here. The old files stay until the new list is written, so a
    // failed write costs no earlier photo.
    std::vector<std::string> gone = MyPhotoRules::ToEvict(photos);
    std::erase_if(photos,
                  [&](const MyPhoto& p) { return std::find(gone.begin(), gone.end(), p.id) != gone.end(); });
    photos.push_back(photo);
    if (!save(photos)) {
        std::error_code ec;
        // Without this, the next List would find the file and show a photo that the caller was
        // told is not kept.
        fs::remove(pathOf(photo.id), ec);
        eng::Log::Error("MyPhotoStore: the photo list cannot be written; the photo is not kept");
        return std::nullopt;
    }
    for (const std::string& id : gone) {
        std::error_code ec;
        fs::remove(pathOf(id), ec);
        eng::Log::Info("MyPhotoStore: the album was full; photo " + id + " made room");
    }
    eng::Log::Info("MyPhotoStore: photo " + photo.id + " kept");
    return photo;
}

eng::TexturePtr MyPhotoStore::Picture(const std::string& id, int side) {
    // The id becomes part of a path, so its form is checked before pathOf is called.
    if (!MyPhotoRules::IsId(id)) {
        eng::Log::Error("MyPhotoStore: no photo is named \"" + id + "\"");
        return nullptr;
    }
    std::string error;
    eng::TexturePtr tex;
    // The stored size is loaded as it is; any other side is scaled from the whole picture, and
    // "#thumb" keeps the two names apart.
    if (side == MyPhotoRules::kSide)
        tex = eng::ImageFile::Load(pathOf(id), limits(), &error, "myphoto/" + id);
    else
        tex = eng::ImageFile::LoadCropped(
            pathOf(id), limits(),
            [](int w, int h) {
                return eng::ImageFile::Crop{0, 0, w, h};
            },
            side, side, &error, "myphoto/" + id + "#thumb");
    if (!tex) eng::Log::Error("MyPhotoStore: photo " + id + " cannot be read (" + error + ")");
    return tex;
}

int MyPhotoStore::RecordWin(const std::string& id, int seconds) {
    std::vector<MyPhoto> photos = List();
    int best = MyPhotoRules::RecordWin(photos, id, seconds);
    // An unknown id gives -1 and writes nothing. After a failed read the list may lack photos, and
    // saving it would lose their times.
    if (best >= 0 && !eng::Prefs::LastReadFailed()) save(photos);
    return best;
}

int MyPhotoStore::Grid() {
    // Checked on reading as well as on writing: a stored 7 reads as 4, and SetGrid(2) stores 4.
    return MyPhotoRules::ValidGrid(eng::Prefs::GetInt(kGridKey, MyPhotoRules::kDefaultGrid));
}

void MyPhotoStore::SetGrid(int grid) {
    eng::Prefs::SetInt(kGridKey, MyPhotoRules::ValidGrid(grid));
}
