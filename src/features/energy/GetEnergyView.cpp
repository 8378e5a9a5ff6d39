/*
 * Offers energy for a video advert. OnEnter writes the configured amount into both texts, starts
 * the delay on the confirm button and plays the energy sound. energyHandler starts the video, and
 * its callback credits the energy and then closes the dialog through hideMe, the same way out that
 * the confirm button uses.
 */
#include "features/energy/GetEnergyView.h"

#include "data/DataManager.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "net/SDKManager.h"
#include "tables/Config.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

// Runs its body once, since it also adds the click listeners and is called from both Init and
// OnEnter.
void GetEnergyView::bind() {
    if (_bound) return;
    _bound = true;
    Pop = node()->FindDeep("panel");
    btnSure = eng::Layouts::Bind<eng::Button>(node(), "btnSure");
    btnEnergy = eng::Layouts::Bind<eng::Button>(node(), "btnEnergy");
    descText = eng::Layouts::Bind<eng::Text>(node(), "descText");
    energyText = eng::Layouts::Bind<eng::Text>(node(), "energyText");
    if (btnEnergy) btnEnergy->onClick.AddListener([this] { energyHandler(); });
    if (btnSure) btnSure->onClick.AddListener([this] { hideMe(); });
}

void GetEnergyView::Init() {
    UIBase::Init();
    bind();
}

void GetEnergyView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    bind();
    int adEnergy = Config::Get<int>("adEnergy");
    if (descText) descText->SetText(reward::TextFormat("energy_get", {eng::MakeFormatArg(adEnergy)}));
    if (energyText) energyText->SetText("+" + std::to_string(adEnergy));
    _lock.Start(btnSure, Config::Get<float>("delayTime"));
    if (auto* audio = AudioManager::Instance()) audio->Energy();
}

void GetEnergyView::energyHandler() {
    auto* sdk = SDKManager::Instance();
    if (!sdk) {
        eng::Log::Error("GetEnergyView: no host bridge to ask for the energy video");
        return;
    }
    // The handler may outlive this view (a scene change while the video runs).
    eng::NodeRef self(node());
    // The energy is credited before the view is looked up, so a player whose dialog has gone still
    // receives it. Only the closing depends on the view. The amount is read here from the
    // settings, not taken from the text on show.
    sdk->PlayVideoAd(AdType::Normal, [self] {
        int adEnergy = Config::Get<int>("adEnergy");
        if (auto* dm = DataManager::Instance()) dm->addEnengy(adEnergy);
        if (auto* n = self.get())
            if (auto* view = n->GetComponent<GetEnergyView>()) view->hideMe();
    });
}

void GetEnergyView::hideMe() {
    // A video that pays out after the dialog gave way closes nothing else.
    if (auto* ui = UIManager::Instance(); ui && ui->CurrentTopUI() == this) ui->CloseTopUI();
}
