/*
 * Shows one tip at a time, fed by direct calls, the SDK bridge and failed saves. The Show
 * overloads end in the one with position and colour, which stops a running tip, stores the new
 * one's data and starts tipRoutine. That coroutine reads the data back from _localPosition and the
 * text widget, so both must be set before it starts.
 */
#include "ui/TipsView.h"

#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/Layouts.h"
#include "net/SDKManager.h"
#include "tables/LocalizationManager.h"

// A second instance connects to nothing, so a signal is not shown twice.
void TipsView::Awake() {
    // A layout attaches the children's widgets after this component: bind on first use.
    if (Instance() != this) return;
    _bridgeTips = SDKManager::tips().Connect([this](const std::string& text) { Show(text); });
    _saveFailed =
        DataManager::changed().saveFailed.Connect([this] { ShowByKey(DataManager::SaveFailedTipKey); });
}

// Must hide the widgets only once: Show calls this each time, and hiding again would blank a
// running tip.
void TipsView::bind() {
    if (_bound) return;
    _bound = true;
    TipsText = eng::Layouts::Bind<eng::Text>(node(), "TipsText");
    Bg = eng::Layouts::Bind<eng::Image>(node(), "Bg");
    if (TipsText) TipsText->node()->SetActive(false);
    if (Bg) Bg->node()->SetActive(false);
}

void TipsView::OnDestroy() {
    StopAllRoutines();
}

void TipsView::ShowByKey(const std::string& key, const std::vector<eng::FormatArg>& pars) {
    LocalizationManager* loc = LocalizationManager::Instance();
    // Without localisation the key itself is shown, and pars are dropped.
    Show(loc ? loc->GetStringFormatArgs(key, pars) : key);
}

void TipsView::Start() {
    bind();
}

void TipsView::Show(const std::string& tips) {
    bind();
    // The current colour, but opaque: a tip that replaces one mid-fade must not start faded.
    eng::Color c = TipsText ? TipsText->color : eng::Color::Black();
    c.a = 1;
    Show(tips, {0, 0}, c);
}

void TipsView::Show(const std::string& tips, eng::Vec2 localPosition) {
    Show(tips, localPosition, eng::Color::Black());
}

void TipsView::Show(const std::string& tips, eng::Vec2 localPosition, eng::Color color) {
    bind();
    if (!TipsText || !Bg) return;
    // A stopped routine never reaches its own clean-up at the end, so the hiding and the flag are
    // done here.
    if (_showing) {
        Bg->node()->SetActive(false);
        TipsText->node()->SetActive(false);
        StopRoutine(_routine);
        _showing = false;
    }
    TipsText->SetText(tips);
    _localPosition = localPosition;
    TipsText->color = color;
    _routine = StartRoutine(tipRoutine());
}

void TipsView::place(eng::Vec2 p) {
    TipsText->node()->localPosition = p;
    Bg->node()->localPosition = p;
}

eng::Routine TipsView::tipRoutine() {
    _showing = true;
    place(_localPosition);
    // The band behind the text rises and fades with it: white text alone is lost on the light
    // panels of the game.
    Bg->node()->SetActive(true);
    TipsText->node()->SetActive(true);
    Bg->color = eng::Color::White();
    co_await eng::WaitSeconds{kHoldSeconds};

    // The clock starts after the hold, so a tip lasts 0.5 + 1.2 = 1.7 seconds by default.
    float start = eng::App::Get().time();
    eng::Color text = TipsText->color, bg = Bg->color;
    // Halfway, at 0.6 s of 1.2, t is 0.5: alpha is 0.5 and the tip has risen 60 of its 120 units.
    // A ShowTime of 0 skips the loop, and with it the division.
    for (float elapsed = 0; elapsed < ShowTime; elapsed = eng::App::Get().time() - start) {
        float t = elapsed / ShowTime;
        float alpha = 1 - t;
        place({_localPosition.x, _localPosition.y + _distance * t});
        TipsText->color = {text.r, text.g, text.b, alpha};
        Bg->color = {bg.r, bg.g, bg.b, alpha};
        co_await eng::NextFrame{};
    }
    // Full opacity and the origin are restored for the next tip.
    TipsText->color = {text.r, text.g, text.b, 1};
    TipsText->node()->SetActive(false);
    Bg->node()->SetActive(false);
    place({0, 0});
    _showing = false;
}
