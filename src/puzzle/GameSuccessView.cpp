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
#include "ui/AudioManager.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

void GameSuccessView::bind() {
    if (_bound) return;
    _bound = true;
    btnSave = eng::Layouts::Bind<eng::Button>(node(), "btnSave");
    btnSure = eng::Layouts::Bind<eng::Button>(node(), "btnSure");
    btnBook = eng::Layouts::Bind<eng::Button>(node(), "btnBook");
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
}

void GameSuccessView::OnEnter(const UIParams& obj) {
    bind();
    UIBase::OnEnter(obj);
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    if (AudioManager* audio = AudioManager::Instance()) audio->Success();
    for (eng::Button* b : {btnBook, btnSure, btnSave})
        if (b) b->node()->SetActive(false);
    // Locked until the picture has arrived (the lock starts with it).
    lock = DialogLock{};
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
    if (bestTime) {
        PuzzleControl* board = PuzzleControl::Instance();
        int now = board ? board->stage().lastSolveSeconds() : 0;
        int best = BestTimes::Best(board ? board->stage().stageLv : level);
        LocalizationManager* lang = LocalizationManager::Instance();
        std::string a = BestTimes::Format(now), b = BestTimes::Format(best < 0 ? now : best);
        bestTime->SetText(lang ? lang->GetStringFormat("best_time", a, b) : a + " / " + b);
    }
}

void GameSuccessView::finishCartoon() {
    bind();
    if (btnBook) btnBook->node()->SetActive(true);
    if (btnSave) btnSave->node()->SetActive(true);
    SetButtonEnable(btnBook, false);
    if (lock.start(Config::Get<float>("delayTime"))) unlock();
}

void GameSuccessView::unlock() {
    if (btnSure) btnSure->node()->SetActive(true);
    SetButtonEnable(btnBook, true);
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
        eng::DateTime now = eng::Clock::Now();
        std::string name = eng::Format("{0}{1}{2}{3}{4}{5}.png", now.Year(), now.Month(), now.Day(),
                                       now.Hour(), now.Minute(), now.Second());
        PhotoAlbum::SaveTexture(*shown->texture, name);
    });
}

void GameSuccessView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["delayTime"] = lock.delayTime;
    props["locked"] = lock.locked();
}
