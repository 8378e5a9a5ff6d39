#pragma once
// One entry of the view history: the view's name and the arguments it was opened with.
#include <any>
#include <string>
#include <utility>
#include <vector>

using UIParams = std::vector<std::any>;

class UICache {
  public:
    UICache(std::string uiName, UIParams objs) : _uiName(std::move(uiName)), _objs(std::move(objs)) {}
    const std::string& uiName() const { return _uiName; }
    const UIParams& objs() const { return _objs; }

  private:
    std::string _uiName;
    UIParams _objs;
};
