/*
 * Fills one entry of the picture book from a stage record and answers taps on it. setData binds
 * the widgets, works out whether the stage is open, then colours the images and writes the labels
 * to match. A tap goes by the stage stored there, so setData has to run before a tap can mean
 * anything.
 */
#include "features/book/BookCell.h"

#include "data/DataManager.h"
#include "engine/Layouts.h"
#include "engine/Resources.h"
#include "features/book/BookRules.h"
#include "net/SDKManager.h"
#include "puzzle/BestTimes.h"
#include "tables/LocalizationManager.h"
#include "ui/AtlasManager.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

namespace {
const std::vector<int>& books() {
    // Static because the function returns a reference: a local empty vector would be gone before
    // the caller could search it.
    static const std::vector<int> kNone;
    DataManager* dm = DataManager::Instance();
    return dm && dm->PlayerData() ? dm->PlayerData()->books : kNone;
}
}  // namespace

void BookCell::bind() {
    // setData calls this on every refill; without the early return each refill would add one more
    // click listener.
    if (_bound) return;
    _bound = true;
    btnImage = eng::Layouts::Bind<eng::Button>(node(), "btnImage");
    imgBg = eng::Layouts::Bind<eng::Image>(node(), "imgBg");
    img = eng::Layouts::Bind<eng::Image>(node(), "img");
    lockObj = eng::Layouts::BindNode(node(), "lockObj");
    lvText = eng::Layouts::Bind<eng::Text>(node(), "lvText");
    bestTime = eng::Layouts::Bind<eng::Text>(node(), "bestTime");
    if (btnImage) btnImage->onClick.AddListener([this] { clickHandler(); });
}

void BookCell::setData(const StageConfig& cfg) {
    bind();
    _cfg = cfg;
    if (img) img->SetSprite(eng::Resources::LoadSprite(BookRules::ThumbPath(cfg.BookID)));
    _locked = !BookRules::IsUnlocked(books(), cfg.ID, SDKManager::InAudit());
    if (lockObj) lockObj->SetActive(_locked);
    if (AtlasManager* atlas = AtlasManager::Instance()) {
        for (eng::Image* i : {img, imgBg}) {
            if (!i) continue;
            // Both branches are needed: BookView reuses cells, so images greyed for one stage may
            // later have to show an open one.
            if (_locked)
                atlas->SetImageGray(i);
            else
                atlas->SetImageNormal(i);
        }
    }
    LocalizationManager* lang = LocalizationManager::Instance();
    if (lvText) lvText->SetText(lang ? lang->GetStringFormat("book_stage", cfg.ID) : "book_stage");
    // -1 means no time to show; a best of 0 still counts as a time.
    int best = _locked ? -1 : BestTimes::Best(cfg.ID);
    if (bestTime) {
        bestTime->SetText(best < 0 ? std::string()
                          : lang   ? lang->GetStringFormat("book_best", BestTimes::Format(best))
                                   : BestTimes::Format(best));
        if (eng::Node* bg = bestTime->node()->parent()) bg->SetActive(best >= 0);
    }
}

void BookCell::clickHandler() {
    // Worked out again at the tap, since _locked only holds the answer from the last setData.
    if (!BookRules::IsUnlocked(books(), _cfg.ID, SDKManager::InAudit())) {
        if (TipsView* tips = TipsView::Instance()) tips->ShowByKey("book_unlock");
        return;
    }
    if (UIManager* ui = UIManager::Instance())
        ui->ShowTopUi(views::kSaveBook, {BookRules::PicturePath(_cfg.BookID), _cfg.StageName});
}

void BookCell::DumpProps(nlohmann::json& props) const {
    props["stage"] = _cfg.ID;
    props["locked"] = _locked;
}
