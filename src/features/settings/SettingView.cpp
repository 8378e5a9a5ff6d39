/*
 * Runs the settings dialog: music and sound switches, the version line and the agreement panel.
 * The view keeps no copy of the switch states; each change goes to AudioManager, and the icons are
 * then redrawn from what it reports. OnEnter redraws everything, asks the SDK for a feed ad and
 * starts the lock on the close button, which Update later releases.
 */
#include "features/settings/SettingView.h"

#include "engine/Layouts.h"
#include "engine/Log.h"
#include "net/SDKManager.h"
#include "tables/Config.h"
#include "tables/LocalizationManager.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"

// The program's version, as --version prints it.
#ifndef PINTU_VERSION
#define PINTU_VERSION "0"
#endif

namespace {
const char* trueFalse(bool b) {
    return b ? "True" : "False";
}
// The stored switches are 0 for on and 1 for off; without the audio manager both read as on.
bool musicIsOff() {
    AudioManager* audio = AudioManager::Instance();
    return audio && audio->GetSoundInfo() == 1;
}
bool soundIsOff() {
    AudioManager* audio = AudioManager::Instance();
    return audio && audio->GetSoundEffectInfo() == 1;
}
}  // namespace

// Called from Init, OnEnter and both icon refreshes, so whichever comes first finds the parts and
// the later calls return at once.
void SettingView::bind() {
    if (_bound) return;
    _bound = true;
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    btnMusic = eng::Layouts::Bind<eng::Button>(node(), "btnMusic");
    btnSound = eng::Layouts::Bind<eng::Button>(node(), "btnSound");
    musicOn = eng::Layouts::BindNode(node(), "musicOn");
    musicOff = eng::Layouts::BindNode(node(), "musicOff");
    soundOn = eng::Layouts::BindNode(node(), "soundOn");
    soundOff = eng::Layouts::BindNode(node(), "soundOff");
    versionText = eng::Layouts::Bind<eng::Text>(node(), "versionText");
    btnAgreement = eng::Layouts::Bind<eng::Button>(node(), "btnAgreement");
    btnCloseAgreement = eng::Layouts::Bind<eng::Button>(node(), "btnCloseAgreement");
    agreementInfo = eng::Layouts::BindNode(node(), "agreementInfo");
    // Pop is inherited, and it keeps its earlier value when the layout has no node of that name.
    if (eng::Node* panel = node()->FindDeep("Pop")) Pop = panel;
}

void SettingView::Init() {
    UIBase::Init();
    bind();
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
    if (btnMusic) btnMusic->onClick.AddListener([this] { changeMusic(); });
    if (btnSound) btnSound->onClick.AddListener([this] { changeSound(); });
    if (btnAgreement) btnAgreement->onClick.AddListener([this] { showAgreement(true); });
    if (btnCloseAgreement) btnCloseAgreement->onClick.AddListener([this] { showAgreement(false); });
}

void SettingView::OnEnter(const UIParams& obj) {
    bind();
    UIBase::OnEnter(obj);
    freshMusic();
    freshSound();
    // The agreement may have been left open at the last visit, so each entry starts with it
    // hidden.
    showAgreement(false);
    if (versionText) {
        LocalizationManager* lang = LocalizationManager::Instance();
        versionText->SetText(lang ? lang->GetStringFormat("setting_version", std::string(PINTU_VERSION))
                                  : std::string(PINTU_VERSION));
    }
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    // The result of start decides whether the close button is usable straight away; otherwise it
    // waits for tick in Update.
    SetButtonEnable(btnClose, lock.start(Config::Get<float>("delayTime")));
}

void SettingView::Update(float dt) {
    // The button is enabled only on a frame where tick returns true.
    if (lock.tick(dt)) SetButtonEnable(btnClose, true);
}

void SettingView::showAgreement(bool on) {
    if (agreementInfo) agreementInfo->SetActive(on);
}

// Reads the state before changing it, then redraws from the manager instead of flipping the icons
// itself. Without an audio manager nothing changes and the icon stays on.
void SettingView::changeMusic() {
    bool off = musicIsOff();
    eng::Log::Info(std::string("Music Change:") + trueFalse(off));
    // The argument is the new state: music that was off comes on, and the other way round.
    if (AudioManager* audio = AudioManager::Instance()) audio->ChangeSoundStates(off);
    freshMusic();
}

// Works as changeMusic does, on the effects switch: a stored 1 gives off = true, which is passed
// on as the new "on" state, while a stored 0 passes false and silences the effects.
void SettingView::changeSound() {
    bool off = soundIsOff();
    eng::Log::Info(std::string("Sound Change:") + trueFalse(off));
    if (AudioManager* audio = AudioManager::Instance()) audio->ChangeSoundEffectStates(off);
    freshSound();
}

void SettingView::freshMusic() {
    bind();
    bool off = musicIsOff();
    // The logged value is the off flag, so "Music:True" means the music is off.
    eng::Log::Info(std::string("Music:") + trueFalse(off));
    if (musicOn) musicOn->SetActive(!off);
    if (musicOff) musicOff->SetActive(off);
}

void SettingView::freshSound() {
    bind();
    bool off = soundIsOff();
    // As with the music, True in this log line means the effects are off.
    eng::Log::Info(std::string("Sound:") + trueFalse(off));
    if (soundOn) soundOn->SetActive(!off);
    if (soundOff) soundOff->SetActive(off);
}

void SettingView::freshPanel() {
    freshMusic();
    freshSound();
}

void SettingView::hideMe() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI();
}

void SettingView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["delayTime"] = lock.delayTime;
    props["locked"] = lock.locked();
}
