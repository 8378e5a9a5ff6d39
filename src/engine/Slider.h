#pragma once
#include "engine/Node.h"

namespace eng {

// A progress bar: value 0..1 sets the width of the fill node (or its height when vertical), with
// the fill's left (bottom) edge kept in place.
class Slider : public Component {
  public:
    float value() const { return _value; }
    void SetValue(float v);
    // The node whose width shows the value; its size at binding is the full bar.
    void SetFill(Node* fill);
    Node* fill() const { return _fill.get(); }
    // Points at another fill node that already has the full bar's size (copies of a slider).
    void RebindFill(Node* fill) {
        _fill = NodeRef(fill);
        Apply();
    }
    bool vertical = false;

    std::unique_ptr<Component> Clone() const override;
    const char* TypeName() const override { return "Slider"; }

  private:
    void Apply();
    float _value = 0;
    NodeRef _fill;
    Vec2 _fullSize;
    Vec2 _fullCenter;
};

}  // namespace eng
