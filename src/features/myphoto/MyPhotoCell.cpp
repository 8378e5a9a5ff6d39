/*
 * Shows one album photo with its best time and passes presses of its play button to the album.
 * setData stores the photo and fills the widgets; the button reports the stored id through onPlay.
 */
#include "features/myphoto/MyPhotoCell.h"

#include "engine/Layouts.h"
#include "puzzle/BestTimes.h"
#include "tables/LocalizationManager.h"

void MyPhotoCell::bind() {
    if (_bound) return;
    _bound = true;
    img = eng::Layouts::Bind<eng::Image>(node(), "img");
    bestTime = eng::Layouts::Bind<eng::Text>(node(), "bestTime");
    btnPlay = eng::Layouts::Bind<eng::Button>(node(), "btnPlay");
    if (btnPlay)
        btnPlay->onClick.AddListener([this] {
            // The id is read at the press, not when the listener is added, so a refilled cell
            // plays the photo it shows now. Without an onPlay the press does nothing.
            if (onPlay) onPlay(_photo.id);
        });
}

void MyPhotoCell::setData(const MyPhoto& photo, eng::TexturePtr thumbnail) {
    bind();
    _photo = photo;
    if (img) img->SetSprite(thumbnail ? eng::Sprite::FromTexture(thumbnail, "myphoto/" + photo.id) : nullptr);
    LocalizationManager* lang = LocalizationManager::Instance();
    // Set here: a cloned cell does not carry the layout's localizer.
    if (auto* label = eng::Layouts::Bind<eng::Text>(node(), "playLabel"); label && lang)
        label->SetText(lang->GetString("myphoto_play"));
    if (!bestTime) return;
    // Only a negative best means no win yet; 0 seconds is shown as a time.
    if (photo.best < 0)
        bestTime->SetText(lang ? lang->GetString("myphoto_nobest") : "");
    else
        bestTime->SetText(lang ? lang->GetStringFormat("book_best", BestTimes::Format(photo.best))
                               : BestTimes::Format(photo.best));
}

void MyPhotoCell::DumpProps(nlohmann::json& props) const {
    props["photoId"] = _photo.id;
    props["best"] = _photo.best;
}
