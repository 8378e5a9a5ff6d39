#pragma once
// The whole picture of a won stage with its name; after a rewarded video it is saved as a PNG into
// the phone's photo folder. The close button unlocks after a short delay, the save button at once.
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "ui/DialogLock.h"
#include "ui/UIBase.h"

class SaveBookView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_saveBook";

    eng::Button* btnClose = nullptr;
    eng::Button* btnSave = nullptr;
    eng::Image* imgSave = nullptr;
    eng::Text* title = nullptr;
    DialogLock lock;  // delayTime

    void Init() override;
    // obj[0]: the picture's resource path, obj[1]: the stage name.
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override;
    void hideMe();
    void saveHandler();

    const char* TypeName() const override { return "SaveBookView"; }

  private:
    void bind();
    void savePicture();
    bool _bound = false;
};
