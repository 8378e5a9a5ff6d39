/*
 * Builds the withdrawal list from the player's entries and scrolls it to the current tier. Each
 * entry gets a row cloned from a hidden template; rows are kept in cells by position and refilled
 * on later visits. The rows hold a pointer back to this view so that a claim can refresh the coin
 * total.
 */
#include "features/withdraw/WithDrawView.h"

#include "data/DataManager.h"
#include "engine/Layouts.h"
#include "features/RewardViewSupport.h"
#include "features/withdraw/WithDrawRules.h"
#include "ui/UIManager.h"

void WithDrawView::bind() {
    if (_bound) return;
    _bound = true;
    Pop = node()->FindDeep("panel");
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    content = eng::Layouts::BindNode(node(), "content");
    cellPre = eng::Layouts::Bind<WithDrawItem>(node(), "cellPre");
    coinText = eng::Layouts::Bind<eng::Text>(node(), "coinText");
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
    if (cellPre) cellPre->node()->SetActive(false);
}

void WithDrawView::Init() {
    UIBase::Init();
    bind();
}

void WithDrawView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    // Harmless after Init, since bind returns at once the second time.
    bind();
    freshContent();
    freshCoin();
}

void WithDrawView::hideMe() {
    if (auto* ui = UIManager::Instance()) ui->CloseUI();
    // Runs even without a UI manager, so the game does not stay paused.
    reward::ContinueGame();
}

void WithDrawView::freshCoin() {
    auto* dm = DataManager::Instance();
    if (coinText && dm && dm->PlayerData()) coinText->SetText(std::to_string(dm->PlayerData()->adCoin));
}

void WithDrawView::freshContent() {
    auto* dm = DataManager::Instance();
    if (!dm || !dm->PlayerData()) return;
    const auto& list = dm->PlayerData()->drawDatas;
    for (size_t i = 0; i < list.size(); ++i) GetCell(static_cast<int>(i), list[i]);
    if (!content) return;
    // The list is as tall as its rows, its top edge at the viewport's top edge to begin with.
    auto rows = static_cast<float>(list.size());
    content->size.y = rows * WithDrawRules::kRowHeight;
    eng::Node* viewport = content->parent();
    // Puts the two top edges together, positions being measured between centres. With a 600 high
    // viewport and 10 rows, 300 - 500 = -200; for withDrawId 3 ContentY adds 200, which moves two
    // rows above the top edge.
    _contentTop = viewport ? viewport->size.y / 2 - content->size.y / 2 : 0;
    content->localPosition.y = _contentTop + WithDrawRules::ContentY(dm->withDrawId());
}

float WithDrawView::contentOffset() const {
    return content ? content->localPosition.y - _contentTop : 0;
}

WithDrawItem* WithDrawView::GetCell(int index, const WithDrawData& vo) {
    WithDrawItem* cell = nullptr;
    if (index >= 0 && static_cast<size_t>(index) < cells.size()) {
        cell = cells[static_cast<size_t>(index)];
    } else {
        if (!cellPre || !content) return nullptr;
        // The template is inactive, so its copy has to be switched on. The new row is appended,
        // which matches its index because freshContent asks for rows in order from 0.
        eng::Node* copy = eng::Layouts::Clone(cellPre->node(), content);
        if (!copy) return nullptr;
        copy->SetActive(true);
        cell = copy->GetComponent<WithDrawItem>();
        if (!cell) return nullptr;
        cell->setView(this);
        cells.push_back(cell);
    }
    cell->setData(vo);
    return cell;
}
