#pragma once
// The start screen: a loading bar that creeps towards each step's target while the game checks its
// version, downloads tables or asks for a package update, decides audit mode, opens the save store
// and connects to its server, then the main scene. A one-button message panel for the connect
// failure and the package update, and the user-agreement panel.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "boot/StartDocs.h"
#include "engine/Node.h"
#include "engine/Routine.h"

namespace eng {
class Button;
class Slider;
class Text;
}  // namespace eng

class StartPage : public eng::Behaviour {
  public:
    enum class State { Start = 0, Wait, CheckVersion, UpdateTbl, UpdatePackage, CheckIP, Connect, EnterGame };

    // The scene's layout (assets/layouts/start.json), whose root carries this component.
    static constexpr const char* kLayout = "start";
    // The bar moves this much a frame towards its target.
    static constexpr float kBarStep = 0.01f;
    static void RegisterComponents();

    eng::Button* StartBtn = nullptr;
    eng::Slider* ProgressSlider = nullptr;
    eng::Button* UserAgreement = nullptr;
    eng::Button* CloseUserAgreement = nullptr;
    eng::Node* AgreementInfo = nullptr;
    eng::Node* TipsObj = nullptr;
    eng::Text* Tips = nullptr;
    eng::Button* SureTipBtn = nullptr;

    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    void OnClickStartBtn();
    void SetInAudit(bool inAudit);
    void connectBack(bool success);
    void OnClickUserAgreement();
    void OnClickCloseAgreement();
    void OnClickSureTipBtn();

    State state() const { return _state; }
    float progress() const { return _progress; }
    float currentPro() const { return _currentPro; }
    const std::optional<VersionJson>& version() const { return _version; }
    // Every step the page has run, in order (what start-up went through, for the dump and tests).
    const std::vector<State>& steps() const { return _steps; }

    const char* TypeName() const override { return "StartPage"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    void checkVersion();
    void updateTbl();
    void updatePackage();
    void checkIP();
    void connect();
    void onVersion(const std::string& text);
    void onTables(const std::string& text);
    void onIP(const std::string& text);
    void showTips(const std::string& key, std::function<void()> action);
    void updateBar();
    // A plain GET of a start-up document. Exactly one of the two runs: an answer that ends with
    // neither (an empty 200) counts as a failure, so no step is left waiting for good.
    eng::Routine fetch(std::string url, std::string what, std::function<void(const std::string&)> onText,
                       std::function<void()> onFail);

    bool _bound = false;
    State _state = State::Start;
    std::optional<VersionJson> _version;
    float _currentPro = 0;
    float _progress = 0;
    std::function<void()> _tipsSureAction;
    std::vector<State> _steps;
};
