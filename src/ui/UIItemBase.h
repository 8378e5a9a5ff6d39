#pragma once
// Base of list cells: a cell reports the clicks of its buttons under its own name as soon as it is
// created. Cells that extend the hook call the base first; one that must not report replaces it.
#include "engine/Node.h"

class UIItemBase : public eng::Behaviour {
  public:
    void Awake() override;
    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<UIItemBase>(); }
    const char* TypeName() const override { return "UIItemBase"; }
};
