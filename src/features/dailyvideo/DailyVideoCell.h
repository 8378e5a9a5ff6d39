#pragma once
// One cash reward of the daily-video list: its amount and its progress bar.
#include "data/VideoData.h"
#include "engine/Button.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "ui/UIItemBase.h"

class DailyVideoCell : public UIItemBase {
  public:
    static constexpr const char* kLayout = "DailyVideoCell";

    eng::Button* btnGet = nullptr;
    eng::Text* priceText = nullptr;
    eng::Text* descText = nullptr;
    eng::Text* progText = nullptr;
    eng::Slider* progBar = nullptr;

    void Awake() override;
    void Start() override;
    void freshData(const VideoData& data);
    // A bar is never paid out here: the button only says so.
    void ClickHandler();

    const VideoData& data() const { return _data; }
    // The percentage as the cell writes it ("0.00").
    static std::string ProgressText(float progress);

    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<DailyVideoCell>(); }
    const char* TypeName() const override { return "DailyVideoCell"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    bool _bound = false;
    VideoData _data;
};
