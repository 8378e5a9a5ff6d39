/*
 * Opens and closes the main scene's views by name. CollectViews fills the two lists from the
 * layout, then Setup initialises and indexes them, so they must run in that order before a view
 * can be shown. Feature views keep a history that CloseUI walks back through; top dialogs have a
 * slot of their own and no history. At most one of each kind is current.
 */
#include "ui/UIManager.h"

#include "engine/Button.h"
#include "engine/Log.h"
#include "net/SDKManager.h"
#include "ui/AudioManager.h"
#include "ui/ViewCatalog.h"

namespace {
// Init runs for each entry, even one whose name is taken; emplace keeps the first view under a
// name and the second is only logged. Views and dialogs have separate maps, so one of each may
// share a name.
void index(std::vector<UIBase*>& views, std::map<std::string, UIBase*>& into, const char* kind) {
    for (UIBase* v : views) {
        if (!v) continue;
        v->Init();
        const std::string& name = v->node()->name;
        if (!into.emplace(name, v).second)
            eng::Log::Error(std::string("UIManager: two ") + kind + " named " + name);
    }
}

void collect(eng::Node* manager, const char* container, std::vector<UIBase*>& into) {
    into.clear();
    eng::Node* box = manager->Find(container);
    if (!box) {
        eng::Log::Error(std::string("UIManager: no ") + container + " container");
        return;
    }
    for (auto& child : box->children()) {
        auto* view = child->GetComponent<UIBase>();
        if (!view) {
            eng::Log::Error(std::string("UIManager: ") + child->name + " in " + container + " is not a view");
            continue;
        }
        // Views start hidden whatever the layout says; a child that is not a view is left as it
        // is.
        child->SetActive(false);
        into.push_back(view);
    }
}
}  // namespace

void UIManager::Awake() {
    if (Instance() != this) return;
    _quitAsked = SDKManager::quitAsked().Connect([this] { ShowUI(views::kGameQuit); });
}

void UIManager::CollectViews() {
    collect(node(), kAllUI, AllUI);
    collect(node(), kTopUI, TopUI);
}

void UIManager::Setup() {
    _uiDictionary.clear();
    _topUiDic.clear();
    _showingUI.clear();
    index(AllUI, _uiDictionary, "views");
    index(TopUI, _topUiDic, "top dialogs");
    // Adds a click sound to the buttons below the manager. Running Setup again would add a second
    // listener, and the sound would play twice.
    Traverse(node(), [](eng::Node* n) {
        if (auto* button = n->GetComponent<eng::Button>())
            button->onClick.AddListener([] {
                if (AudioManager* audio = AudioManager::Instance()) audio->Click();
            });
    });
    _inited = true;
}

void UIManager::ShowUI(const std::string& uiName, const UIParams& parms) {
    if (_currentUI) {
        // The view already open is left alone: OnEnter does not run again and the new parms are
        // ignored.
        if (_currentUI->node()->name == uiName) return;
        closeFeedAd();
        _currentUI->node()->SetActive(false);
        _currentUI = nullptr;
    }
    auto it = _uiDictionary.find(uiName);
    if (it == _uiDictionary.end()) return;
    UIBase* view = it->second;
    _currentUI = view;
    // A replaced view keeps its older entry, so the last entry is the open view and those below it
    // are the way back.
    _showingUI.emplace_back(uiName, parms);
    view->node()->SetAsFirstSibling();
    // Activated before OnEnter, so the view's hooks run on an active node.
    view->node()->SetActive(true);
    view->OnEnter(parms);
    view->OnAfterShow();
}

// Works like ShowUI without a history: a replaced dialog is not reopened later. OnClose belongs to
// CloseTopUI and is not called on replacement.
void UIManager::ShowTopUi(const std::string& uiName, const UIParams& parms) {
    if (_currTopUI) {
        if (_currTopUI->node()->name == uiName) return;
        closeFeedAd();
        _currTopUI->node()->SetActive(false);
        _currTopUI = nullptr;
    }
    auto it = _topUiDic.find(uiName);
    if (it == _topUiDic.end()) return;
    _currTopUI = it->second;
    _currTopUI->node()->SetActive(true);
    _currTopUI->OnEnter(parms);
}

// With A then B opened, closing B removes its entry and reopens A with its stored arguments.
// onFinished runs even when no view was open, and before the earlier view returns.
void UIManager::CloseUI(const std::function<void()>& onFinished) {
    if (_currentUI) {
        closeFeedAd();
        _currentUI->node()->SetActive(false);
        _currentUI->node()->SetAsLastSibling();
        _currentUI = nullptr;
        if (!_showingUI.empty()) _showingUI.pop_back();
    }
    if (onFinished) onFinished();
    if (!_showingUI.empty()) {
        // Taken off the history first because ShowUI adds it again; left in place, it would be
        // listed twice.
        UICache prev = std::move(_showingUI.back());
        _showingUI.pop_back();
        ShowUI(prev.uiName(), prev.objs());
    }
}

void UIManager::CloseTopUI() {
    if (!_currTopUI) return;
    closeFeedAd();
    UIBase* top = _currTopUI;
    // OnClose runs while the dialog is still active and still the current one.
    top->OnClose();
    top->node()->SetActive(false);
    _currTopUI = nullptr;
}

// Empties the history from newest to oldest without reopening anything, unlike CloseUI. Top
// dialogs are not touched.
void UIManager::ReturnHome() {
    while (!_showingUI.empty()) {
        auto it = _uiDictionary.find(_showingUI.back().uiName());
        _showingUI.pop_back();
        if (it == _uiDictionary.end()) continue;
        it->second->node()->SetActive(false);
        it->second->node()->SetAsLastSibling();
    }
    _currentUI = nullptr;
}

void UIManager::Traverse(eng::Node* root, const std::function<void(eng::Node*)>& onTraverse) {
    if (!root) return;
    root->Traverse(onTraverse);
}

std::string UIManager::StripClone(std::string name) {
    static const std::string kClone = "(Clone)";
    // The search resumes where the text was cut, so Item(Clone)(Clone) becomes Item.
    for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at))
        name.erase(at, kClone.size());
    return name;
}

void UIManager::AddEventButton(eng::Node* mTransform, const std::string& viewName) {
    std::string window = StripClone(viewName);
    Traverse(mTransform, [&](eng::Node* n) {
        auto* button = n->GetComponent<eng::Button>();
        if (!button) return;
        std::string btn = StripClone(n->name);
        // The names are captured by value because the listener outlives this call. Each call adds
        // another listener, so a button should be covered once or its clicks are reported twice.
        button->onClick.AddListener([window, btn] {
            if (SDKManager* sdk = SDKManager::Instance()) sdk->host().UIEvent(window, btn);
        });
    });
}

void UIManager::closeFeedAd() {
    if (SDKManager* sdk = SDKManager::Instance()) sdk->CloseFeedAd();
}
