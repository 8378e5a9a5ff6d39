/*
 * Offers a second chance when a stage is lost: a video that pays out revives it, and the other two
 * buttons leave it. Init attaches the clicks; OnEnter fills in the offered time on each showing
 * and starts the lock that keeps btnSure hidden and btnClose disabled. Update ticks that lock and
 * calls unlock when it opens. Either way out closes the dialog first and then tells the board's
 * stage.
 */
#include "puzzle/GameFailView.h"

#include "engine/Format.h"
#include "engine/Layouts.h"
#include "net/AdType.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "puzzle/ResultAd.h"
#include "tables/Config.h"
#include "tables/LocalizationManager.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

// Init and OnEnter both call this, so the widgets are ready whichever runs first.
void GameFailView::bind() {
    if (_bound) return;
    _bound = true;
    btnTime = eng::Layouts::Bind<eng::Button>(node(), "btnTime");
    btnSure = eng::Layouts::Bind<eng::Button>(node(), "btnSure");
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    desc = eng::Layouts::Bind<eng::Text>(node(), "desc");
    if (eng::Node* panel = node()->FindDeep("Pop")) Pop = panel;
}

void GameFailView::Init() {
    UIBase::Init();
    bind();
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
    if (btnSure) btnSure->onClick.AddListener([this] { hideMe(); });
    if (btnTime) btnTime->onClick.AddListener([this] { continueGame(); });
}

void GameFailView::OnEnter(const UIParams& obj) {
    bind();
    UIBase::OnEnter(obj);
    if (desc) {
        LocalizationManager* loc = LocalizationManager::Instance();
        // The cast drops any fraction: 30.5 would be shown as 30.
        int extra = static_cast<int>(Config::Get<float>("ReTryTime"));
        desc->SetText(loc ? loc->GetStringFormatArgs("watch_time", {eng::MakeFormatArg(extra)})
                          : std::to_string(extra));
    }
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    // True means the lock is open already; unlock still has to wait for the two lines below, which
    // would undo it.
    bool open = lock.start(Config::Get<float>("delayTime"));
    if (btnSure) btnSure->node()->SetActive(false);
    SetButtonEnable(btnClose, false);
    if (open) unlock();
    if (AudioManager* audio = AudioManager::Instance()) audio->Fail();
}

void GameFailView::unlock() {
    if (btnSure) btnSure->node()->SetActive(true);
    SetButtonEnable(btnClose, true);
}

void GameFailView::Update(float dt) {
    if (lock.tick(dt)) unlock();
}

void GameFailView::continueGame() {
    SDKManager* sdk = SDKManager::Instance();
    if (!sdk) return;
    // The callback captures nothing and looks both singletons up when the video pays out, since
    // this dialog may be gone by then.
    sdk->PlayVideoAd(AdType::Normal, [] {
        if (UIManager* ui = UIManager::Instance()) ui->CloseTopUI();
        if (PuzzleControl* board = PuzzleControl::Instance()) board->stage().reliveGame();
    });
}

void GameFailView::hideMe() {
    try {
        ResultAd::AfterResultDialog();
    } catch (const std::exception&) {
        // Logged where the setting was missed; giving up never waits for the advert.
    }
    if (UIManager* ui = UIManager::Instance()) ui->CloseTopUI();
    if (PuzzleControl* board = PuzzleControl::Instance()) board->stage().exitPuzzle();
}

void GameFailView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["delayTime"] = lock.delayTime;
    props["locked"] = lock.locked();
}
