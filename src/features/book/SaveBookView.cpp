/*
 * Shows one large picture with its title and saves it to the photo album after a video advert.
 * OnEnter takes the path and title from the parameters and starts the delay on the close button,
 * which Update ends. Saving runs from saveHandler through the advert's callback to savePicture,
 * which takes the image from the sprite on show.
 */
#include "features/book/SaveBookView.h"

#include <any>
#include <string>

#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "features/book/BookRules.h"
#include "net/PhotoAlbum.h"
#include "net/SDKManager.h"
#include "tables/Config.h"
#include "ui/AtlasManager.h"
#include "ui/UIManager.h"

namespace {
// The pointer form of any_cast answers null on a type mismatch instead of throwing. The stored
// value must be exactly a std::string: a string literal put in as const char* would come out as
// empty text.
std::string textArg(const UIParams& obj, size_t i) {
    if (i < obj.size())
        if (const std::string* s = std::any_cast<std::string>(&obj[i])) return *s;
    return {};
}
}  // namespace

void SaveBookView::bind() {
    if (_bound) return;
    _bound = true;
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    btnSave = eng::Layouts::Bind<eng::Button>(node(), "btnSave");
    imgSave = eng::Layouts::Bind<eng::Image>(node(), "imgSave");
    title = eng::Layouts::Bind<eng::Text>(node(), "title");
}

void SaveBookView::Init() {
    UIBase::Init();
    bind();
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
    if (btnSave) btnSave->onClick.AddListener([this] { saveHandler(); });
}

void SaveBookView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    bind();
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    // The result of start is the button's first state; Update enables the button later, when tick
    // answers true.
    bool open = lock.start(Config::Get<float>("delayTime"));
    if (AtlasManager* atlas = AtlasManager::Instance(); atlas && btnClose)
        atlas->SetButtonEnable(btnClose, open);
    std::string path = textArg(obj, 0);
    if (path.empty()) eng::Log::Error("SaveBookView: opened without a picture");
    // Without a path the sprite is set to null, so the picture from an earlier opening does not
    // stay up.
    if (imgSave) imgSave->SetSprite(path.empty() ? nullptr : eng::Resources::LoadSprite(path));
    if (title) title->SetText(textArg(obj, 1));
}

void SaveBookView::Update(float dt) {
    if (lock.tick(dt))
        if (AtlasManager* atlas = AtlasManager::Instance(); atlas && btnClose)
            atlas->SetButtonEnable(btnClose, true);
}

void SaveBookView::hideMe() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseTopUI();
}

void SaveBookView::saveHandler() {
    SDKManager* sdk = SDKManager::Instance();
    if (!sdk) return;
    // Holds a node reference instead of this, because the view may be gone when the advert ends;
    // then nothing is saved.
    sdk->PlayVideoAd(AdType::Normal, [ref = node()->Ref()] {
        if (SaveBookView* view = ref ? ref->GetComponent<SaveBookView>() : nullptr) view->savePicture();
    });
}

void SaveBookView::savePicture() {
    if (!imgSave || !imgSave->sprite || imgSave->sprite->placeholder()) {
        eng::Log::Error("SaveBookView: there is no picture to save");
        return;
    }
    if (SDKManager::Instance())
        PhotoAlbum::SaveTexture(*imgSave->sprite->texture, BookRules::SaveFileName(eng::Clock::Now()));
}
