#pragma once
// One attempt at a stage on the board: the energy charged, the countdown with its warning, pause
// and resume around the views opened over the board, extra time, the win and the loss with their
// result dialogs, and the attempt kept in the store (StageSave) so a killed run comes back to it.
// The board (PuzzleControl) deals and shows the tiles; this decides when. It tells the home page
// through its signals and never calls it.
#include <cstdint>

#include "engine/Json.h"
#include "engine/Signal.h"
#include "puzzle/OwnPicture.h"
#include "puzzle/StageRules.h"

class PuzzleControl;

class StageFlow {
  public:
    static constexpr const char* kWarnAnimation = "daojishi";
    // Seconds between a solved board and the success dialog.
    static constexpr float kSuccessDelay = 1;

    explicit StageFlow(PuzzleControl& board) : _board(board) {}

    // The stage on the board (the player's level when an attempt starts).
    int stageLv = 1;
    // The countdown: isUpdateTime, remainTime and isShowAni.
    StageClock clock;

    // The board went away: won, lost and left, or left (the home page shows again).
    eng::Signal<> left;
    // A stage a killed run left in progress came back on the board (the home page hides).
    eng::Signal<> resumed;

    // An attempt: deal the player's level and charge its energy, then start the countdown. Throws
    // (nothing charged) when the stage cannot be dealt.
    void initStage();
    // An attempt at a picture of the player's own: deal it, charge energy points and start the
    // countdown. Throws (nothing charged) when it cannot be dealt.
    void EnterOwnPicture(OwnPicture picture, int energy);
    // The player's own picture being played; id empty on a stage of the table.
    const OwnPicture& ownPicture() const { return _own; }
    void startGame();
    void EnterGame();
    void pasueGame();
    // Restarts the countdown, but only while the board is shown.
    void continueGame();
    void reliveGame();
    void exitPuzzle();
    // The board was solved (once per deal): the countdown stops and the success dialog follows.
    void GameSuccess();
    void showSuccess();
    void GameFail();
    void UpdateGameTime(float dt);
    // A hint was used on this attempt.
    void hintUsed() { ++_hintsUsed; }

    // Reopens the stage a killed run left in progress (kept by StageSave), as it was and without
    // charging energy; false when there is none or it does not fit the tables (logged, dropped).
    bool ResumeSavedStage();
    // Writes the attempt in progress (every move, and every few seconds while the clock runs).
    void saveStage();

    // Seconds of play of the attempt on the board (paused time not counted), and of the last win.
    float playedSeconds() const { return _played; }
    int lastSolveSeconds() const { return _lastSolveSeconds; }

    void DumpProps(nlohmann::json& props) const;

  private:
    void resetWarning();
    // energy < 0: the "stageEnergy" setting of a stage of the table.
    void dealAndCharge(int energy);
    void clearSavedStage();

    PuzzleControl& _board;
    uint64_t _successTimer = 0;
    int _extraTimeBought = 0;
    int _hintsUsed = 0;
    float _played = 0;
    float _saveWait = 0;
    int _lastSolveSeconds = 0;
    // An attempt is on the board, not yet won, lost or left.
    bool _inProgress = false;
    OwnPicture _own;
    int _ownBest = 0;
};
