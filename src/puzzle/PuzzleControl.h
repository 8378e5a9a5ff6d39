#pragma once
// The puzzle board of the main scene. Cuts the stage's picture into tiles, deals them to the pooled
// cells and turns the pointer's drags over the board into swaps; runs one attempt at the stage
// against the countdown and opens the result dialogs. The rules live in PuzzleBoard and
// StageClock; this class mirrors them into the widgets.
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/PointerEvent.h"
#include "engine/Signal.h"
#include "engine/Singleton.h"
#include "engine/SkeletonAnimation.h"
#include "engine/Text.h"
#include "puzzle/PuzzleBoard.h"
#include "puzzle/StageRules.h"

class PuzzleCell;

class PuzzleControl : public eng::SingletonBehaviour<PuzzleControl>,
                      public eng::IBeginDragHandler,
                      public eng::IDragHandler,
                      public eng::IEndDragHandler {
  public:
    static constexpr const char* kLayout = "puzzle";
    static constexpr const char* kCellTemplate = "PuzzleCell";

    eng::GridLayout* content = nullptr;
    eng::Image* DragImg = nullptr;
    eng::Text* stageText = nullptr;
    eng::Button* btnBack = nullptr;
    eng::Button* btnDraw1 = nullptr;
    eng::Button* btnDraw2 = nullptr;
    eng::Button* btnBox = nullptr;
    eng::Button* btnDaily = nullptr;
    eng::Button* btnTip = nullptr;
    eng::Button* btnSign = nullptr;
    eng::Button* btnWinPhone = nullptr;
    // The whole picture over the board, shown and hidden by btnPeek (and hidden by a tap on it).
    eng::Button* btnPeek = nullptr;
    eng::Image* peekImage = nullptr;
    eng::Text* textDraw = nullptr;
    eng::Text* gameTime = nullptr;
    eng::SkeletonAnimation* timeAni = nullptr;
    std::vector<eng::SpritePtr> sprites;
    eng::TexturePtr tex;
    std::vector<PuzzleCell*> cells;
    int stageLv = 1;

    int Horizontal() const { return _board.Horizontal; }
    int Vertical() const { return _board.Vertical; }
    const PuzzleBoard& board() const { return _board; }
    bool solved() const { return _solved; }

    static constexpr const char* kMainScene = "main";
    static constexpr const char* kWarnAnimation = "daojishi";
    // Seconds between a solved board and the success dialog.
    static constexpr float kSuccessDelay = 1;

    // The countdown: isUpdateTime, remainTime and isShowAni.
    StageClock clock;

    // Builds the board panel from its layout as the last child of parent.
    static PuzzleControl* Create(eng::Node* parent);

    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    // Grid size, picture and tiles for stageLv. Throws (after logging) when the stage cannot be set
    // up; the board is then left empty.
    void initSprites();
    void createImages();
    void clearSprites();
    PuzzleCell* GetCell(int num);
    // The index of the cell on the object hit, or -1 when it is not a cell.
    int GetCellIndex(eng::Node* hit) const;

    void OnBeginDrag(const eng::PointerEvent& e) override;
    void OnDrag(const eng::PointerEvent& e) override;
    void OnEndDrag(const eng::PointerEvent& e) override;
    void ShowDragItem();
    void HideDragItem();

    void ChangeCellSprite(PuzzleCell* c1, PuzzleCell* c2);
    void checkSuccess();
    void AutoChangeCell();

    // Once, when the home page is set up: the board hidden, the coins shown, the buttons bound.
    void Init();
    void regEvent();
    void freshAduit();
    void freshCoin();
    // An attempt: deal the player's level and charge its energy, then start the countdown. Throws
    // (nothing charged) when the stage cannot be dealt.
    void initStage();
    void startGame();
    void EnterGame();
    void pasueGame();
    // Restarts the countdown, but only while the board is shown.
    void continueGame();
    void reliveGame();
    void exitPuzzle();
    void GameSuccess();
    void showSuccess();
    void GameFail();
    void UpdateGameTime(float dt);

    void clickBack();
    void clickDraw();
    void clickBox();
    void clickDaily();
    void clickSign();
    void clickWinPhone();
    void clickTip();
    void clickPeek();

    // Reopens the stage a killed run left in progress (kept by StageSave), as it was and without
    // charging energy; false when there is none or it does not fit the tables (logged, dropped).
    bool ResumeSavedStage();
    // Seconds of play of the attempt on the board (paused time not counted), and of the last win.
    float playedSeconds() const { return _played; }
    int lastSolveSeconds() const { return _lastSolveSeconds; }

    bool shown() const;

    const char* TypeName() const override { return "PuzzleControl"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    // Finds the board's parts by child name ("content", "DragImg", "stageText" …).
    void bind();
    // Opens a feature view over the board; the countdown stops only when one opened.
    void openFeature(const char* viewName);
    void resetWarning();
    void showTime();
    PuzzleBoard::Hit hitOf(eng::Node* hit) const;
    // Shows in cell k what the board says it holds.
    void syncCell(int k);
    void showStageTitle();
    void showPeek(bool on);
    // Writes the attempt in progress (every move, and every few seconds while the clock runs).
    void saveStage();
    void clearSavedStage();

    const std::string _cellTag = "Cell";
    std::vector<eng::Node*> _dragEdges;
    PuzzleBoard _board;
    std::string _texPath;
    bool _solved = false;
    bool _bound = false;
    bool _eventsBound = false;
    uint64_t _successTimer = 0;
    int _extraTimeBought = 0;
    int _hintsUsed = 0;
    float _played = 0;
    float _saveWait = 0;
    int _lastSolveSeconds = 0;
    // An attempt is on the board, not yet won, lost or left.
    bool _inProgress = false;
    eng::Connection _coinsChanged;
};
