#pragma once
// The player record's and the save store's calls into parts of the game that are not in the build
// yet: the home page's withdrawal progress and the board's coin text. Each is one hook that its owner sets
// when it starts; an unset hook is logged at the call and does nothing, so nothing pretends to have been
// shown or sent.
#include <functional>
#include <string>

class DataManagerLinks {
  public:
    // Refreshes the home page's withdrawal progress (MainPage.freshWithDraw).
    static std::function<void()> freshWithDrawHook;
    // Refreshes the board's coin text (PuzzleControl.freshCoin).
    static std::function<void()> freshCoinHook;

    static void freshWithDraw();
    static void freshCoin();

    // Clears every hook (tests, and a restart of the game's start).
    static void Reset();
};
