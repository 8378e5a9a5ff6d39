#pragma once
// The picture book: one thumbnail per stage, in colour once the stage is won, greyed and locked
// until then. Tapping an open entry shows the whole picture, which can be saved to the photos.
#include <vector>

#include "engine/Button.h"
#include "ui/UIBase.h"

class BookCell;

class BookView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_book";

    eng::Button* btnClose = nullptr;
    eng::Node* content = nullptr;
    eng::Node* bookPre = nullptr;
    std::vector<BookCell*> cells;

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void freshPanel();
    void hideMe();

    const char* TypeName() const override { return "BookView"; }

  private:
    void bind();
    bool _bound = false;
};
