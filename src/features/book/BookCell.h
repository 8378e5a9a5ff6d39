#pragma once
// One entry of the picture book: the stage's thumbnail, greyed with a lock until the stage is won.
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "tables/StageConfig.h"

// Not a UIItemBase: book entries report no clicks to the host.
class BookCell : public eng::Behaviour {
  public:
    eng::Button* btnImage = nullptr;
    eng::Image* imgBg = nullptr;
    eng::Image* img = nullptr;
    eng::Node* lockObj = nullptr;
    eng::Text* lvText = nullptr;
    // The stage's best time, on unlocked entries that have one.
    eng::Text* bestTime = nullptr;

    void setData(const StageConfig& cfg);
    void clickHandler();
    const StageConfig& config() const { return _cfg; }
    bool locked() const { return _locked; }

    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<BookCell>(); }
    const char* TypeName() const override { return "BookCell"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    bool _bound = false;
    bool _locked = true;
    StageConfig _cfg;
};
