#pragma once
// Base of every view of the main scene. The view manager calls Init once at setup, OnEnter each
// time the view opens, OnAfterShow after it for feature views, and OnClose when a top dialog closes.
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "ui/UICache.h"

class UIBase : public eng::Behaviour {
  public:
    static constexpr float kPopDistance = 60;
    static constexpr float kPopSeconds = 0.2f;

    // Optional pop-in: this node (the view's panel) rises into place each time the view opens.
    eng::Node* Pop = nullptr;

    // Registers click reporting for the view's buttons under its own name.
    virtual void Init();
    virtual void OnEnter(const UIParams& obj);
    virtual void OnAfterShow() {}
    virtual void OnClose() {}
    virtual void OnShowCloseBtn() {}

    const std::string& uiName() const;
    const char* TypeName() const override { return "UIBase"; }
    void DumpProps(nlohmann::json& props) const override;

  protected:
    // Locks or unlocks a button the way the atlas greys it (just its clickability without one).
    static void SetButtonEnable(eng::Button* button, bool enable);

  private:
    bool _popRestKnown = false;
    eng::Vec2 _popRest;
};
