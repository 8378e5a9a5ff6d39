#include "puzzle/PuzzleControl.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "data/DataManager.h"
#include "data/Utils.h"
#include "engine/App.h"
#include "engine/Format.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Texture.h"
#include "net/AdType.h"
#include "net/SDKManager.h"
#include "puzzle/BestTimes.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/StageSave.h"
#include "tables/Config.h"
#include "tables/LocalizationManager.h"
#include "tables/StageTbl.h"
#include "tables/TableManager.h"
#include "ui/AudioManager.h"
#include "ui/MainPage.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

namespace {
// Grids beyond this are a broken table, not a stage anyone can play.
constexpr int kMaxGridSide = 100;

// Atlas art for the board's parts where the build has it; the layout's flat colours otherwise.
struct Dress {
    const char* child;  // "" for the panel itself
    const char* sprite;
    const char* hideWhenDressed;  // a stand-in the art replaces
};
constexpr Dress kDress[] = {
    {"", "ui_bg_board", ""},
    {"boardFrame", "ui_board_frame", "boardInner"},
    {"stagePill", "ui_topbar_pill", ""},
};

void dress(eng::Node* panel) {
    for (const Dress& d : kDress) {
        eng::Node* n = *d.child ? panel->FindDeep(d.child) : panel;
        eng::Image* img = n ? n->GetComponent<eng::Image>() : nullptr;
        if (!img || !eng::Resources::HasAtlasSprite(d.sprite)) continue;
        img->SetSprite(eng::Resources::AtlasSprite(d.sprite));
        img->color = eng::Color::White();
        if (eng::Node* h = *d.hideWhenDressed ? panel->FindDeep(d.hideWhenDressed) : nullptr)
            h->SetActive(false);
    }
}

// A stand-in for a missing stage picture: soft colours that differ across the whole square, so
// every tile still shows where it belongs.
eng::TexturePtr fallbackPicture(const std::string& name) {
    const int side = static_cast<int>(PuzzleBoard::kPictureSize);
    auto tex = eng::Texture::Create(side, side, eng::Color::White(), name);
    // Corner colours (top-left, top-right, bottom-left, bottom-right): peach, sky, leaf, plum.
    const eng::Color corners[4] = {{0.99f, 0.72f, 0.52f, 1},
                                   {0.45f, 0.75f, 0.95f, 1},
                                   {0.55f, 0.82f, 0.45f, 1},
                                   {0.62f, 0.40f, 0.72f, 1}};
    auto byte = [](float c) { return static_cast<uint32_t>(std::clamp(c, 0.f, 1.f) * 255); };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float u = x / (side - 1.f), v = y / (side - 1.f);
            // A faint diagonal weave keeps neighbouring tiles apart.
            float shade = ((x + y) / 26 % 2) ? 0.96f : 1.f;
            auto mix = [&](float eng::Color::*ch) {
                float top = corners[0].*ch + (corners[1].*ch - corners[0].*ch) * u;
                float bottom = corners[2].*ch + (corners[3].*ch - corners[2].*ch) * u;
                return byte((top + (bottom - top) * v) * shade);
            };
            tex->SetPixel(x, y,
                          (mix(&eng::Color::r) << 24) | (mix(&eng::Color::g) << 16) |
                              (mix(&eng::Color::b) << 8) | 0xff);
        }
    }
    return tex;
}
}  // namespace

PuzzleControl* PuzzleControl::Create(eng::Node* parent) {
    RegisterViewComponents();
    eng::Node* n = eng::Layouts::Instantiate(kLayout, parent);
    return n ? n->GetComponent<PuzzleControl>() : nullptr;
}

void PuzzleControl::Awake() {
    // A layout attaches the children's widgets after this component: bind on first use.
    _coinsChanged = DataManager::changed().coins.Connect([this] { freshCoin(); });
}

void PuzzleControl::bind() {
    if (_bound) return;
    _bound = true;
    content = eng::Layouts::Bind<eng::GridLayout>(node(), "content");
    DragImg = eng::Layouts::Bind<eng::Image>(node(), "DragImg");
    // The buttons and labels of the stage side; a layout without them still plays the board.
    auto find = [this]<class T>(T*& field, const char* name) {
        eng::Node* n = node()->FindDeep(name);
        field = n ? n->GetComponent<T>() : nullptr;
    };
    find(stageText, "stageText");
    find(btnBack, "btnBack");
    find(btnDraw1, "btnDraw1");
    find(btnDraw2, "btnDraw2");
    find(btnBox, "btnBox");
    find(btnDaily, "btnDaily");
    find(btnTip, "btnTip");
    find(btnSign, "btnSign");
    find(btnWinPhone, "btnWinPhone");
    find(btnPeek, "btnPeek");
    find(peekImage, "peekImage");
    find(textDraw, "textDraw");
    find(gameTime, "gameTime");
    find(timeAni, "timeAni");
    dress(node());
    // The floating tile never hides the cell beneath it from the hit test.
    if (DragImg) {
        DragImg->raycastTarget = false;
        DragImg->node()->SetActive(false);
        for (auto& c : DragImg->node()->children()) _dragEdges.push_back(c.get());
    }
}

void PuzzleControl::Start() {
    bind();
}

void PuzzleControl::Update(float dt) {
    _board.tick(dt);
    UpdateGameTime(dt);
}

void PuzzleControl::initSprites() {
    bind();
    clearSprites();
    auto table = TableManager::GetTable<StageTbl>();
    int count = table ? static_cast<int>(table->list.size()) : 0;
    auto record = TableManager::GetConfig<StageTbl, StageConfig>(stageLv);
    if (!record) throw std::runtime_error("no stage record for stage " + std::to_string(stageLv));
    int h = record->Horizontal, v = record->Vertical;
    if (stageLv > count) {
        h = Config::Get<int>("StageHorizontal");
        v = Config::Get<int>("StageVertical");
    }
    if (h < 1 || v < 1 || h > kMaxGridSide || v > kMaxGridSide) {
        std::string msg = "stage " + std::to_string(stageLv) + " has an unplayable grid " +
                          std::to_string(h) + "x" + std::to_string(v);
        eng::Log::Error(msg);
        throw std::runtime_error(msg);
    }
    _board.Horizontal = h;
    _board.Vertical = v;
    _texPath = "puzzle/pic_pt_" + std::to_string(record->BookID);
    tex = eng::Resources::LoadTexture(_texPath);
    if (!tex || tex->placeholder()) {
        eng::Log::Error("stage " + std::to_string(stageLv) + ": picture " + _texPath +
                        " is missing, a stand-in is used");
        tex = fallbackPicture(_texPath);
    }

    sprites.reserve(static_cast<size_t>(h * v));
    for (int k = 0; k < h * v; ++k) {
        PuzzleTileRect r = PuzzleBoard::tileRect(k, h, v);
        eng::Rect rect{{r.x + r.w * 0.5f, r.y + r.h * 0.5f}, {r.w, r.h}};
        sprites.push_back(eng::Sprite::Create(tex, rect, {0.5f, 0.5f}, _texPath + "#" + std::to_string(k)));
    }
    eng::Vec2 cellSize{PuzzleBoard::kPictureSize / static_cast<float>(h),
                       PuzzleBoard::kPictureSize / static_cast<float>(v)};
    if (content) {
        content->cellSize = cellSize;
        content->constraintCount = h;
    }
    if (DragImg) {
        DragImg->node()->size = cellSize;
        PuzzleCell::fitEdges(_dragEdges, cellSize, 4);
    }
}

void PuzzleControl::createImages() {
    _board.deal([](int from, int to) { return Utils::RandomRange(from, to); });
    eng::Vec2 cellSize{PuzzleBoard::kPictureSize / static_cast<float>(_board.Horizontal),
                       PuzzleBoard::kPictureSize / static_cast<float>(_board.Vertical)};
    for (int k = 0; k < _board.shownCount(); ++k) {
        PuzzleCell* c = GetCell(k);
        c->fit(cellSize);
        c->setCell(sprites[static_cast<size_t>(_board.cell(k).spriteCell)], _board.cell(k).spriteCell);
    }
    if (content) content->Apply();
    _solved = false;
}

void PuzzleControl::clearSprites() {
    for (PuzzleCell* c : cells) c->clear();
    _board.clear();
    sprites.clear();
    if (tex) {
        eng::Resources::Release(_texPath);
        tex = nullptr;
    }
}

PuzzleCell* PuzzleControl::GetCell(int num) {
    if (num < static_cast<int>(cells.size())) return cells[static_cast<size_t>(num)];
    eng::Node* n = eng::Layouts::Instantiate(kCellTemplate, content ? content->node() : node());
    PuzzleCell* c = n ? n->GetComponent<PuzzleCell>() : nullptr;
    if (!c) throw std::runtime_error("the cell template has no PuzzleCell");
    c->initIndex(num);
    cells.push_back(c);
    _board.getCell(num);
    return c;
}

int PuzzleControl::GetCellIndex(eng::Node* hit) const {
    if (!hit || hit->tag != _cellTag) return -1;
    auto* c = hit->GetComponent<PuzzleCell>();
    return c ? c->index : -1;
}

PuzzleBoard::Hit PuzzleControl::hitOf(eng::Node* hit) const {
    if (!hit || hit->tag != _cellTag) return PuzzleBoard::Hit::None();
    PuzzleBoard::Hit h = PuzzleBoard::Hit::OnCell(GetCellIndex(hit));
    // Hidden cells are never hit, but a cell past the dealt grid takes no part either way.
    if (h.index >= _board.shownCount()) h.index = -1;
    return h;
}

void PuzzleControl::OnBeginDrag(const eng::PointerEvent& e) {
    bind();
    if (!_board.beginDrag(hitOf(e.currentRaycast))) return;
    ShowDragItem();
    if (DragImg) DragImg->node()->SetWorldPosition(e.position);
}

void PuzzleControl::OnDrag(const eng::PointerEvent& e) {
    if (DragImg) DragImg->node()->SetWorldPosition(e.position);
}

void PuzzleControl::OnEndDrag(const eng::PointerEvent& e) {
    HideDragItem();
    PuzzleBoard::DropResult r = _board.endDrag(hitOf(e.currentRaycast));
    if (r.swapped) {
        syncCell(r.a);
        syncCell(r.b);
    }
    if (r.solved)
        GameSuccess();
    else if (r.swapped)
        saveStage();
}

void PuzzleControl::ShowDragItem() {
    if (!DragImg || _board.orgCell() < 0) return;
    DragImg->SetSprite(cells[static_cast<size_t>(_board.orgCell())]->GetItemSprite());
    DragImg->node()->SetActive(true);
    DragImg->node()->SetAsLastSibling();
}

void PuzzleControl::HideDragItem() {
    if (DragImg) DragImg->node()->SetActive(false);
}

void PuzzleControl::syncCell(int k) {
    PuzzleCell* c = cells[static_cast<size_t>(k)];
    int t = _board.cell(k).spriteCell;
    if (c->cell) c->cell->SetSprite(t >= 0 ? sprites[static_cast<size_t>(t)] : nullptr);
    c->changeIndex(t);
}

void PuzzleControl::ChangeCellSprite(PuzzleCell* c1, PuzzleCell* c2) {
    if (!c1 || !c2) return;
    _board.swap(c1->index, c2->index);
    syncCell(c1->index);
    syncCell(c2->index);
    saveStage();
}

void PuzzleControl::checkSuccess() {
    if (_board.checkSuccess()) GameSuccess();
}

void PuzzleControl::AutoChangeCell() {
    PuzzleBoard::DropResult r = _board.hint();
    if (!r.swapped) return;
    ++_hintsUsed;
    syncCell(r.a);
    syncCell(r.b);
    if (r.solved)
        GameSuccess();
    else
        saveStage();
}

void PuzzleControl::GameSuccess() {
    // A second gesture during the pause finds the board solved again; it must not win twice.
    if (_solved) return;
    _solved = true;
    clock.pause();
    // Saving stops here; the kept stage goes once the success dialog has raised the level, so a
    // run killed in between comes back one move short of the win rather than without it.
    _inProgress = false;
    _lastSolveSeconds = static_cast<int>(std::lround(_played));
    BestTimes::Record(stageLv, _lastSolveSeconds);
    for (PuzzleCell* c : cells) c->hideLine();
    _successTimer = Invoke(
        [this] {
            _successTimer = 0;
            showSuccess();
        },
        kSuccessDelay);
}

void PuzzleControl::showSuccess() {
    if (UIManager* ui = UIManager::Instance())
        ui->ShowTopUi("ui_gameSuccess", {content ? content->node() : node()});
    exitPuzzle();
}

void PuzzleControl::GameFail() {
    clock.pause();
    // Lost: a killed run does not come back to it (extra time bought now starts it again).
    clearSavedStage();
    if (UIManager* ui = UIManager::Instance()) ui->ShowTopUi("ui_gameFail");
}

void PuzzleControl::Init() {
    bind();
    node()->SetActive(false);
    freshCoin();
    regEvent();
    freshAduit();
}

void PuzzleControl::regEvent() {
    bind();
    if (_eventsBound) return;
    _eventsBound = true;
    auto on = [this](eng::Button* b, void (PuzzleControl::*handler)()) {
        if (b) b->onClick.AddListener([this, handler] { (this->*handler)(); });
    };
    on(btnBack, &PuzzleControl::clickBack);
    on(btnDraw1, &PuzzleControl::clickDraw);
    on(btnDraw2, &PuzzleControl::clickDraw);
    on(btnBox, &PuzzleControl::clickBox);
    on(btnDaily, &PuzzleControl::clickDaily);
    on(btnTip, &PuzzleControl::clickTip);
    on(btnSign, &PuzzleControl::clickSign);
    on(btnWinPhone, &PuzzleControl::clickWinPhone);
    on(btnPeek, &PuzzleControl::clickPeek);
    if (peekImage)
        if (auto* b = peekImage->node()->GetComponent<eng::Button>())
            b->onClick.AddListener([this] { showPeek(false); });
}

void PuzzleControl::freshAduit() {
    bind();
    if (!SDKManager::InAudit()) return;
    for (eng::Button* b : {btnDraw1, btnDaily, btnSign, btnWinPhone})
        if (b) b->node()->SetActive(false);
}

void PuzzleControl::freshCoin() {
    bind();
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    if (textDraw) textDraw->SetText(std::to_string(player ? player->adCoin : 0));
}

void PuzzleControl::initStage() {
    bind();
    if (_successTimer) {
        eng::App::Get().Cancel(_successTimer);
        _successTimer = 0;
    }
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    stageLv = player ? std::max(1, player->GameLevel) : 1;
    showStageTitle();
    try {
        initSprites();
        createImages();
    } catch (const std::exception& e) {
        // Logged where it was found; the board stays empty rather than half-dealt, and nothing is
        // charged for a stage that cannot be played.
        clearSprites();
        eng::Log::Error(std::string("stage ") + std::to_string(stageLv) + " was not dealt: " + e.what());
        throw;
    }
    int energy = Config::Get<int>("stageEnergy");
    if (data) data->UseEnergy(energy);
}

void PuzzleControl::showStageTitle() {
    if (!stageText) return;
    LocalizationManager* loc = LocalizationManager::Instance();
    stageText->SetText(loc ? loc->GetStringFormatArgs("stage_puzzle", {eng::MakeFormatArg(stageLv)})
                           : std::to_string(stageLv));
}

void PuzzleControl::startGame() {
    bind();
    clock.start(Config::Get<float>("GameTime"));
    _extraTimeBought = 0;
    _hintsUsed = 0;
    _played = 0;
    _inProgress = true;
    showPeek(false);
    saveStage();
    node()->SetActive(true);
    if (timeAni) timeAni->ClearTrack(0, 0);
    showTime();
}

void PuzzleControl::EnterGame() {
    initStage();
    startGame();
}

void PuzzleControl::pasueGame() {
    clock.pause();
}

void PuzzleControl::continueGame() {
    if (shown()) clock.resume();
}

void PuzzleControl::reliveGame() {
    bind();
    float extra = Config::Get<float>("ReTryTime");
    clock.start(extra);
    ++_extraTimeBought;
    _inProgress = true;
    resetWarning();
    showTime();
    saveStage();
}

void PuzzleControl::resetWarning() {
    if (AudioManager* audio = AudioManager::Instance()) audio->ChangeMainSpeed(1);
    if (timeAni) timeAni->ClearTrack(0, 0);
}

void PuzzleControl::exitPuzzle() {
    if (AudioManager* audio = AudioManager::Instance()) audio->ChangeMainSpeed(1);
    clock.pause();
    HideDragItem();
    showPeek(false);
    // Left (or won): nothing to come back to.
    clearSavedStage();
    if (MainPage* page = MainPage::Instance()) page->quitGame();
    node()->SetActive(false);
}

bool PuzzleControl::shown() const {
    return node()->activeInHierarchy();
}

void PuzzleControl::showTime() {
    if (gameTime) gameTime->SetText(std::to_string(StageClock::shownSeconds(clock.remainTime)));
}

void PuzzleControl::UpdateGameTime(float dt) {
    if (!clock.isUpdateTime) return;
    StageClock::Tick t = clock.tick(dt);
    _played += dt;
    _saveWait -= dt;
    if (_saveWait <= 0 && !t.expired) saveStage();
    showTime();
    if (t.warn) {
        if (timeAni) timeAni->SetAnimation(0, kWarnAnimation, true);
        if (AudioManager* audio = AudioManager::Instance()) audio->ChangeMainSpeed(2);
    }
    if (t.expired) GameFail();
}

void PuzzleControl::openFeature(const char* viewName) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->ShowUI(viewName);
    if (AudioManager* audio = AudioManager::Instance()) audio->openFunction();
    // With no such view in the build nothing covers the board, so the countdown goes on (stopped,
    // nothing would ever restart it).
    if (ui->CurrentUI() && ui->CurrentUI()->uiName() == viewName) clock.pause();
}

void PuzzleControl::clickDraw() {
    openFeature("ui_withDraw");
}
void PuzzleControl::clickDaily() {
    openFeature("ui_dailyVideo");
}
void PuzzleControl::clickSign() {
    openFeature("ui_sign");
}
void PuzzleControl::clickWinPhone() {
    openFeature("ui_winPhone");
}

void PuzzleControl::clickBox() {
    if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowRecommendationList();
}

void PuzzleControl::clickBack() {
    clock.pause();
    if (UIManager* ui = UIManager::Instance()) ui->ShowTopUi("ui_exitGame");
}

void PuzzleControl::clickTip() {
    if (AudioManager* audio = AudioManager::Instance()) audio->openFunction();
    SDKManager* sdk = SDKManager::Instance();
    if (!sdk) return;
    // The board may be gone by the time the host pays out.
    sdk->PlayVideoAd(AdType::Normal, [] {
        if (PuzzleControl* board = PuzzleControl::Instance(); board && board->shown())
            board->AutoChangeCell();
    });
}

void PuzzleControl::clickPeek() {
    showPeek(!(peekImage && peekImage->node()->activeSelf()));
}

void PuzzleControl::showPeek(bool on) {
    bind();
    if (!peekImage) return;
    if (on) {
        if (!tex) return;
        peekImage->SetSprite(eng::Sprite::FromTexture(tex, _texPath));
        peekImage->node()->SetAsLastSibling();
    }
    peekImage->node()->SetActive(on);
}

void PuzzleControl::saveStage() {
    _saveWait = StageSave::kSaveEverySeconds;
    if (!_inProgress || _solved) return;
    SavedStage s;
    s.stageId = stageLv;
    s.Horizontal = _board.Horizontal;
    s.Vertical = _board.Vertical;
    s.tiles.reserve(static_cast<size_t>(_board.shownCount()));
    for (int k = 0; k < _board.shownCount(); ++k) s.tiles.push_back(_board.cell(k).spriteCell);
    s.timeLeft = std::max(clock.remainTime, 0.f);
    s.extraTimeBought = _extraTimeBought;
    s.hintsUsed = _hintsUsed;
    s.playedSeconds = _played;
    StageSave::Save(s);
}

void PuzzleControl::clearSavedStage() {
    _inProgress = false;
    StageSave::Clear();
}

bool PuzzleControl::ResumeSavedStage() {
    bind();
    std::optional<SavedStage> saved = StageSave::Load();
    if (!saved) return false;
    auto drop = [&](const std::string& why) {
        eng::Log::Error("PuzzleControl: the saved stage " + std::to_string(saved->stageId) +
                        " is not played and is dropped: " + why);
        clearSprites();
        StageSave::Clear();
        return false;
    };
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    // Only the stage the player is on: a level raised since (or a record from elsewhere) wins.
    if (!player || saved->stageId != std::max(1, player->GameLevel))
        return drop("the player is on stage " + std::to_string(player ? player->GameLevel : 0));
    auto table = TableManager::GetTable<StageTbl>();
    if (!table || table->list.empty()) return drop("there is no stage table");
    stageLv = saved->stageId;
    try {
        initSprites();
    } catch (const std::exception& e) {
        return drop(e.what());
    }
    std::string why;
    if (!StageSave::Fits(*saved, _board.Horizontal, _board.Vertical, &why)) return drop(why);
    eng::Vec2 cellSize{PuzzleBoard::kPictureSize / static_cast<float>(_board.Horizontal),
                       PuzzleBoard::kPictureSize / static_cast<float>(_board.Vertical)};
    for (int k = 0; k < _board.shownCount(); ++k) {
        int t = saved->tiles[static_cast<size_t>(k)];
        PuzzleCell* c = GetCell(k);
        c->fit(cellSize);
        _board.setCell(k, t);
        c->setCell(sprites[static_cast<size_t>(t)], t);
    }
    if (content) content->Apply();
    _solved = false;
    showStageTitle();
    eng::Log::Info("PuzzleControl: stage " + std::to_string(stageLv) + " reopens as it was left");
    if (MainPage* page = MainPage::Instance()) page->node()->SetActive(false);
    if (AudioManager* audio = AudioManager::Instance()) audio->startPuzzle();
    // No energy: it was charged when the attempt began.
    clock.start(saved->timeLeft);
    _extraTimeBought = saved->extraTimeBought;
    _hintsUsed = saved->hintsUsed;
    _played = saved->playedSeconds;
    _inProgress = true;
    node()->SetActive(true);
    if (timeAni) timeAni->ClearTrack(0, 0);
    showPeek(false);
    showTime();
    saveStage();
    return true;
}

void PuzzleControl::DumpProps(nlohmann::json& props) const {
    props["stageLv"] = stageLv;
    props["Horizontal"] = _board.Horizontal;
    props["Vertical"] = _board.Vertical;
    props["solved"] = _solved;
    props["isUpdateTime"] = clock.isUpdateTime;
    props["remainTime"] = clock.remainTime;
    props["isShowAni"] = clock.isShowAni;
    props["hintsUsed"] = _hintsUsed;
    props["extraTimeBought"] = _extraTimeBought;
}
