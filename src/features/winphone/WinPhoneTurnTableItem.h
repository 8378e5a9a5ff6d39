#pragma once
// One cell of the win-a-phone turntable: the reward's icon and name, and the highlight.
#include "engine/Image.h"
#include "engine/Text.h"
#include "ui/UIItemBase.h"

class WinPhoneTurnTableItem : public UIItemBase {
  public:
    // Name colours of a highlighted cell and of the others.
    static constexpr eng::Color corShow{0.4609375f, 0.2109375f, 0.0234375f, 1};
    static constexpr eng::Color corHide{0.203125f, 0.3984375f, 0.6796875f, 1};

    eng::Image* Icon = nullptr;
    eng::Text* ReardName = nullptr;
    eng::Node* Occlude = nullptr;

    void OccludeActive(bool show);
    bool highlighted() const { return Occlude && Occlude->activeSelf(); }
    // Binds the parts (the view does this before it first fills the cell).
    void bind();

    std::unique_ptr<eng::Component> Clone() const override {
        return std::make_unique<WinPhoneTurnTableItem>();
    }
    const char* TypeName() const override { return "WinPhoneTurnTableItem"; }
    void DumpProps(nlohmann::json& props) const override { props["highlighted"] = highlighted(); }

  private:
    bool _bound = false;
};
