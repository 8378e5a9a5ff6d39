#pragma once
// The dialog after a solved board: the finished picture glides from the board into the dialog, the
// level rises and the picture joins the book; the player may save the picture (after a video),
// open the book, go on to the next stage, or close.
#include <optional>
#include <string>

#include "engine/Button.h"
#include "engine/DateTime.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "puzzle/PuzzleControl.h"
#include "ui/DialogLock.h"
#include "ui/UIBase.h"

class GameSuccessView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_gameSuccess";
    static constexpr eng::Vec2 kBoardSize{650, 650};
    static constexpr eng::Vec2 kImgRest{0, -278};
    static constexpr eng::Vec2 kImgSize{360, 360};
    static constexpr float kCartoonSeconds = 1;

    eng::Button* btnSave = nullptr;
    eng::Button* btnSure = nullptr;
    eng::Button* btnBook = nullptr;
    // Straight on to the next stage, as the home page's play button starts it.
    eng::Button* btnNext = nullptr;
    eng::Image* img = nullptr;
    // This win's time and the stage's best.
    eng::Text* bestTime = nullptr;
    DialogLock lock;  // delayTime

    void Init() override;
    // obj[0]: the board's grid container, where the picture starts from; obj[1] (own photos): the
    // PuzzleControl::OwnPictureWin to show instead of a stage of the table.
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override;

    void freshPanel();
    void finishCartoon();
    void hideMe();
    void showBook();
    void saveTex();
    void playNext();
    // The saved picture's file name: the local date and time, "yyyyMMddHHmmss.png".
    static std::string PictureFileName(const eng::DateTime& now);

    const char* TypeName() const override { return "GameSuccessView"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    void unlock();
    bool _bound = false;
    uint64_t _cartoonTimer = 0;
    std::optional<PuzzleControl::OwnPictureWin> _own;
    std::optional<float> _saveX;  // btnSave's place beside btnBook
};
