/*
 * Looks up the screen's current instance on every call and passes the refresh on, keeping no
 * pointer.
 */
#include "data/DataManagerLinks.h"

#include "puzzle/PuzzleControl.h"
#include "ui/MainPage.h"

void DataManagerLinks::freshWithDraw() {
    if (MainPage* page = MainPage::Instance()) page->freshWithDraw();
}

void DataManagerLinks::freshCoin() {
    if (PuzzleControl* board = PuzzleControl::Instance()) board->freshCoin();
}
