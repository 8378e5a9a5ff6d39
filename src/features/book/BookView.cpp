/*
 * Shows the stage table as a grid of entries cloned from a hidden template. Each time the view is
 * entered, freshPanel hides the existing cells, refills as many as there are stages and clones
 * more when they run out. Cells stay in the list between visits and are reused by position.
 */
#include "features/book/BookView.h"

#include "engine/GridLayout.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "features/book/BookCell.h"
#include "tables/StageTbl.h"
#include "tables/TableManager.h"
#include "ui/UIManager.h"

void BookView::bind() {
    if (_bound) return;
    _bound = true;
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    content = eng::Layouts::BindNode(node(), "content");
    bookPre = eng::Layouts::BindNode(node(), "bookPre");
    if (bookPre) bookPre->SetActive(false);
}

void BookView::Init() {
    UIBase::Init();
    bind();
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
}

void BookView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    freshPanel();
}

void BookView::freshPanel() {
    bind();
    // Hidden first, so that cells beyond the current stage count stay out of sight. With 5 cells
    // and 4 stages, the first four are shown again and the fifth stays hidden.
    for (BookCell* c : cells) c->node()->SetActive(false);
    auto stages = TableManager::GetTable<StageTbl>();
    if (!stages || !content || !bookPre) return;
    size_t k = 0;
    for (const StageConfig& record : stages->list) {
        if (k == cells.size()) {
            eng::Node* copy = eng::Layouts::Clone(bookPre, content);
            BookCell* cell = copy ? copy->GetComponent<BookCell>() : nullptr;
            if (!cell) {
                eng::Log::Error("BookView: the entry template carries no BookCell");
                if (copy) copy->Destroy();
                break;
            }
            cells.push_back(cell);
        }
        BookCell* cell = cells[k++];
        cell->node()->SetActive(true);
        cell->setData(record);
    }
    // k counts the cells filled in this pass, not those in the pool, so hidden leftovers add no
    // rows.
    if (auto* grid = content ? content->GetComponent<eng::GridLayout>() : nullptr) grid->FitToRows(k);
}

void BookView::hideMe() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI();
}
