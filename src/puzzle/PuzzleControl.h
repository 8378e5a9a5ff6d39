#pragma once
// The puzzle board of the main scene. Cuts the stage's picture into tiles, deals them to the pooled
// cells and turns the pointer's drags over the board into swaps. The rules live in PuzzleBoard;
// this class mirrors each change of the board into the cell widgets.
#include <string>
#include <vector>

#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/PointerEvent.h"
#include "engine/Singleton.h"
#include "engine/Text.h"
#include "puzzle/PuzzleBoard.h"

class PuzzleCell;

class PuzzleControl : public eng::SingletonBehaviour<PuzzleControl>,
                      public eng::IBeginDragHandler,
                      public eng::IDragHandler,
                      public eng::IEndDragHandler {
  public:
    static constexpr const char* kLayout = "puzzle";
    static constexpr const char* kCellTemplate = "PuzzleCell";
    // Seconds the solved picture stays on show before the next stage is dealt.
    static constexpr float kSolvedPause = 1;

    eng::GridLayout* content = nullptr;
    eng::Image* DragImg = nullptr;
    eng::Text* stageText = nullptr;
    std::vector<eng::SpritePtr> sprites;
    eng::TexturePtr tex;
    std::vector<PuzzleCell*> cells;
    int stageLv = 1;

    int Horizontal() const { return _board.Horizontal; }
    int Vertical() const { return _board.Vertical; }
    const PuzzleBoard& board() const { return _board; }
    bool solved() const { return _solved; }

    static constexpr const char* kMainScene = "main";
    static constexpr const char* kTipsLayout = "tips";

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
    void GameSuccess();

    // Until the stage flow and the home page arrive, the board plays the player's level on its
    // own: deal it, and after a win raise the level (saved) and deal the next one.
    void playCurrentLevel();

    const char* TypeName() const override { return "PuzzleControl"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    // Finds the board's parts by child name ("content", "DragImg", "stageText").
    void bind();
    PuzzleBoard::Hit hitOf(eng::Node* hit) const;
    // Shows in cell k what the board says it holds.
    void syncCell(int k);
    void nextStage();

    const std::string _cellTag = "Cell";
    std::vector<eng::Node*> _dragEdges;
    PuzzleBoard _board;
    std::string _texPath;
    bool _solved = false;
    bool _bound = false;
    uint64_t _nextStageTimer = 0;
};
