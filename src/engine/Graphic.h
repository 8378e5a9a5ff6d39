#pragma once
// Base of everything drawn: colour with alpha, the greyscale look, and whether it takes hits.
#include "engine/Math.h"
#include "engine/Node.h"

namespace eng {

class Canvas;

class Graphic : public Component {
  public:
    Color color = Color::White();
    // Drawn in greyscale (the atlas helper's grey material).
    bool gray = false;
    // Takes part in hit-testing.
    bool raycastTarget = true;

    // Draws this graphic over the node's current world rect.
    virtual void Draw(Canvas& canvas) const = 0;
    // The colour as drawn: a button on the same node tints its own graphic when pressed or disabled.
    Color DrawColor() const;
    // True when this graphic is enabled on a node shown in the tree.
    bool IsShown() const;
    const char* TypeName() const override { return "Graphic"; }
    const Graphic* AsGraphic() const override { return this; }

  protected:
    void CopyGraphicTo(Graphic& g) const {
        g.color = color;
        g.gray = gray;
        g.raycastTarget = raycastTarget;
        g.SetEnabled(enabled());
    }
};

}  // namespace eng
