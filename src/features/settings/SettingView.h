#pragma once
// The settings: switches for the background music and the sound effects; the close button stays
// locked for a moment after opening.
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "ui/DialogLock.h"
#include "ui/UIBase.h"

class SettingView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_setting";

    eng::Button* btnClose = nullptr;
    eng::Button* btnMusic = nullptr;
    eng::Button* btnSound = nullptr;
    eng::Node* musicOn = nullptr;
    eng::Node* musicOff = nullptr;
    eng::Node* soundOn = nullptr;
    eng::Node* soundOff = nullptr;
    // The program's version, and the user agreement shown over the dialog.
    eng::Text* versionText = nullptr;
    eng::Button* btnAgreement = nullptr;
    eng::Button* btnCloseAgreement = nullptr;
    eng::Node* agreementInfo = nullptr;
    DialogLock lock;  // delayTime

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void Update(float dt) override;

    void changeMusic();
    void changeSound();
    void freshMusic();
    void freshSound();
    void freshPanel();
    void hideMe();
    void showAgreement(bool on);

    const char* TypeName() const override { return "SettingView"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    bool _bound = false;
};
