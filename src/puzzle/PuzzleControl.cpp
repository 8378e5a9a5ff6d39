/*
 * Puts the puzzle on screen: it cuts a picture into tiles, lays them out on pooled cell widgets
 * and turns pointer gestures into swaps. _board holds the rules and the arrangement, _stage the
 * clock, the saving and the win; the widgets mirror _board. A stage begins with initSprites, which
 * sets the grid and cuts _sprites, followed by createImages for a fresh deal, or with lay, which
 * calls initSprites itself and places the tiles of a kept stage. Each swap by drag or hint then
 * goes through syncCell for both cells and ends in afterSwap.
 */
#include "puzzle/PuzzleControl.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>

#include "data/DataManager.h"
#include "data/Utils.h"
#include "engine/Format.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"
#include "engine/Texture.h"
#include "net/AdType.h"
#include "net/SDKManager.h"
#include "puzzle/PeekCover.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/StageSave.h"
#include "tables/Config.h"
#include "tables/LocalizationManager.h"
#include "tables/StageTbl.h"
#include "tables/TableManager.h"
#include "ui/AudioManager.h"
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
            // Dividing by side - 1 makes u and v reach exactly 1 on the last pixel (649 / 649).
            // The weave below darkens every other diagonal band of 26 pixels: x + y from 0 to 25
            // keeps its full colour, 26 to 51 is multiplied by 0.96.
            float u = x / (side - 1.f), v = y / (side - 1.f);
            // A faint diagonal weave keeps neighbouring tiles apart.
            float shade = ((x + y) / 26 % 2) ? 0.96f : 1.f;
            // Blends one channel along the top and bottom edges by u, then between those two by v.
            // At x = 0, y = 0 only the first corner counts, so red is 0.99 * 255 = 252.45, cut to
            // 252.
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
    _parts.content = eng::Layouts::Bind<eng::GridLayout>(node(), "content");
    _parts.DragImg = eng::Layouts::Bind<eng::Image>(node(), "DragImg");
    // The buttons and labels of the stage side; a layout without them still plays the board.
    auto find = [this]<class T>(T*& field, const char* name) {
        // A missing part leaves its field null, which is why the uses of these fields test for it
        // first.
        eng::Node* n = node()->FindDeep(name);
        field = n ? n->GetComponent<T>() : nullptr;
    };
    find(_parts.stageText, "stageText");
    find(_parts.btnBack, "btnBack");
    find(_parts.btnDraw1, "btnDraw1");
    find(_parts.btnDraw2, "btnDraw2");
    find(_parts.btnBox, "btnBox");
    find(_parts.btnDaily, "btnDaily");
    find(_parts.btnTip, "btnTip");
    find(_parts.btnSign, "btnSign");
    find(_parts.btnWinPhone, "btnWinPhone");
    find(_parts.btnPeek, "btnPeek");
    find(_parts.peekImage, "peekImage");
    find(_parts.textDraw, "textDraw");
    find(_parts.gameTime, "gameTime");
    find(_parts.timeAni, "timeAni");
    dress(node());
    // The floating tile never hides the cell beneath it from the hit test.
    if (eng::Image* drag = _parts.DragImg) {
        drag->raycastTarget = false;
        drag->node()->SetActive(false);
        for (auto& c : drag->node()->children()) _dragEdges.push_back(c.get());
    }
}

void PuzzleControl::Start() {
    bind();
}

void PuzzleControl::Update(float dt) {
    _board.tick(dt);
    _stage.UpdateGameTime(dt);
}

void PuzzleControl::initSprites() {
    bind();
    clearSprites();
    const int stageLv = _stage.stageLv;
    if (const OwnPicture& own = _stage.ownPicture(); !own.id.empty()) {
        // Own photos: the grid and the picture come with it.
        _board.Horizontal = own.Horizontal;
        _board.Vertical = own.Vertical;
        _texPath = "myphoto/" + own.id;
        _tex = own.texture;
        if (!_tex) throw std::runtime_error("own picture " + own.id + " has no picture");
    } else {
        auto table = TableManager::GetTable<StageTbl>();
        int count = table ? static_cast<int>(table->list.size()) : 0;
        auto record = TableManager::GetConfig<StageTbl, StageConfig>(stageLv);
        if (!record) throw std::runtime_error("no stage record for stage " + std::to_string(stageLv));
        int h = record->Horizontal, v = record->Vertical;
        // Stages past the end of the table take their grid from the settings, while the picture
        // still comes from the record: with 50 rows, stage 50 uses its own size and stage 51 the
        // configured one.
        if (stageLv > count) {
            h = Config::Get<int>("StageHorizontal");
            v = Config::Get<int>("StageVertical");
        }
        // Tested before anything is sized by it: sides from 1 to 100 pass, so for a table stage h
        // * v stays between 1 and 10000 and the divisions below never meet a zero.
        if (h < 1 || v < 1 || h > kMaxGridSide || v > kMaxGridSide) {
            std::string msg = "stage " + std::to_string(stageLv) + " has an unplayable grid " +
                              std::to_string(h) + "x" + std::to_string(v);
            eng::Log::Error(msg);
            throw std::runtime_error(msg);
        }
        _board.Horizontal = h;
        _board.Vertical = v;
        _texPath = "puzzle/pic_pt_" + std::to_string(record->BookID);
        _tex = eng::Resources::LoadTexture(_texPath);
        if (!_tex || _tex->placeholder()) {
            eng::Log::Error("stage " + std::to_string(stageLv) + ": picture " + _texPath +
                            " is missing, a stand-in is used");
            _tex = fallbackPicture(_texPath);
        }
    }
    const int h = _board.Horizontal, v = _board.Vertical;

    _sprites.reserve(static_cast<size_t>(h * v));
    // _sprites[k] is tile k, the numbering that the deal, a kept stage and syncCell all index by.
    // tileRect gives a bottom-left corner, while the Rect is built here from centre and size: in a
    // 5 x 5 grid tile 0 has its corner at (0, 520) and sides of 130, so its centre is (65, 585).
    for (int k = 0; k < h * v; ++k) {
        PuzzleTileRect r = PuzzleBoard::tileRect(k, h, v);
        eng::Rect rect{{r.x + r.w * 0.5f, r.y + r.h * 0.5f}, {r.w, r.h}};
        _sprites.push_back(eng::Sprite::Create(_tex, rect, {0.5f, 0.5f}, _texPath + "#" + std::to_string(k)));
    }
    // Cells need not be square: 4 columns by 5 rows give 162.5 x 130.
    eng::Vec2 cellSize{PuzzleBoard::kPictureSize / static_cast<float>(h),
                       PuzzleBoard::kPictureSize / static_cast<float>(v)};
    if (_parts.content) {
        _parts.content->cellSize = cellSize;
        _parts.content->constraintCount = h;
    }
    if (_parts.DragImg) {
        _parts.DragImg->node()->size = cellSize;
        PuzzleCell::fitEdges(_dragEdges, cellSize, 4);
    }
}

// Needs initSprites to have run for this stage, since each dealt tile number indexes _sprites.
// Clearing _solved at the end lets the new board report a win.
void PuzzleControl::createImages() {
    _board.deal([](int from, int to) { return Utils::RandomRange(from, to); });
    eng::Vec2 cellSize{PuzzleBoard::kPictureSize / static_cast<float>(_board.Horizontal),
                       PuzzleBoard::kPictureSize / static_cast<float>(_board.Vertical)};
    for (int k = 0; k < _board.shownCount(); ++k) {
        PuzzleCell* c = GetCell(k);
        c->fit(cellSize);
        c->setCell(_sprites[static_cast<size_t>(_board.cell(k).spriteCell)], _board.cell(k).spriteCell);
    }
    if (_parts.content) _parts.content->Apply();
    _solved = false;
}

// Answers false with the reason in why, which must not be null, when the stage cannot be laid out
// again; the previous board is already cleared by then.
bool PuzzleControl::lay(const SavedStage& kept, std::string* why) {
    try {
        initSprites();
    } catch (const std::exception& e) {
        *why = e.what();
        return false;
    }
    // Fits can only be asked now, because initSprites has just set the grid to compare with, and
    // it has to pass before kept.tiles is indexed below.
    if (!StageSave::Fits(kept, _board.Horizontal, _board.Vertical, why)) return false;
    eng::Vec2 cellSize{PuzzleBoard::kPictureSize / static_cast<float>(_board.Horizontal),
                       PuzzleBoard::kPictureSize / static_cast<float>(_board.Vertical)};
    for (int k = 0; k < _board.shownCount(); ++k) {
        int t = kept.tiles[static_cast<size_t>(k)];
        // GetCell comes before _board.setCell because it also grows the board's own pool, so cell
        // k exists on both sides when the tile is set.
        PuzzleCell* c = GetCell(k);
        c->fit(cellSize);
        _board.setCell(k, t);
        c->setCell(_sprites[static_cast<size_t>(t)], t);
    }
    if (_parts.content) _parts.content->Apply();
    _solved = false;
    return true;
}

// The widgets stay in _cells for the next stage, only emptied. _tex doubles as the sign that a
// picture is held, so a second call releases nothing.
void PuzzleControl::clearSprites() {
    for (PuzzleCell* c : _cells) c->clear();
    _board.clear();
    _sprites.clear();
    if (_tex) {
        eng::Resources::Release(_texPath);
        _tex = nullptr;
    }
}

// Adds at most one widget, at the end of _cells, so new cells have to be asked for in order, as
// the loops from 0 do. After a 5 x 5 stage, a 6 x 6 one reuses 0 to 24 and makes 25 to 35. Throws
// when the template gives no PuzzleCell.
PuzzleCell* PuzzleControl::GetCell(int num) {
    if (num < static_cast<int>(_cells.size())) return _cells[static_cast<size_t>(num)];
    eng::Node* n = eng::Layouts::Instantiate(kCellTemplate, _parts.content ? _parts.content->node() : node());
    PuzzleCell* c = n ? n->GetComponent<PuzzleCell>() : nullptr;
    if (!c) throw std::runtime_error("the cell template has no PuzzleCell");
    c->initIndex(num);
    _cells.push_back(c);
    _board.getCell(num);
    return c;
}

int PuzzleControl::GetCellIndex(eng::Node* hit) const {
    if (!hit || hit->tag != _cellTag) return -1;
    auto* c = hit->GetComponent<PuzzleCell>();
    return c ? c->index : -1;
}

// An object that is no cell gives None, while a tagged one without a usable index gives isCell
// with -1, so the board can tell the two apart. With 36 pooled cells and a 5 x 5 grid, index 30
// becomes -1.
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
    if (_parts.DragImg) _parts.DragImg->node()->SetWorldPosition(e.position);
}

// Also runs when no tile was picked up; the floating tile is inactive then, so moving it shows
// nothing.
void PuzzleControl::OnDrag(const eng::PointerEvent& e) {
    if (_parts.DragImg) _parts.DragImg->node()->SetWorldPosition(e.position);
}

void PuzzleControl::OnEndDrag(const eng::PointerEvent& e) {
    HideDragItem();
    PuzzleBoard::DropResult r = _board.endDrag(hitOf(e.currentRaycast));
    if (r.swapped) {
        syncCell(r.a);
        syncCell(r.b);
    }
    // solved is tested first: a winning swap sets swapped as well, and has to go to the win and
    // not to another save.
    if (r.solved)
        afterSwap(true);
    else if (r.swapped)
        afterSwap(false);
}

void PuzzleControl::afterSwap(bool solved) {
    if (!solved) {
        _stage.saveStage();
        return;
    }
    // A second gesture during the pause finds the board solved again; it must not win twice.
    if (_solved) return;
    _solved = true;
    _stage.GameSuccess();
}

// Needs the board to have accepted the drag, since orgCell() is -1 otherwise. Going last among its
// siblings draws the floating tile over them.
void PuzzleControl::ShowDragItem() {
    if (!_parts.DragImg || _board.orgCell() < 0) return;
    _parts.DragImg->SetSprite(_cells[static_cast<size_t>(_board.orgCell())]->GetItemSprite());
    _parts.DragImg->node()->SetActive(true);
    _parts.DragImg->node()->SetAsLastSibling();
}

void PuzzleControl::HideDragItem() {
    if (_parts.DragImg) _parts.DragImg->node()->SetActive(false);
}

// Copies cell k from the board to its widget, never the other way, so call it after the board has
// changed. A cleared cell holds -1 and gets no sprite.
void PuzzleControl::syncCell(int k) {
    PuzzleCell* c = _cells[static_cast<size_t>(k)];
    int t = _board.cell(k).spriteCell;
    if (c->cell) c->cell->SetSprite(t >= 0 ? _sprites[static_cast<size_t>(t)] : nullptr);
    c->changeIndex(t);
}

void PuzzleControl::ChangeCellSprite(PuzzleCell* c1, PuzzleCell* c2) {
    if (!c1 || !c2) return;
    _board.swap(c1->index, c2->index);
    syncCell(c1->index);
    syncCell(c2->index);
    _stage.saveStage();
}

// A solved board gives no swap, so no hint is counted for it. hintUsed runs before afterSwap,
// which saves the stage or ends it.
void PuzzleControl::AutoChangeCell() {
    PuzzleBoard::DropResult r = _board.hint();
    if (!r.swapped) return;
    _stage.hintUsed();
    syncCell(r.a);
    syncCell(r.b);
    afterSwap(r.solved);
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
    // A second call must not add the listeners again: btnPeek would toggle twice per press and
    // seem to do nothing.
    if (_eventsBound) return;
    _eventsBound = true;
    auto on = [](eng::Button* b, std::function<void()> handler) {
        if (b) b->onClick.AddListener(std::move(handler));
    };
    on(_parts.btnBack, [this] { clickBack(); });
    on(_parts.btnDraw1, [this] { openFeature(views::kWithDraw); });
    on(_parts.btnDraw2, [this] { openFeature(views::kWithDraw); });
    on(_parts.btnBox, [this] { clickBox(); });
    on(_parts.btnDaily, [this] { openFeature(views::kDailyVideo); });
    on(_parts.btnTip, [this] { clickTip(); });
    on(_parts.btnSign, [this] { openFeature(views::kSign); });
    on(_parts.btnWinPhone, [this] { openFeature(views::kWinPhone); });
    on(_parts.btnPeek, [this] { clickPeek(); });
    if (_parts.peekImage) {
        if (auto* b = _parts.peekImage->node()->GetComponent<eng::Button>())
            b->onClick.AddListener([this] { showPeek(false); });
        auto* cover = _parts.peekImage->node()->GetComponent<PeekCover>();
        if (!cover) cover = _parts.peekImage->node()->AddComponent<PeekCover>();
        cover->onDragStart = [this] { showPeek(false); };
    }
}

void PuzzleControl::freshAduit() {
    bind();
    if (!SDKManager::InAudit()) return;
    for (eng::Button* b : {_parts.btnDraw1, _parts.btnDaily, _parts.btnSign, _parts.btnWinPhone})
        if (b) b->node()->SetActive(false);
}

// Runs from Init and again whenever the coins signal fires; without player data it shows 0.
void PuzzleControl::freshCoin() {
    bind();
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    if (_parts.textDraw) _parts.textDraw->SetText(std::to_string(player ? player->adCoin : 0));
}

void PuzzleControl::showStageTitle() {
    bind();
    if (!_parts.stageText) return;
    if (const OwnPicture& own = _stage.ownPicture(); !own.id.empty())
        return _parts.stageText->SetText(own.title);
    LocalizationManager* loc = LocalizationManager::Instance();
    _parts.stageText->SetText(
        loc ? loc->GetStringFormatArgs("stage_puzzle", {eng::MakeFormatArg(_stage.stageLv)})
            : std::to_string(_stage.stageLv));
}

// A hidden parent counts as well, so a hint paid out late moves no tiles on a board that is not on
// screen.
bool PuzzleControl::shown() const {
    return node()->activeInHierarchy();
}

void PuzzleControl::showTime(float remainTime) {
    bind();
    if (_parts.gameTime) _parts.gameTime->SetText(std::to_string(StageClock::shownSeconds(remainTime)));
}

void PuzzleControl::showWarning(bool on) {
    bind();
    if (!_parts.timeAni) return;
    // Both branches work on track 0: the warning loops there until it is cleared.
    if (on)
        _parts.timeAni->SetAnimation(0, StageFlow::kWarnAnimation, true);
    else
        _parts.timeAni->ClearTrack(0, 0);
}

void PuzzleControl::putAway() {
    HideDragItem();
    showPeek(false);
}

void PuzzleControl::openFeature(const char* viewName) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    ui->ShowUI(viewName);
    if (AudioManager* audio = AudioManager::Instance()) audio->openFunction();
    // With no such view in the build nothing covers the board, so the countdown goes on (stopped,
    // nothing would ever restart it).
    if (ui->CurrentUI() && ui->CurrentUI()->uiName() == viewName) _stage.clock.pause();
}

void PuzzleControl::clickBox() {
    if (SDKManager* sdk = SDKManager::Instance()) sdk->host().ShowRecommendationList();
}

void PuzzleControl::clickBack() {
    _stage.clock.pause();
    if (UIManager* ui = UIManager::Instance()) ui->ShowTopUi(views::kExitGame);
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
    // Reads the picture's actual state, so the toggle stays right after a tap, a drag or putAway
    // has closed it.
    showPeek(!(_parts.peekImage && _parts.peekImage->node()->activeSelf()));
}

void PuzzleControl::showPeek(bool on) {
    bind();
    if (!_parts.peekImage) return;
    if (on) {
        // With no picture loaded the call ends here, before the label changes, so the button does
        // not offer to close something that is not open.
        if (!_tex) return;
        _parts.peekImage->SetSprite(eng::Sprite::FromTexture(_tex, _texPath));
        _parts.peekImage->node()->SetAsLastSibling();
    }
    _parts.peekImage->node()->SetActive(on);
    // The button says what a press does now.
    if (_parts.btnPeek)
        if (auto* label = _parts.btnPeek->node()->FindDeep("label"))
            if (auto* text = label->GetComponent<eng::Text>()) {
                LocalizationManager* lang = LocalizationManager::Instance();
                const char* key = on ? "board_peek_back" : "board_peek";
                text->SetText(lang ? lang->GetString(key) : key);
            }
}

void PuzzleControl::DumpProps(nlohmann::json& props) const {
    // The stage writes first, so a key of the same name set below would replace its value.
    _stage.DumpProps(props);
    props["Horizontal"] = _board.Horizontal;
    props["Vertical"] = _board.Vertical;
    props["solved"] = _solved;
}
