#pragma once
// One floating line of text over everything: it appears, holds for half a second, then rises and
// fades out. A new tip replaces the running one at once.
#include <string>

#include "engine/Format.h"
#include "engine/Image.h"
#include "engine/Signal.h"
#include "engine/Singleton.h"
#include "engine/Text.h"

class TipsView : public eng::SingletonBehaviour<TipsView> {
  public:
    static constexpr const char* kLayout = "tips";
    static constexpr float kHoldSeconds = 0.5f;

    eng::Text* TipsText = nullptr;
    eng::Image* Bg = nullptr;
    float ShowTime = 1.2f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowByKey(const std::string& key, const std::vector<eng::FormatArg>& pars = {});
    void Show(const std::string& tips);
    void Show(const std::string& tips, eng::Vec2 localPosition);
    void Show(const std::string& tips, eng::Vec2 localPosition, eng::Color color);

    bool showing() const { return _showing; }
    const char* TypeName() const override { return "TipsView"; }

  private:
    // Finds "TipsText" and "Bg" below its node, and hides both.
    void bind();
    eng::Routine tipRoutine();
    void place(eng::Vec2 p);

    eng::Vec2 _localPosition;
    bool _showing = false;
    float _distance = 120;
    eng::RoutineId _routine = 0;
    bool _bound = false;
    // The bridge's tips and the save store's failure notice, while this is the tip view.
    eng::Connection _bridgeTips;
    eng::Connection _saveFailed;
};
