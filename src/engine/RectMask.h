#pragma once
#include "engine/Node.h"

namespace eng {

// Clips drawing and hit-testing of everything below its node to the node's rect.
class RectMask : public Component {
  public:
    std::unique_ptr<Component> Clone() const override {
        auto m = std::make_unique<RectMask>();
        m->SetEnabled(enabled());
        return m;
    }
    const char* TypeName() const override { return "RectMask"; }
    bool ClipsChildren() const override { return true; }
};

}  // namespace eng
