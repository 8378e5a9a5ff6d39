/*
 * Draws the photo album from MyPhotoStore, takes in newly picked pictures and starts a kept one as
 * a puzzle. A picked file goes through onPicked, which either keeps it at once or parks it in
 * _pending until the player agrees to lose the oldest photo. Both ways end in keep, which redraws
 * the list through freshPanel. The cells are a pool: they are hidden and emptied, then refilled on
 * each redraw. play loads the whole picture before it closes the album and hands the board the
 * picture, the grid and the energy price.
 */
#include "features/myphoto/MyPhotoView.h"

#include <algorithm>
#include <exception>

#include "data/DataManager.h"
#include "engine/GridLayout.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "features/myphoto/MyPhotoCell.h"
#include "features/myphoto/MyPhotoRules.h"
#include "features/myphoto/MyPhotoStore.h"
#include "net/SDKManager.h"
#include "puzzle/PuzzleControl.h"
#include "tables/LocalizationManager.h"
#include "ui/AudioManager.h"
#include "ui/MainPage.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

namespace {
constexpr const char* kGridOn = "ui_btn_orange";
constexpr const char* kGridOff = "ui_btn_gray";
constexpr int kThumbSide = 192;

void tip(const char* key) {
    if (TipsView* tips = TipsView::Instance()) tips->ShowByKey(key);
}

std::string stageTitle(int grid) {
    LocalizationManager* lang = LocalizationManager::Instance();
    return lang ? lang->GetStringFormat("myphoto_stage", grid) : std::to_string(grid);
}
}  // namespace

// Gives the board two callbacks that reach the store directly, so they need no open album view.
// reopen builds the stage again from a photo id and a grid; won passes the time on and returns
// what RecordWin answers.
void MyPhotoView::RegisterStageHooks() {
    PuzzleControl::ownPictureHooks.reopen = [](const std::string& id, int h,
                                               int v) -> std::optional<PuzzleControl::OwnPicture> {
        // Own photos are cut into square grids only, and the size must be one ValidGrid returns
        // unchanged. A 4 x 5 request is refused before the picture is loaded.
        if (h != v || MyPhotoRules::ValidGrid(h) != h) return std::nullopt;
        eng::TexturePtr tex = MyPhotoStore::Picture(id);
        if (!tex) return std::nullopt;
        return PuzzleControl::OwnPicture{id, stageTitle(h), tex, h, v};
    };
    PuzzleControl::ownPictureHooks.won = [](const std::string& id, int seconds) {
        return MyPhotoStore::RecordWin(id, seconds);
    };
}

// Runs its body once, however often freshPanel calls it. A second pass would append the grid
// buttons to btnGrid again and shift the sizes that their positions stand for.
void MyPhotoView::bind() {
    if (_bound) return;
    _bound = true;
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    btnPick = eng::Layouts::Bind<eng::Button>(node(), "btnPick");
    content = eng::Layouts::BindNode(node(), "content");
    cellPre = eng::Layouts::BindNode(node(), "MyPhotoCell");
    emptyText = eng::Layouts::BindNode(node(), "emptyText");
    confirmFull = eng::Layouts::BindNode(node(), "confirmFull");
    btnConfirmSure = eng::Layouts::Bind<eng::Button>(node(), "btnConfirmSure");
    btnConfirmCancel = eng::Layouts::Bind<eng::Button>(node(), "btnConfirmCancel");
    node()->Traverse([this](eng::Node* n) {
        if (n->name == "btnGrid")
            if (auto* b = n->GetComponent<eng::Button>()) btnGrid.push_back(b);
    });
    // The template stays hidden and is only cloned, which is why freshPanel switches each cell on
    // itself.
    if (cellPre) cellPre->SetActive(false);
    if (confirmFull) confirmFull->SetActive(false);
}

void MyPhotoView::Init() {
    UIBase::Init();
    bind();
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
    if (btnPick) btnPick->onClick.AddListener([this] { clickPick(); });
    // The button's position gives the grid: with a kMinGrid of 3, k = 0 asks for 3 x 3 and k = 2
    // for 5 x 5. k is captured by value, so each listener keeps its own.
    for (size_t k = 0; k < btnGrid.size(); ++k)
        btnGrid[k]->onClick.AddListener(
            [this, k] { clickGrid(MyPhotoRules::kMinGrid + static_cast<int>(k)); });
    if (btnConfirmSure)
        btnConfirmSure->onClick.AddListener([this] {
            // Taken out first, because showConfirm(false) clears _pending and the picture would be
            // lost before keep gets it.
            eng::TexturePtr picture = std::move(_pending);
            showConfirm(false);
            if (picture) keep(picture);
        });
    if (btnConfirmCancel) btnConfirmCancel->onClick.AddListener([this] { showConfirm(false); });
}

void MyPhotoView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    showConfirm(false);
    freshPanel();
}

// Rebuilds the list from the store. All cells are hidden first and only the first k are shown
// again, so with five cells and three photos the last two stay hidden and hold no picture.
void MyPhotoView::freshPanel() {
    bind();
    releasePictures();
    freshGrid();
    std::vector<MyPhoto> photos = MyPhotoStore::List();
    std::reverse(photos.begin(), photos.end());  // the newest first
    if (emptyText) emptyText->SetActive(photos.empty());
    size_t k = 0;
    for (const MyPhoto& photo : photos) {
        if (!content || !cellPre) break;
        // A cell is cloned only when the pool has run out: with two cells and three photos, just
        // the third photo makes a new one. Cells are kept for later redraws, so onPlay is set once
        // per cell.
        if (k == cells.size()) {
            eng::Node* copy = eng::Layouts::Clone(cellPre, content);
            MyPhotoCell* cell = copy ? copy->GetComponent<MyPhotoCell>() : nullptr;
            // A copy without the component would fail the same way for each further photo, so it
            // is destroyed and the loop ends. The photos already drawn stay.
            if (!cell) {
                eng::Log::Error("MyPhotoView: the cell template carries no MyPhotoCell");
                if (copy) copy->Destroy();
                break;
            }
            cell->onPlay = [this](const std::string& id) { play(id); };
            cells.push_back(cell);
        }
        MyPhotoCell* cell = cells[k++];
        cell->node()->SetActive(true);
        cell->setData(photo, MyPhotoStore::Picture(photo.id, kThumbSide));
    }
    // k is now the number of cells filled, not the size of the pool, so hidden cells add no rows.
    if (auto* grid = content ? content->GetComponent<eng::GridLayout>() : nullptr) grid->FitToRows(k);
}

void MyPhotoView::releasePictures() {
    for (MyPhotoCell* c : cells) {
        c->node()->SetActive(false);
        if (c->img) c->img->SetSprite(nullptr);
    }
}

// Reads the grid back from the store, so the lit button shows what is remembered. A button keeps
// its present picture when the atlas lacks the sprite.
void MyPhotoView::freshGrid() {
    int grid = MyPhotoStore::Grid();
    for (size_t k = 0; k < btnGrid.size(); ++k) {
        auto* image = btnGrid[k]->node()->GetComponent<eng::Image>();
        bool on = MyPhotoRules::kMinGrid + static_cast<int>(k) == grid;
        if (image && eng::Resources::HasAtlasSprite(on ? kGridOn : kGridOff))
            image->SetSprite(eng::Resources::AtlasSprite(on ? kGridOn : kGridOff));
    }
}

void MyPhotoView::clickGrid(int grid) {
    MyPhotoStore::SetGrid(grid);
    freshGrid();
}

void MyPhotoView::clickPick() {
    SDKManager* sdk = SDKManager::Instance();
    if (!sdk) return;
    // The album may be gone (a scene loaded) by the time the host answers.
    eng::NodeRef self = node()->Ref();
    sdk->PickPhoto([self](const std::string& path) {
        // The reference tests false once the node is gone, and the answer is then dropped. The
        // view is looked up again through the node instead of capturing this.
        if (!self) return;
        if (auto* view = self->GetComponent<MyPhotoView>()) view->onPicked(path);
    });
}

void MyPhotoView::onPicked(const std::string& path) {
    if (path.empty()) {
        eng::Log::Info("MyPhotoView: no photo was picked");
        return;
    }
    std::string why;
    eng::TexturePtr picture = MyPhotoStore::Prepare(path, &why);
    if (!picture) {
        // The path is the player's own file: its name stays out of the log.
        eng::Log::Error("MyPhotoView: the picked file is not kept: " + why);
        tip("myphoto_bad");
        return;
    }
    // Asked before Keep, which makes room by itself without a question. The picture waits already
    // prepared, so the file is not read again after the player's yes.
    if (MyPhotoRules::Full(MyPhotoStore::List().size())) {
        _pending = std::move(picture);
        showConfirm(true);
        return;
    }
    keep(picture);
}

// The picture is dereferenced unchecked, so callers must rule out null, as both do here. When it
// cannot be written the list is unchanged and needs no redraw.
void MyPhotoView::keep(const eng::TexturePtr& picture) {
    if (!MyPhotoStore::Keep(*picture)) {
        tip("myphoto_keepfail");
        return;
    }
    freshPanel();
}

// Hiding the question also drops the waiting picture, so cancel, close and a fresh entry all
// forget it. For the same reason _pending must be set before the question is shown.
void MyPhotoView::showConfirm(bool on) {
    if (!on) _pending = nullptr;
    if (!confirmFull) return;
    confirmFull->SetActive(on);
    if (!on) return;
    confirmFull->SetAsLastSibling();
    LocalizationManager* lang = LocalizationManager::Instance();
    if (auto* text = eng::Layouts::Bind<eng::Text>(confirmFull, "confirmText"); text && lang)
        text->SetText(lang->GetStringFormat("myphoto_full", MyPhotoRules::kMaxPhotos));
}

void MyPhotoView::play(const std::string& id) {
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    UIManager* ui = UIManager::Instance();
    // Missing player data counts as too little energy. The price is only compared here; it is
    // passed on to EnterOwnPicture below.
    if (!player || player->Energy < MyPhotoRules::kEnergy) {
        eng::Log::Info("MyPhotoView: not enough energy, asking for ui_getEnergy");
        if (ui) ui->ShowTopUi(views::kGetEnergy);
        return;
    }
    PuzzleControl* board = PuzzleControl::Instance();
    if (!board) return;
    int grid = MyPhotoStore::Grid();
    // Loaded at full size while the album is still open, so a photo that has gone can be reported
    // and the list redrawn without leaving the screen.
    eng::TexturePtr picture = MyPhotoStore::Picture(id);
    if (!picture) {
        tip("myphoto_bad");
        freshPanel();
        return;
    }
    releasePictures();
    if (ui) ui->ReturnHome();
    MainPage* page = MainPage::Instance();
    if (page) page->node()->SetActive(false);
    if (AudioManager* audio = AudioManager::Instance()) audio->startPuzzle();
    try {
        board->EnterOwnPicture({id, stageTitle(grid), picture, grid, grid}, MyPhotoRules::kEnergy);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("MyPhotoView: the photo did not start: ") + e.what());
        // The main page was hidden before the board was asked, so it has to come back when the
        // start throws.
        if (page) page->node()->SetActive(true);
    }
}

void MyPhotoView::hideMe() {
    showConfirm(false);
    releasePictures();
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI();
}

void MyPhotoView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["grid"] = MyPhotoStore::Grid();
    props["pending"] = _pending != nullptr;
}
