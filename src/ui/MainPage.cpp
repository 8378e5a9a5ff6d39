#include "ui/MainPage.h"

#include "engine/Button.h"
#include "engine/Layouts.h"
#include "puzzle/PuzzleControl.h"

void MainPage::bind() {
    if (_bound) return;
    _bound = true;
    if (eng::Node* b = node()->FindDeep("btnEnterGame"))
        if (auto* button = b->GetComponent<eng::Button>())
            button->onClick.AddListener([this] { ClickGame(); });
}

void MainPage::initScene() {
    bind();
    if (PuzzleControl* board = PuzzleControl::Instance()) board->node()->SetActive(false);
}

void MainPage::quitGame() {
    node()->SetActive(true);
}

void MainPage::ClickGame() {
    PuzzleControl* board = PuzzleControl::Instance();
    if (!board) return;
    node()->SetActive(false);
    board->node()->SetActive(true);
    board->playCurrentLevel();
}
