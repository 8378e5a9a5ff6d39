#pragma once
// Where the player record and the save store reach the screens that show their figures: the
// home page's withdrawal progress and the board's coin label. Each does nothing when its screen
// is not in the scene.
class DataManagerLinks {
  public:
    // MainPage.freshWithDraw.
    static void freshWithDraw();
    // PuzzleControl.freshCoin.
    static void freshCoin();
};
