#pragma once
// Owns every view of the main scene: the feature views with their back history, and the top
// dialogs that sit above everything and are never remembered. Views are laid out beforehand and
// only shown and hidden.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Signal.h"
#include "engine/Singleton.h"
#include "ui/UIBase.h"
#include "ui/UICache.h"

class UIManager : public eng::SingletonBehaviour<UIManager> {
  public:
    eng::Node* MainView = nullptr;  // the home page
    std::vector<UIBase*> AllUI;     // feature views
    std::vector<UIBase*> TopUI;     // top dialogs

    static constexpr const char* kAllUI = "AllUI";
    static constexpr const char* kTopUI = "TopUI";

    // Fills AllUI and TopUI from the children of the containers of those names below the manager,
    // in order, and hides them: a child whose root carries no view is logged and left out.
    void CollectViews();
    // Indexes the views (after AllUI and TopUI are filled) and gives every button below the
    // manager the click sound.
    void Setup();

    void ShowUI(const std::string& uiName, const UIParams& parms = {});
    void ShowTopUi(const std::string& uiName, const UIParams& parms = {});
    void CloseUI(const std::function<void()>& onFinished = {});
    void CloseTopUI();
    void ReturnHome();

    UIBase* CurrentUI() const { return _currentUI; }
    UIBase* CurrentTopUI() const { return _currTopUI; }
    bool ShowingUI() const { return !_showingUI.empty(); }
    bool ShowingTopUi() const { return _currTopUI != nullptr; }
    bool Inited() const { return _inited; }
    size_t historySize() const { return _showingUI.size(); }

    // Reports every click of a button below mTransform to the host as (viewName, button name),
    // both without "(Clone)".
    static void AddEventButton(eng::Node* mTransform, const std::string& viewName);
    static void Traverse(eng::Node* root, const std::function<void(eng::Node*)>& onTraverse);
    static std::string StripClone(std::string name);

    void Awake() override;
    const char* TypeName() const override { return "UIManager"; }

  private:
    static void closeFeedAd();
    bool _inited = false;
    UIBase* _currentUI = nullptr;
    UIBase* _currTopUI = nullptr;
    std::map<std::string, UIBase*> _uiDictionary;
    std::map<std::string, UIBase*> _topUiDic;
    std::vector<UICache> _showingUI;
    // The host's back key opens the quit dialog.
    eng::Connection _quitAsked;
};
