#include "puzzle/GameSuccessView.h"

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/DateTime.h"
#include "engine/Format.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "net/AdType.h"
#include "net/PhotoAlbum.h"
#include "net/SDKManager.h"
#include "puzzle/BestTimes.h"
#include "puzzle/PuzzleControl.h"
#include "puzzle/ResultAd.h"
#include "tables/Config.h"
#include "tables/LocalizationManager.h"
#include "tables/StageTbl.h"
#include "tables/TableManager.h"
#include "tables/UILocalize.h"
#include "ui/AudioManager.h"
#include "ui/MainPage.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

void GameSuccessView::bind() {
    if (_bound) return;
    _bound = true;
    btnSave = eng::Layouts::Bind<eng::Button>(node(), "btnSave");
    btnSure = eng::Layouts::Bind<eng::Button>(node(), "btnSure");
    btnBook = eng::Layouts::Bind<eng::Button>(node(), "btnBook");
    btnNext = eng::Layouts::Bind<eng::Button>(node(), "btnNext");
    img = eng::Layouts::Bind<eng::Image>(node(), "img");
    bestTime = eng::Layouts::Bind<eng::Text>(node(), "bestTime");
    if (eng::Node* panel = node()->FindDeep("Pop")) Pop = panel;
}

void GameSuccessView::Init() {
    UIBase::Init();
    bind();
    if (btnSave) btnSave->onClick.AddListener([this] { saveTex(); });
    if (btnSure) btnSure->onClick.AddListener([this] { hideMe(); });
    if (btnBook) btnBook->onClick.AddListener([this] { showBook(); });
    if (btnNext) btnNext->onClick.AddListener([this] { playNext(); });
}

void GameSuccessView::OnEnter(const UIParams& obj) {
    bind();
    UIBase::OnEnter(obj);
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    if (AudioManager* audio = AudioManager::Instance()) audio->Success();
    for (eng::Button* b : {btnBook, btnSure, btnSave, btnNext})
        if (b) b->node()->SetActive(false);
    // Locked until the picture has arrived (the lock starts with it).
    lock = DialogLock{};
    _own.reset();
    if (obj.size() > 1)
        if (auto own = std::any_cast<PuzzleControl::OwnPictureWin>(&obj[1])) _own = *own;
    freshPanel();
    if (img) {
        eng::App::Get().tweens().KillAll(img->node());
        eng::Node* from = nullptr;
        if (!obj.empty())
            if (auto p = std::any_cast<eng::Node*>(&obj[0])) from = *p;
        if (from) img->node()->SetWorldPosition(from->WorldPosition());
        img->node()->size = kBoardSize;
        eng::App::Get().tweens().MoveLocal(img->node(), kImgRest, kCartoonSeconds);
        eng::App::Get().tweens().Size(img->node(), kImgSize, kCartoonSeconds);
    }
    if (_cartoonTimer) eng::App::Get().Cancel(_cartoonTimer);
    _cartoonTimer = Invoke(
        [this] {
            _cartoonTimer = 0;
            finishCartoon();
        },
        kCartoonSeconds);
}

void GameSuccessView::freshPanel() {
    LocalizationManager* lang = LocalizationManager::Instance();
    auto showTimes = [&](int now, int best) {
        if (!bestTime) return;
        std::string a = BestTimes::Format(now), b = BestTimes::Format(best < 0 ? now : best);
        bestTime->SetText(lang ? lang->GetStringFormat("best_time", a, b) : a + " / " + b);
    };
    // Own photos: the photo and its times; the level and the book stay as they are, so the line
    // about the book gives way and the save button stands alone in the middle.
    if (auto* sub = eng::Layouts::Bind<eng::Text>(node(), "subTitle"); sub && lang) {
        const char* key = _own ? "myphoto_success" : "success_desc";
        // Its localizer may not have started yet (the dialog's first showing): it says the same.
        if (auto* loc = sub->node()->GetComponent<UILocalize>()) loc->LanguageKey = key;
        sub->SetText(lang->GetString(key));
    }
    if (btnSave) {
        if (!_saveX) _saveX = btnSave->node()->localPosition.x;
        btnSave->node()->localPosition.x = _own ? 0 : *_saveX;
    }
    if (_own) {
        if (img) img->SetSprite(_own->texture ? eng::Sprite::FromTexture(_own->texture, "myphoto") : nullptr);
        showTimes(_own->seconds, _own->best);
        return;
    }
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    int level = player ? player->GameLevel : 1;
    auto record = TableManager::GetConfig<StageTbl, StageConfig>(level);
    if (!record) {
        eng::Log::Error("GameSuccessView: no stage record for level " + std::to_string(level));
        return;
    }
    if (data) {
        data->unLockBook(record->ID);
        data->LevelAdd();
    }
    if (img) img->SetSprite(eng::Resources::LoadSprite("puzzle/pic_pt_" + std::to_string(record->BookID)));
    PuzzleControl* board = PuzzleControl::Instance();
    showTimes(board ? board->stage().lastSolveSeconds() : 0,
              BestTimes::Best(board ? board->stage().stageLv : level));
}

void GameSuccessView::finishCartoon() {
    bind();
    // Every button that opens something waits for the lock. The book holds the stages' pictures,
    // not the player's own, and the next stage follows a stage, not a photo.
    for (eng::Button* b : {btnBook, btnSave, btnNext})
        if (b) {
            b->node()->SetActive(!_own || b == btnSave);
            SetButtonEnable(b, false);
        }
    if (lock.start(Config::Get<float>("delayTime"))) unlock();
}

void GameSuccessView::unlock() {
    if (btnSure) btnSure->node()->SetActive(true);
    for (eng::Button* b : {btnBook, btnSave, btnNext}) SetButtonEnable(b, true);
}

void GameSuccessView::Update(float dt) {
    if (lock.tick(dt)) unlock();
}

void GameSuccessView::hideMe() {
    // The dialog closes whatever the advert rule needs (a missing setting is logged there).
    try {
        ResultAd::AfterResultDialog();
    } catch (const std::exception&) {
    }
    // Closing during the animation must stop the timer, or finishCartoon would run on a closed
    // dialog.
    if (_cartoonTimer) {
        eng::App::Get().Cancel(_cartoonTimer);
        _cartoonTimer = 0;
    }
    if (UIManager* ui = UIManager::Instance()) ui->CloseTopUI();
}

void GameSuccessView::showBook() {
    hideMe();
    if (UIManager* ui = UIManager::Instance()) ui->ShowUI(views::kBook);
}

void GameSuccessView::saveTex() {
    SDKManager* sdk = SDKManager::Instance();
    if (!sdk) return;
    // The picture is taken when the video pays out, from whatever the dialog shows then.
    eng::SpritePtr shown = img ? img->sprite : nullptr;
    sdk->PlayVideoAd(AdType::Normal, [shown] {
        SDKManager* s = SDKManager::Instance();
        if (!s || !shown || !shown->texture) return;
        PhotoAlbum::SaveTexture(*shown->texture, PictureFileName(eng::Clock::Now()));
    });
}

std::string GameSuccessView::PictureFileName(const eng::DateTime& now) {
    // Zero-padded, so that the photo folder lists the pictures in the order they were saved (as the
    // picture book names them).
    return now.Format("yyyyMMddHHmmss") + ".png";
}

void GameSuccessView::playNext() {
    hideMe();
    MainPage* page = MainPage::Instance();
    if (!page) return;
    // The next stage is the one the level now stands at, whatever the home page's preview shows.
    page->carousel.curStage = 0;
    page->freshStagePanel();
    page->ClickGame();
}

void GameSuccessView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["delayTime"] = lock.delayTime;
    props["locked"] = lock.locked();
}
