/*
 * Runs start-up as a state machine: each frame Update performs the step _state names, the step
 * moves _state on, usually to Wait, and the callback of its request names the next one. The path
 * is CheckVersion, UpdateTbl if tables are newer, CheckIP, Connect, EnterGame; a package update
 * ends in a message panel instead. A failed download goes on with what is stored locally, while a
 * failed connect holds the page until the player presses the panel's button. The steps only set a
 * target for the loading bar, and the main scene is loaded when the bar itself is full.
 */
#include "boot/StartPage.h"

#include <exception>

#include "boot/SceneLoader.h"
#include "data/DataManager.h"
#include "engine/App.h"
#include "engine/Button.h"
#include "engine/Device.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"
#include "tables/LocalizationManager.h"
#include "tables/TableManager.h"
#include "ui/AudioManager.h"

namespace {

// SetInAudit stores 1 or 0 under this key; renaming it would orphan the value already saved on
// players' devices.
constexpr const char* kInAuditKey = "InAudit38qmdvw";

// The geolocation service (build setting "geoUrl"); the answer is at its path "/json/".
std::string geoAddress() {
    // Trailing slashes are stripped so that a setting ending in none, one or several gives the
    // same address, with one slash before "json".
    std::string base = eng::Settings::GetString("geoUrl", "http://127.0.0.1:8787");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/json/";
}

// Without a localization manager the key itself is shown, so a panel is not left blank.
std::string text(const std::string& key) {
    if (LocalizationManager* texts = LocalizationManager::Instance()) return texts->GetString(key);
    return key;
}

void show(eng::Node* n, bool shown) {
    if (n) n->SetActive(shown);
}

// Switches the whole node the component sits on, not just the component. Both overloads accept
// null, as a node may be absent from the layout.
void show(eng::Component* c, bool shown) {
    if (c) c->node()->SetActive(shown);
}

}  // namespace

// RunGame calls this before it loads the start scene: the layout names the component by this
// string, so the name must be known by then.
void StartPage::RegisterComponents() {
    eng::Layouts::RegisterComponent(
        "StartPage", [](eng::Node* n, const nlohmann::json&) { n->AddComponent<StartPage>(); });
}

void StartPage::bind() {
    // A second pass would add every listener again, and one press would then act twice. Both Start
    // and showTips call this, whichever comes first.
    if (_bound) return;
    _bound = true;
    eng::Node* root = node();
    StartBtn = eng::Layouts::Bind<eng::Button>(root, "StartBtn");
    ProgressSlider = eng::Layouts::Bind<eng::Slider>(root, "ProgressSlider");
    UserAgreement = eng::Layouts::Bind<eng::Button>(root, "UserAgreement");
    CloseUserAgreement = eng::Layouts::Bind<eng::Button>(root, "CloseUserAgreement");
    AgreementInfo = eng::Layouts::BindNode(root, "AgreementInfo");
    TipsObj = eng::Layouts::BindNode(root, "TipsObj");
    Tips = eng::Layouts::Bind<eng::Text>(root, "Tips");
    SureTipBtn = eng::Layouts::Bind<eng::Button>(root, "SureTipBtn");
    if (StartBtn) StartBtn->onClick.AddListener([this] { OnClickStartBtn(); });
    if (UserAgreement) UserAgreement->onClick.AddListener([this] { OnClickUserAgreement(); });
    if (CloseUserAgreement) CloseUserAgreement->onClick.AddListener([this] { OnClickCloseAgreement(); });
    if (SureTipBtn) SureTipBtn->onClick.AddListener([this] { OnClickSureTipBtn(); });
    if (ProgressSlider) ProgressSlider->SetValue(0);
}

void StartPage::OnDestroy() {
    // The buttons go with the page; a connect still in flight must not call back into it.
    for (eng::Button* b : {StartBtn, UserAgreement, CloseUserAgreement, SureTipBtn})
        if (b) b->onClick.RemoveAllListeners();
    if (NetWork* net = NetWork::Instance(); net && net->isConnecting) net->connectBack = nullptr;
}

void StartPage::Start() {
    bind();
    if (SDKManager* sdk = SDKManager::Instance(); sdk && sdk->host().BeCheckAudit()) sdk->CheckAuditTime();
    TableManager::Init();
    // Must come before OnClickStartBtn, which picks the first real step; set afterwards, it would
    // put the page back to waiting for a press.
    _state = State::Start;
    _progress = 0;
    // The music (megabytes to read) starts as soon as the first frame is up.
    eng::App::Get().AtFrameEnd([] {
        if (AudioManager* audio = AudioManager::Instance()) audio->PlayMain();
    });
    // The page presses its own start button, so start-up needs no input from the player.
    OnClickStartBtn();
}

// Without a bridge, or with a host that wants no update check, this goes straight to Connect, so
// the geolocation step is skipped too. Once a version document has been kept, a further call
// returns to that update rather than asking again; onVersion keeps only documents of the two types
// tested here.
void StartPage::OnClickStartBtn() {
    SDKManager* sdk = SDKManager::Instance();
    if (sdk) sdk->host().ClickLogin();
    if (!sdk || !sdk->host().BeCheckUpdate()) {
        _state = State::Connect;
        return;
    }
    if (!_version) {
        _state = State::CheckVersion;
    } else if (_version->UpdateType == static_cast<int>(EUpdateType::Config)) {
        _state = State::UpdateTbl;
    } else if (_version->UpdateType == static_cast<int>(EUpdateType::Package)) {
        _state = State::UpdatePackage;
    }
}

void StartPage::Update(float) {
    // Start and Wait can last many frames and would flood the record. Each other step leaves its
    // own state within the same call, so it is recorded and run once each time it is entered.
    if (_state != State::Start && _state != State::Wait) _steps.push_back(_state);
    switch (_state) {
        case State::Start:
            show(StartBtn, true);
            break;
        case State::Wait:
            show(StartBtn, false);
            break;
        case State::CheckVersion:
            checkVersion();
            break;
        case State::UpdateTbl:
            updateTbl();
            break;
        case State::UpdatePackage:
            updatePackage();
            break;
        case State::CheckIP:
            checkIP();
            break;
        case State::Connect:
            connect();
            break;
        case State::EnterGame:
            _state = State::Wait;
            _progress = 1;
            break;
    }
    updateBar();
}

// The strings and callbacks are taken by value because the coroutine outlives the caller's
// temporaries. The lambdas below may refer to its locals, since the frame stays suspended in
// co_await while the request runs. A refused address calls onFail without any request, so callers
// set _state to Wait before starting the routine; set afterwards, it could overwrite the state
// onFail chose.
eng::Routine StartPage::fetch(std::string url, std::string what,
                              std::function<void(const std::string&)> onText, std::function<void()> onFail) {
    if (!StartDocs::IsWebAddress(url)) {
        eng::Log::Error("StartPage: the address of the " + what + " is not a web address: " + url);
        onFail();
        co_return;
    }
    bool answered = false;
    co_await NetWork::Request(
        url,
        [&](const std::string& body) {
            answered = true;
            onText(body);
        },
        [&] {
            answered = true;
            onFail();
        });
    if (!answered) {
        eng::Log::Error("StartPage: the " + what + " came back empty");
        onFail();
    }
}

void StartPage::checkVersion() {
    _progress = 0.3f;
    _state = State::Wait;
    std::string url = SDKManager::Instance() ? SDKManager::Instance()->host().GetVersionURL() : "";
    StartRoutine(fetch(
        url, "version document", [this](const std::string& body) { onVersion(body); },
        [this] { _state = State::CheckIP; }));
}

// Example: with local version 3, a document of version 5 leads to UpdateTbl for type 1, to
// UpdatePackage for type 2 and to CheckIP for type 7; a document of version 3 leads to CheckIP
// whatever its type.
void StartPage::onVersion(const std::string& body) {
    std::string error;
    auto v = StartDocs::ReadVersion(body, &error);
    if (!v) {
        // As for a failed request: on with the local tables and the audit flag as they are.
        eng::Log::Error("StartPage: the version document does not read: " + error);
        _state = State::CheckIP;
        return;
    }
    DataManager* dm = DataManager::Instance();
    int local = dm ? dm->Version() : 0;
    if (local < v->Version) {
        if (v->UpdateType == static_cast<int>(EUpdateType::Config)) {
            _version = v;
            _state = State::UpdateTbl;
        } else if (v->UpdateType == static_cast<int>(EUpdateType::Package)) {
            _version = v;
            _state = State::UpdatePackage;
        } else {
            // Nothing this build knows how to update: go on as if the check had failed.
            eng::Log::Error("StartPage: version " + std::to_string(v->Version) + " names update type " +
                            std::to_string(v->UpdateType) + ", which this game does not know; going on");
            _state = State::CheckIP;
        }
    } else {
        _state = State::CheckIP;
    }
    // Applies to every document that reads, newer or not: 1 turns audit mode on and any other
    // value turns it off. The next step runs in a later Update, so checkIP already sees the new
    // flag.
    SetInAudit(v->Audit == 1);
}

void StartPage::updateTbl() {
    _progress = 0.6f;
    _state = State::Wait;
    StartRoutine(fetch(
        _version ? _version->UpdateURL : "", "table list",
        [this](const std::string& body) { onTables(body); }, [this] { _state = State::CheckIP; }));
}

void StartPage::onTables(const std::string& body) {
    std::string error;
    auto list = StartDocs::ReadTableList(body, &error);
    if (!list) {
        // The local version is not raised, so the next start asks again.
        eng::Log::Error("StartPage: the table list does not read: " + error);
        _state = State::CheckIP;
        return;
    }
    LocalizationManager* texts = LocalizationManager::Instance();
    std::string textName = texts ? texts->Text.name : LocalizationManager::kTextName;
    TablePlan plan = StartDocs::PlanTables(*list, textName);
    for (const std::string& name : plan.foreign)
        eng::Log::Error("StartPage: the table list names \"" + name + "\", which is no table; skipped");
    for (const std::string& name : plan.broken)
        eng::Log::Error("StartPage: the downloaded " + name + " does not load; the one in use is kept");
    // Foreign entries do not count against completeness, while one broken or unstored table does.
    // With one accepted, one broken and one foreign entry, the accepted table is used at once but
    // the version stays as it was.
    bool complete = plan.broken.empty();
    for (const TableUpdate& u : plan.accepted) {
        if (!eng::Prefs::SetString(u.name, u.text)) {
            eng::Log::Error("StartPage: the downloaded " + u.name + " could not be stored");
            complete = false;
        }
        // Applied even when storing failed, so this run has the new table and only the next start
        // lacks it.
        if (u.isText) {
            if (texts) texts->RefreshDic(u.text);
        } else {
            TableManager::allDics[TableManager::GetTblClassName(u.name)] = u.table;
        }
    }
    // A table that did not arrive whole is asked for again at the next start.
    if (complete) {
        // _version is set here, as UpdateTbl is entered only once a version document has been
        // kept.
        if (DataManager* dm = DataManager::Instance()) dm->SetVersion(_version->Version);
    }
    _state = State::CheckIP;
}

// No later step follows: the page stays in Wait with the panel open, and each press of its button
// opens the address again.
void StartPage::updatePackage() {
    _state = State::Wait;
    std::string url = _version ? _version->UpdateURL : "";
    showTips("start_updatepackage", [url] { eng::Device::OpenURL(url); });
}

void StartPage::checkIP() {
    _progress = 0.7f;
    _state = State::Wait;
    // The geolocation answer can only turn audit mode on, so there is nothing to ask when it is on
    // already.
    if (SDKManager::InAudit()) {
        _state = State::Connect;
        return;
    }
    StartRoutine(fetch(
        geoAddress(), "geolocation answer", [this](const std::string& body) { onIP(body); },
        [this] { _state = State::Connect; }));
}

void StartPage::onIP(const std::string& body) {
    eng::Log::Info(body);
    std::string error;
    auto info = StartDocs::ReadIPInfo(body, &error);
    if (!info) {
        // As for a failed request: the audit flag stays as it is.
        eng::Log::Error("StartPage: the geolocation answer does not read: " + error);
    } else if (!info->IsInChina()) {
        eng::Log::Info("IP Not In China");
        SetInAudit(true);
    }
    _state = State::Connect;
}

// The save store is opened first because the player's GUID comes from it. If that throws, start-up
// still goes on, with an empty id when there is no player data.
void StartPage::connect() {
    _progress = 0.8f;
    DataManager* dm = DataManager::Instance();
    try {
        if (dm) dm->Init();
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("StartPage: the save store did not start: ") + e.what());
    }
    // Set before Connect, so that a callback arriving during the call is not overwritten and its
    // EnterGame is kept.
    _state = State::Wait;
    NetWork* net = NetWork::Instance();
    if (!net) {
        eng::Log::Error("StartPage: no network manager to connect with");
        connectBack(false);
        return;
    }
    if (SDKManager::InAudit()) net->SendAduit();
    std::string id = dm && dm->PlayerData() ? dm->PlayerData()->GUID : "";
    net->Connect(id, [this](bool ok) { connectBack(ok); });
}

void StartPage::connectBack(bool success) {
    if (success) {
        _state = State::EnterGame;
        return;
    }
    // Nothing is retried unasked: _state stays Wait and the bar stops at Connect's target until
    // the button is pressed. The number of tries has no limit, and each reads the player's id
    // afresh.
    showTips("connect_fail", [this] {
        show(TipsObj, false);
        NetWork* net = NetWork::Instance();
        if (!net) {
            connectBack(false);
            return;
        }
        DataManager* dm = DataManager::Instance();
        std::string id = dm && dm->PlayerData() ? dm->PlayerData()->GUID : "";
        net->Connect(id, [this](bool ok) { connectBack(ok); });
    });
}

void StartPage::showTips(const std::string& key, std::function<void()> action) {
    // connectBack is public and may bring us here before Start has run, when the panel's pointers
    // are still null.
    bind();
    show(TipsObj, true);
    if (Tips) Tips->SetText(text(key));
    _tipsSureAction = std::move(action);
}

// The flag is saved and set before the tables and texts are initialised again, so whatever
// consults it during that work finds the new value.
void StartPage::SetInAudit(bool inAudit) {
    eng::Prefs::SetInt(kInAuditKey, inAudit ? 1 : 0);
    SDKManager::SetInAudit(inAudit);
    TableManager::Init();
    if (LocalizationManager* texts = LocalizationManager::Instance()) texts->Init();
}

// At 0.01 a frame the bar needs about 80 frames to reach a target of 0.8, and may pass it by less
// than one step. The steps do not add up to exactly 1 in floating point, hence the >= test.
// However fast the answers come, the main scene waits for the full bar, roughly 100 frames.
void StartPage::updateBar() {
    if (_currentPro >= 1) {
        if (SceneLoader* loader = SceneLoader::Instance())
            loader->Load();
        else
            eng::Log::Error("StartPage: no scene loader to enter the game with");
    } else if (_currentPro < _progress) {
        _currentPro += kBarStep;
        if (ProgressSlider) ProgressSlider->SetValue(_currentPro);
    }
}

void StartPage::OnClickUserAgreement() {
    show(AgreementInfo, true);
}

void StartPage::OnClickCloseAgreement() {
    show(AgreementInfo, false);
}

void StartPage::OnClickSureTipBtn() {
    if (_tipsSureAction) _tipsSureAction();
}

// States are written as numbers in their order of declaration, so a new one put in the middle
// shifts those after it. A start with nothing to update gives steps 2, 5, 6, 7.
void StartPage::DumpProps(nlohmann::json& props) const {
    props["state"] = static_cast<int>(_state);
    props["progress"] = _progress;
    props["currentPro"] = _currentPro;
    props["inAudit"] = SDKManager::InAudit();
    auto& steps = props["steps"] = nlohmann::json::array();
    for (State st : _steps) steps.push_back(static_cast<int>(st));
}
