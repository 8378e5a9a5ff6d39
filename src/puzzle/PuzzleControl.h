#pragma once
// The puzzle board of the main scene. Cuts the stage's picture into tiles, deals them to the pooled
// cells and turns the pointer's drags over the board into swaps; its buttons open the features over
// the board. The rules live in PuzzleBoard; the attempt around the board (countdown, result
// dialogs, the kept stage) is its StageFlow, stage().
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
#include "puzzle/OwnPicture.h"
#include "puzzle/PuzzleBoard.h"
#include "puzzle/StageFlow.h"
#include "puzzle/StageSave.h"

class PuzzleCell;

class PuzzleControl : public eng::SingletonBehaviour<PuzzleControl>,
                      public eng::IBeginDragHandler,
                      public eng::IDragHandler,
                      public eng::IEndDragHandler {
  public:
    static constexpr const char* kLayout = "puzzle";
    static constexpr const char* kCellTemplate = "PuzzleCell";
    static constexpr const char* kMainScene = "main";

    // The board's widgets, found by child name; a layout without the stage side's buttons and
    // labels still plays the board.
    struct Parts {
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
    };

    // Builds the board panel from its layout as the last child of parent.
    static PuzzleControl* Create(eng::Node* parent);

    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnBeginDrag(const eng::PointerEvent& e) override;
    void OnDrag(const eng::PointerEvent& e) override;
    void OnEndDrag(const eng::PointerEvent& e) override;

    // Once, when the home page is set up: the board hidden, the coins shown, the buttons bound.
    void Init();
    // The attempt on the board.
    StageFlow& stage() { return _stage; }
    const StageFlow& stage() const { return _stage; }

    const PuzzleBoard& board() const { return _board; }
    // Solved since the last deal (a board wins once).
    bool solved() const { return _solved; }
    bool shown() const;
    const std::vector<PuzzleCell*>& cells() const { return _cells; }
    const std::vector<eng::SpritePtr>& sprites() const { return _sprites; }
    const eng::TexturePtr& picture() const { return _tex; }
    const Parts& parts() const { return _parts; }

    // Grid size, picture and tiles for stage().stageLv. Throws (after logging) when the stage
    // cannot be set up; the board is then left empty.
    void initSprites();
    // Deals the tiles at random.
    void createImages();
    void clearSprites();
    // Lays the tiles as kept (kept.tiles[k] in cell k) on the grid of stage().stageLv; false with the
    // reason when they do not fit it.
    bool lay(const SavedStage& kept, std::string* why);
    // The hint: one tile to its home.
    void AutoChangeCell();
    void ChangeCellSprite(PuzzleCell* c1, PuzzleCell* c2);

    // What the attempt shows on the board: its title, the time left, the low-time warning; and
    // the floating tile and the peek put away.
    void showStageTitle();
    void showTime(float remainTime);
    void showWarning(bool on);
    void putAway();

    // ---- A picture of the player's own as a stage (features/myphoto) ----
    using OwnPicture = ::OwnPicture;
    using OwnPictureWin = ::OwnPictureWin;
    static inline OwnPictureHooks ownPictureHooks;
    // Deals the picture, charges energy points and starts the countdown. Throws (nothing charged)
    // when it cannot be dealt.
    void EnterOwnPicture(OwnPicture picture, int energy) {
        _stage.EnterOwnPicture(std::move(picture), energy);
    }
    // Empty on a stage of the table.
    const std::string& ownPictureId() const { return _stage.ownPicture().id; }

    const char* TypeName() const override { return "PuzzleControl"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    // Finds the board's parts by child name ("content", "DragImg", "stageText" …).
    void bind();
    void regEvent();
    void freshAduit();
    void freshCoin();
    PuzzleCell* GetCell(int num);
    // The index of the cell on the object hit, or -1 when it is not a cell.
    int GetCellIndex(eng::Node* hit) const;
    PuzzleBoard::Hit hitOf(eng::Node* hit) const;
    void ShowDragItem();
    void HideDragItem();
    // Shows in cell k what the board says it holds.
    void syncCell(int k);
    // After a swap: the win (once per deal), or the move kept.
    void afterSwap(bool solved);
    void showPeek(bool on);

    // Opens a feature view over the board; the countdown stops only when one opened.
    void openFeature(const char* viewName);
    void clickBack();
    void clickBox();
    void clickTip();
    void clickPeek();

    Parts _parts;
    std::vector<eng::SpritePtr> _sprites;
    eng::TexturePtr _tex;
    std::vector<PuzzleCell*> _cells;
    const std::string _cellTag = "Cell";
    std::vector<eng::Node*> _dragEdges;
    PuzzleBoard _board;
    StageFlow _stage{*this};
    std::string _texPath;
    bool _solved = false;
    bool _bound = false;
    bool _eventsBound = false;
    eng::Connection _coinsChanged;
};
