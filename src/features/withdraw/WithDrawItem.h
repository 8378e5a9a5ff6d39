#pragma once
// One withdrawal tier: its condition, cash amount, coin cost, progress and claim button.
#include "data/WithDrawData.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "tables/WithDrawConfig.h"
#include "ui/UIItemBase.h"

class WithDrawView;

class WithDrawItem : public UIItemBase {
  public:
    eng::Text* title = nullptr;
    eng::Text* rmbText = nullptr;
    eng::Text* needText = nullptr;
    eng::Slider* prog = nullptr;
    eng::Button* btnGet = nullptr;
    eng::Node* timeDesc = nullptr;
    WithDrawData vo;
    // None when the table has no tier of vo's id (logged).
    const WithDrawConfig* cfg = nullptr;

    void Awake() override;
    void Start() override;
    void setView(WithDrawView* view) { _view = view; }
    void setData(const WithDrawData& v);
    void ClickGet();
    // True when a WeChat account is bound; otherwise starts the binding and returns false.
    bool CheckWeChat();

    void freshTitle();
    void freshMoney();
    void freshProg();
    void freshState();

    // The image that shows the button's state: the first found on it or under it.
    eng::Image* stateImage() const { return _stateImage; }

    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<WithDrawItem>(); }
    const char* TypeName() const override { return "WithDrawItem"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    bool _bound = false;
    WithDrawView* _view = nullptr;
    eng::Image* _stateImage = nullptr;
    eng::Text* _label = nullptr;
    WithDrawConfig _cfg;
};
