/*
 * Runs an attempt from deal to result by driving the board, the clock and the stored record in a
 * set order. A new attempt goes through dealAndCharge and then startGame; a restored one is set up
 * by ResumeSavedStage and uses neither. While the clock runs, UpdateGameTime advances it and hands
 * over to GameFail on expiry; a solved board goes to GameSuccess and, after a delay, to
 * showSuccess and exitPuzzle. _inProgress gates the record: saveStage writes nothing while it is
 * false, so it has to be set before an attempt's first save.
 */
#include "puzzle/StageFlow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "puzzle/BestTimes.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/PuzzleControl.h"
#include "puzzle/StageSave.h"
#include "tables/Config.h"
#include "tables/StageTbl.h"
#include "tables/TableManager.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"
#include "ui/ViewCatalog.h"

// Emptying _own marks the attempt as a stage of the table, since an empty id is the test used
// throughout; -1 makes dealAndCharge read the price from the settings.
void StageFlow::initStage() {
    _own = {};
    dealAndCharge(-1);
}

void StageFlow::EnterOwnPicture(OwnPicture picture, int energy) {
    _own = std::move(picture);
    try {
        // A negative energy would select the table's price in dealAndCharge, so -3 is passed on as
        // 0.
        dealAndCharge(std::max(energy, 0));
    } catch (...) {
        _own = {};
        throw;
    }
    startGame();
}

void StageFlow::dealAndCharge(int energy) {
    // A success dialog still pending from the last win would otherwise fire over the new deal and
    // close it through exitPuzzle. Zero means no timer is pending.
    if (_successTimer) {
        eng::App::Get().Cancel(_successTimer);
        _successTimer = 0;
    }
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    stageLv = player ? std::max(1, player->GameLevel) : 1;
    _board.showStageTitle();
    try {
        _board.initSprites();
        _board.createImages();
    } catch (const std::exception& e) {
        // Logged where it was found; the board stays empty rather than half-dealt, and nothing is
        // charged for a stage that cannot be played.
        _board.clearSprites();
        eng::Log::Error(std::string("stage ") + std::to_string(stageLv) + " was not dealt: " + e.what());
        throw;
    }
    if (energy < 0) energy = Config::Get<int>("stageEnergy");
    if (data) data->UseEnergy(energy);
}

// Expects a dealt board. The clock, the counters and _inProgress are set before saveStage because
// the record is built from them.
void StageFlow::startGame() {
    clock.start(Config::Get<float>("GameTime"));
    _extraTimeBought = 0;
    _hintsUsed = 0;
    _played = 0;
    _inProgress = true;
    _board.putAway();
    saveStage();
    _board.node()->SetActive(true);
    _board.showWarning(false);
    _board.showTime(clock.remainTime);
}

void StageFlow::EnterGame() {
    initStage();
    startGame();
}

void StageFlow::pasueGame() {
    clock.pause();
}

// Resuming keeps the time left and the warning state, unlike clock.start. With the board hidden
// the clock stays stopped, so no time is lost unseen.
void StageFlow::continueGame() {
    if (_board.shown()) clock.resume();
}

// The extra time replaces what was left rather than adding to it. _played and _hintsUsed carry on,
// so a later win is timed over the whole attempt. _inProgress is raised again because GameFail
// cleared it, and without it saveStage would write nothing.
void StageFlow::reliveGame() {
    float extra = Config::Get<float>("ReTryTime");
    clock.start(extra);
    ++_extraTimeBought;
    _inProgress = true;
    resetWarning();
    _board.showTime(clock.remainTime);
    saveStage();
}

void StageFlow::resetWarning() {
    if (AudioManager* audio = AudioManager::Instance()) audio->ChangeMainSpeed(1);
    _board.showWarning(false);
}

void StageFlow::exitPuzzle() {
    if (AudioManager* audio = AudioManager::Instance()) audio->ChangeMainSpeed(1);
    clock.pause();
    _board.putAway();
    // Left (or won): nothing to come back to.
    clearSavedStage();
    left.Emit();
    _board.node()->SetActive(false);
}

void StageFlow::GameSuccess() {
    clock.pause();
    // Saving stops here; the kept stage goes once the success dialog has raised the level, so a
    // run killed in between comes back one move short of the win rather than without it.
    _inProgress = false;
    // Rounds to the nearest second, halves upward: 83.5 seconds played is recorded as 84.
    _lastSolveSeconds = static_cast<int>(std::lround(_played));
    if (_own.id.empty())
        BestTimes::Record(stageLv, _lastSolveSeconds);
    else if (PuzzleControl::ownPictureHooks.won)
        _ownBest = PuzzleControl::ownPictureHooks.won(_own.id, _lastSolveSeconds);
    for (PuzzleCell* c : _board.cells()) c->hideLine();
    _successTimer = _board.Invoke(
        [this] {
            // Zeroed first, so that a later deal does not try to cancel a timer that has already
            // fired.
            _successTimer = 0;
            showSuccess();
        },
        kSuccessDelay);
}

void StageFlow::showSuccess() {
    if (UIManager* ui = UIManager::Instance()) {
        eng::GridLayout* content = _board.parts().content;
        UIParams args{content ? content->node() : _board.node()};
        // Own photos: the dialog shows the photo and its time, and moves neither level nor book.
        if (!_own.id.empty()) args.emplace_back(OwnPictureWin{_own.texture, _lastSolveSeconds, _ownBest});
        ui->ShowTopUi(views::kGameSuccess, args);
    }
    exitPuzzle();
}

void StageFlow::GameFail() {
    clock.pause();
    // Lost: a killed run does not come back to it (extra time bought now starts it again).
    clearSavedStage();
    if (UIManager* ui = UIManager::Instance()) ui->ShowTopUi(views::kGameFail);
}

// Stopped time adds nothing to _played, as the early return skips it along with the periodic save.
void StageFlow::UpdateGameTime(float dt) {
    if (!clock.isUpdateTime) return;
    StageClock::Tick t = clock.tick(dt);
    _played += dt;
    _saveWait -= dt;
    // An expired frame is not saved, since GameFail below drops the record anyway.
    if (_saveWait <= 0 && !t.expired) saveStage();
    _board.showTime(clock.remainTime);
    if (t.warn) {
        _board.showWarning(true);
        if (AudioManager* audio = AudioManager::Instance()) audio->ChangeMainSpeed(2);
    }
    if (t.expired) GameFail();
}

void StageFlow::saveStage() {
    // Reset before the checks, so a save made by a move also puts off the next periodic one by the
    // full interval.
    _saveWait = StageSave::kSaveEverySeconds;
    if (!_inProgress || _board.solved()) return;
    const PuzzleBoard& board = _board.board();
    SavedStage s;
    s.stageId = stageLv;
    s.Horizontal = board.Horizontal;
    s.Vertical = board.Vertical;
    s.tiles.reserve(static_cast<size_t>(board.shownCount()));
    for (int k = 0; k < board.shownCount(); ++k) s.tiles.push_back(board.cell(k).spriteCell);
    // The clock can end slightly below zero, so -0.01 is stored as 0.
    s.timeLeft = std::max(clock.remainTime, 0.f);
    s.extraTimeBought = _extraTimeBought;
    s.hintsUsed = _hintsUsed;
    s.playedSeconds = _played;
    s.photoId = _own.id;
    StageSave::Save(s);
}

void StageFlow::clearSavedStage() {
    _inProgress = false;
    StageSave::Clear();
}

bool StageFlow::ResumeSavedStage() {
    std::optional<SavedStage> saved = StageSave::Load();
    if (!saved) return false;
    // Returns false so that each failed check can return it directly. The record is removed too,
    // or the next start would fail on it again.
    auto drop = [&](const std::string& why) {
        eng::Log::Error("PuzzleControl: the saved stage " + std::to_string(saved->stageId) +
                        " is not played and is dropped: " + why);
        _board.clearSprites();
        _own = {};
        StageSave::Clear();
        return false;
    };
    DataManager* data = DataManager::Instance();
    PlayerData* player = data ? data->PlayerData() : nullptr;
    _own = {};
    if (!saved->photoId.empty()) {
        // Own photos: played whatever the level, on the picture its feature still keeps.
        std::optional<OwnPicture> own;
        // Without the hook, own stays empty and the record is dropped just like one whose photo is
        // gone.
        if (PuzzleControl::ownPictureHooks.reopen)
            own = PuzzleControl::ownPictureHooks.reopen(saved->photoId, saved->Horizontal, saved->Vertical);
        if (!own) return drop("its photo " + saved->photoId + " is not kept any more");
        _own = std::move(*own);
    } else {
        // Only the stage the player is on: a level raised since (or a record from elsewhere) wins.
        if (!player || saved->stageId != std::max(1, player->GameLevel))
            return drop("the player is on stage " + std::to_string(player ? player->GameLevel : 0));
        auto table = TableManager::GetTable<StageTbl>();
        if (!table || table->list.empty()) return drop("there is no stage table");
    }
    // Set before lay, which takes its grid from the stage number.
    stageLv = saved->stageId;
    std::string why;
    if (!_board.lay(*saved, &why)) return drop(why);
    _board.showStageTitle();
    eng::Log::Info("PuzzleControl: stage " + std::to_string(stageLv) + " reopens as it was left");
    resumed.Emit();
    if (AudioManager* audio = AudioManager::Instance()) audio->startPuzzle();
    // No energy: it was charged when the attempt began.
    clock.start(saved->timeLeft);
    // Restored by hand because startGame would zero them. With 40 seconds left and 80 played, a
    // win 10 seconds later is timed at 90.
    _extraTimeBought = saved->extraTimeBought;
    _hintsUsed = saved->hintsUsed;
    _played = saved->playedSeconds;
    _inProgress = true;
    _board.node()->SetActive(true);
    _board.showWarning(false);
    _board.putAway();
    _board.showTime(clock.remainTime);
    saveStage();
    return true;
}

void StageFlow::DumpProps(nlohmann::json& props) const {
    props["stageLv"] = stageLv;
    props["isUpdateTime"] = clock.isUpdateTime;
    props["remainTime"] = clock.remainTime;
    props["isShowAni"] = clock.isShowAni;
    props["hintsUsed"] = _hintsUsed;
    props["extraTimeBought"] = _extraTimeBought;
    if (!_own.id.empty()) props["photoId"] = _own.id;
}
