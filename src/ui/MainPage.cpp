/*
 * Fills the home page from the player's record and the config tables, and sends its clicks to the
 * view manager or the board. initScene is the entry point: it binds the widgets, adds the
 * listeners, connects to the board and does the first refresh. After that the fresh methods redraw
 * one part each, run by the frame timer, a carousel step, a withdrawal change or the board leaving
 * a stage. They share the carousel offset, which decides the stage shown and whether it can be
 * played. A widget missing from the layout stays null and its part is skipped.
 */
#include "ui/MainPage.h"

#include <exception>

#include "data/DataManager.h"
#include "data/TimeUtils.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "tables/Config.h"
#include "tables/LocalizationManager.h"
#include "tables/StageTbl.h"
#include "tables/TableManager.h"
#include "tables/WithDrawTbl.h"
#include "ui/AtlasManager.h"
#include "ui/AttentionPulse.h"
#include "ui/AudioManager.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

namespace {
// Null while there is no data manager or no player record; callers then fall back to values such
// as level 1 or energy 0.
PlayerData* player() {
    DataManager* data = DataManager::Instance();
    return data ? data->PlayerData() : nullptr;
}

// A missing node and a node without the component log the same error and both give null, so
// callers test the result.
template <class T>
T* findPart(eng::Node* root, const std::string& name) {
    eng::Node* n = root->FindDeep(name);
    T* c = n ? n->GetComponent<T>() : nullptr;
    if (!c) eng::Log::Error("MainPage: no " + name + " in the layout");
    return c;
}
}  // namespace

void MainPage::Awake() {
    // A layout attaches the children's widgets after this component: bind on first use.
    _withdrawalChanged = DataManager::changed().withdrawal.Connect([this] { freshWithDraw(); });
}

void MainPage::OnDestroy() {
    UIManager* ui = UIManager::Instance();
    // Cleared only while it still points at this node, so a page that has since taken its place
    // stays registered.
    if (ui && ui->MainView == node()) ui->MainView = nullptr;
}

// The fresh methods call this first, and only the first call does the lookups. The flag is set
// before them, so a missing widget is logged once and not searched for again.
void MainPage::bind() {
    if (_bound) return;
    _bound = true;
    eng::Node* n = node();
    btnBox = findPart<eng::Button>(n, "btnBox");
    btnDraw1 = findPart<eng::Button>(n, "btnDraw1");
    btnDraw2 = findPart<eng::Button>(n, "btnDraw2");
    btnSetting = findPart<eng::Button>(n, "btnSetting");
    progDraw = findPart<eng::Slider>(n, "progDraw");
    progText = findPart<eng::Text>(n, "progText");
    drawAni = findPart<AttentionPulse>(n, "drawAni");
    energyText = findPart<eng::Text>(n, "energyText");
    energyTimeText = findPart<eng::Text>(n, "energyTimeText");
    btnDaily = findPart<eng::Button>(n, "btnDaily");
    btnSign = findPart<eng::Button>(n, "btnSign");
    btnBook = findPart<eng::Button>(n, "btnBook");
    btnAduitBook = findPart<eng::Button>(n, "btnAduitBook");
    btnWinPhone = findPart<eng::Button>(n, "btnWinPhone");
    btnMyPhoto = findPart<eng::Button>(n, "btnMyPhoto");
    btnEnterGame = findPart<eng::Button>(n, "btnEnterGame");
    stageText = findPart<eng::Text>(n, "stageText");
    stageImg = findPart<eng::Image>(n, "stageImg");
    btnNext = findPart<eng::Button>(n, "btnNext");
    btnPre = findPart<eng::Button>(n, "btnPre");
    icons.clear();
    // The bound is inclusive: kLastPreview = 5 gives six dots. A missing dot keeps its null entry,
    // so the index still equals the carousel offset.
    for (int i = 0; i <= MainPageRules::kLastPreview; ++i)
        icons.push_back(findPart<eng::Image>(n, "icon" + std::to_string(i)));
}

void MainPage::registerEvent() {
    bind();
    // Listeners add up, so a second pass would make one click act twice.
    if (_eventsBound) return;
    _eventsBound = true;
    // Click reporting is hung on the buttons found below the page's node, whether or not they get
    // a handler here.
    UIManager::AddEventButton(node(), node()->name);
    auto on = [this](eng::Button* b, void (MainPage::*handler)()) {
        if (b) b->onClick.AddListener([this, handler] { (this->*handler)(); });
    };
    on(btnBox, &MainPage::ClickBox);
    on(btnDraw1, &MainPage::ClickDraw);
    on(btnDraw2, &MainPage::ClickDraw);
    on(btnSetting, &MainPage::ClickSetting);
    on(btnBook, &MainPage::ClickBook);
    on(btnAduitBook, &MainPage::ClickBook);
    on(btnDaily, &MainPage::ClickDaily);
    on(btnSign, &MainPage::ClickSign);
    on(btnWinPhone, &MainPage::ClickPhone);
    on(btnMyPhoto, &MainPage::ClickMyPhoto);
    on(btnEnterGame, &MainPage::ClickGame);
    on(btnNext, &MainPage::ClickNext);
    on(btnPre, &MainPage::ClickPre);
}

void MainPage::initScene() {
    registerEvent();
    if (PuzzleControl* board = PuzzleControl::Instance()) {
        board->Init();
        // The board tells when a stage is left or comes back; the page shows or hides.
        _stageLeft = board->stage().left.Connect([this] { quitGame(); });
        _stageResumed = board->stage().resumed.Connect([this] { node()->SetActive(false); });
    }
    freshWithDraw();
    // Must be set before freshStagePanel, which adds the offset to the player's level.
    carousel.curStage = 0;
    freshStagePanel();
    freshEnergy();
    freshAduit();
    // A record the load had to keep aside: the player learns why the game starts over, once.
    DataManager* data = DataManager::Instance();
    // The notice is taken last in the test, so without a tip view to show it, it is not used up.
    TipsView* tips = TipsView::Instance();
    if (data && tips && data->TakeRecordSetAsideNotice()) tips->ShowByKey(DataManager::RecordSetAsideTipKey);
}

void MainPage::Update(float dt) {
    UpdateEnergy(dt);
    UpdateSign();
}

// An unknown tier, a missing record or a tier already taken counts as 1, which fills the bar and
// runs the pulse. Otherwise 30 coins of 80 give 0.375: the text reads 37.5% and the pulse is off.
void MainPage::freshWithDraw() {
    bind();
    DataManager* data = DataManager::Instance();
    PlayerData* p = player();
    int id = data ? data->withDrawId() : 0;
    auto tier = TableManager::GetConfig<WithDrawTbl, WithDrawConfig>(id);
    WithDrawData* record = p ? p->GetWithDrawData(id) : nullptr;
    float progress =
        MainPageRules::WithDrawProgress(tier != nullptr, record != nullptr, record && record->isFinish,
                                        p ? p->adCoin : 0, tier ? tier->needCoin : 0);
    // drawAni is held as a plain Behaviour, so it is cast back here; a null pointer casts to null
    // and is skipped.
    if (auto* pulse = dynamic_cast<AttentionPulse*>(drawAni)) pulse->SetRunning(progress >= 1);
    if (progDraw) progDraw->SetValue(progress);
    if (progText) progText->SetText(MainPageRules::ProgressText(progress));
}

// Energy and level may have changed during the stage, so both are read again. The carousel offset
// is kept, which is 0 after a start through ClickGame.
void MainPage::quitGame() {
    node()->SetActive(true);
    freshEnergy();
    freshStagePanel();
}

// With 10 records, stage 10 gives id 10 and stage 11 gives id 1. A missing table counts as empty,
// and the stage number comes back unchanged.
int MainPage::GetStageID(int stage) const {
    auto table = TableManager::GetTable<StageTbl>();
    return MainPageRules::GetStageID(stage, table ? static_cast<int>(table->list.size()) : 0);
}

void MainPage::freshStagePanel() {
    bind();
    PlayerData* p = player();
    // The number shown is not wrapped, only the record id is: level 12 with offset 3 shows 15, and
    // with 10 records takes its name and picture from record 5.
    int n = carousel.curStage + (p ? p->GameLevel : 1);
    auto record = TableManager::GetConfig<StageTbl, StageConfig>(GetStageID(n));
    LocalizationManager* loc = LocalizationManager::Instance();
    std::string name = record ? record->StageName : std::string();
    if (stageText)
        stageText->SetText(
            loc ? loc->GetStringFormatArgs("stage_text", {eng::MakeFormatArg(n), eng::MakeFormatArg(name)})
                : std::to_string(n) + " " + name);
    // Without a record the previous picture stays.
    if (stageImg && record)
        stageImg->SetSprite(eng::Resources::LoadSprite("puzzle/pic_pt_" + std::to_string(record->BookID)));
    freshIcon();
}

void MainPage::freshIcon() {
    bind();
    if (btnNext) btnNext->node()->SetActive(carousel.showNext());
    if (btnPre) btnPre->node()->SetActive(carousel.showPre());
    AtlasManager* atlas = AtlasManager::Instance();
    for (size_t i = 0; i < icons.size(); ++i) {
        if (!icons[i]) continue;
        // The dot at the current offset gets the sprite ending in 2, the others the one ending in
        // 1.
        std::string sprite =
            "ui_icon_dian_" + std::string(static_cast<int>(i) == carousel.curStage ? "2" : "1");
        icons[i]->SetSprite(atlas ? atlas->GetSprite(sprite) : eng::Resources::AtlasSprite(sprite));
    }
    eng::Image* play = btnEnterGame ? btnEnterGame->node()->GetComponent<eng::Image>() : nullptr;
    if (atlas && play) {
        // Mirrors the first test in ClickGame: only offset 0, the player's own stage, can be
        // started. Change both together.
        if (carousel.curStage != 0)
            atlas->SetImageGray(play);
        else
            atlas->SetImageNormal(play);
    }
}

void MainPage::freshEnergy() {
    bind();
    DataManager* data = DataManager::Instance();
    PlayerData* p = player();
    int energy = p ? p->Energy : 0;
    int maxEnergy = data ? data->MaxEnergy() : 0;
    // At or above the maximum no point is pending, so the countdown is hidden and its text left
    // alone.
    bool below = energy < maxEnergy;
    if (energyTimeText) energyTimeText->node()->SetActive(below);
    if (energyText) energyText->SetText(eng::Format("{0}/{1}", energy, maxEnergy));
    if (below && energyTimeText && data)
        energyTimeText->SetText(
            TimeUtils::GetCountDownTimeMin(MainPageRules::EnergySeconds(data->CreateEnergyTime())));
}

// Outside audit mode nothing is touched and the layout's own visibility stands. In audit mode
// btnAduitBook takes over from btnBook; both lead to ClickBook.
void MainPage::freshAduit() {
    bind();
    if (!SDKManager::InAudit()) return;
    for (eng::Button* b : {btnDraw1, btnDaily, btnSign, btnWinPhone, btnBook})
        if (b) b->node()->SetActive(false);
    if (btnAduitBook) btnAduitBook->node()->SetActive(true);
}

// energyTime starts at 0, so the first frame with a positive dt refreshes at once. The timer
// restarts at 1 and drops the overshoot: with frames of 0.3 s the next refresh comes after 1.2 s.
void MainPage::UpdateEnergy(float dt) {
    energyTime -= dt;
    if (energyTime < 0) {
        energyTime = 1;
        freshEnergy();
    }
}

// Hides the sign-in button for good once its days are over; from then on the first test ends the
// call each frame.
void MainPage::UpdateSign() {
    if (!btnSign || !btnSign->node()->activeSelf()) return;
    PlayerData* p = player();
    // A calendar date that cannot be read is reported once, not every frame.
    if (!p || p->signData.StartTime == _unreadableSignStart) return;
    int day = p->signData.GetCurDayNum();
    if (day <= 0) {
        // Remembers the date that failed, not just the failure, so a different StartTime is tried
        // again.
        _unreadableSignStart = p->signData.StartTime;
        return;
    }
    // Days 1 to 6 keep the button; it goes on day 7.
    if (day > 6) btnSign->node()->SetActive(false);
}

void MainPage::open(const char* viewName) {
    if (UIManager* ui = UIManager::Instance()) ui->ShowUI(viewName);
    if (AudioManager* audio = AudioManager::Instance()) audio->openFunction();
}

void MainPage::ClickBox() {
    if (SDKManager* sdk = SDKManager::Instance()) sdk->host().ShowRecommendationList();
}
void MainPage::ClickDraw() {
    open(views::kWithDraw);
}
void MainPage::ClickSetting() {
    open(views::kSetting);
}
void MainPage::ClickBook() {
    open(views::kBook);
}
void MainPage::ClickDaily() {
    open(views::kDailyVideo);
}
void MainPage::ClickSign() {
    open(views::kSign);
}
void MainPage::ClickPhone() {
    open(views::kWinPhone);
}
// Own photos pay nothing, so the album stays in audit mode too.
void MainPage::ClickMyPhoto() {
    open(views::kMyPhoto);
}

// The checks run from cheapest to last: offset, energy, board. Until all have passed the page
// stays visible, so a refused click leaves the player where they were.
void MainPage::ClickGame() {
    if (carousel.curStage != 0) {
        if (TipsView* tips = TipsView::Instance()) tips->ShowByKey("stage_unlock");
        return;
    }
    PlayerData* p = player();
    // A missing player record is treated like too little energy. Energy equal to stageEnergy is
    // enough, and nothing is deducted here.
    if (!p || p->Energy < Config::Get<int>("stageEnergy")) {
        eng::Log::Info("MainPage: not enough energy, asking for ui_getEnergy");
        if (UIManager* ui = UIManager::Instance()) ui->ShowTopUi(views::kGetEnergy);
        return;
    }
    PuzzleControl* board = PuzzleControl::Instance();
    if (!board) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->startPuzzle();
    // Hidden before the stage is set up, which is why the catch below has to show the page again.
    // Only exceptions derived from std::exception are handled there.
    node()->SetActive(false);
    try {
        board->stage().initStage();
        board->stage().startGame();
    } catch (const std::exception& e) {
        // A stage that cannot be dealt is not played: the page comes back instead of an empty screen.
        eng::Log::Error(std::string("MainPage: the stage did not start: ") + e.what());
        node()->SetActive(true);
    }
}

void MainPage::ClickNext() {
    // next() is false at the last offset, so nothing is redrawn there.
    if (carousel.next()) freshStagePanel();
}

void MainPage::ClickPre() {
    if (carousel.pre()) freshStagePanel();
}

void MainPage::DumpProps(nlohmann::json& props) const {
    props["curStage"] = carousel.curStage;
    props["energyTime"] = energyTime;
}
