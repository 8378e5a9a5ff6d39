/*
 * Drives the pointer with injected events and checks which node is hit, which handler callbacks
 * run, and how buttons, scroll views and sliders react. Points are design coordinates: box()
 * places a node at such a point and press, move and release aim at the same kind of point, so the
 * numbers compare directly. Each of those three helpers queues one event and steps one frame, so
 * an assertion after it sees the event handled. Recorder is added to a node as a component, and
 * its log gives the order of the callbacks.
 */
#include <cmath>
#include <string>
#include <vector>

#include "PresentFixture.h"
#include "engine/Button.h"
#include "engine/RectMask.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"

using namespace eng;

namespace {

// Records every pointer event it receives, and what lay under the pointer at the drop.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    std::vector<std::string> log;
    // "-" means no drag has ended yet. OnEndDrag replaces it with the tag under the pointer, or
    // with an empty string when nothing lies there, so the two cases stay apart.
    std::string dropTag = "-";
    void OnPointerDown(const PointerEvent&) override { log.push_back("down"); }
    void OnPointerUp(const PointerEvent&) override { log.push_back("up"); }
    void OnPointerClick(const PointerEvent&) override { log.push_back("click"); }
    void OnBeginDrag(const PointerEvent&) override { log.push_back("begin"); }
    void OnDrag(const PointerEvent&) override { log.push_back("drag"); }
    void OnEndDrag(const PointerEvent&) override {
        log.push_back("end");
        Node* under = Input::ObjectUnderPointer();
        dropTag = under ? under->tag : "";
    }
};

}  // namespace

TEST_F(PresentTest, RaycastFindsTopMostShownTarget) {
    Node* back = box(root(), "back", {375, 667}, {400, 400});
    Node* front = box(root(), "front", {375, 667}, {100, 100});
    Node* ghost = box(root(), "ghost", {375, 667}, {50, 50}, /*raycast=*/false);
    Node* panel = root()->CreateChild("panel");
    Node* hiddenChild = box(panel, "hiddenChild", {375, 667}, {60, 60});
    Vec2 centre = Input::DesignToWorld({375, 667});

    // hiddenChild keeps its own active flag here. Hiding its parent must be enough to take it out
    // of the hits, although it belongs to the last sibling and would otherwise win.
    panel->SetActive(false);
    EXPECT_EQ(Input::Raycast(centre), front)
        << "a later sibling is drawn over, the non-raycast graphic is skipped";
    panel->SetActive(true);
    EXPECT_EQ(Input::Raycast(centre), hiddenChild);
    hiddenChild->SetActive(false);
    EXPECT_EQ(Input::Raycast(centre), front);
    front->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(Input::Raycast(centre), back) << "a disabled graphic takes no hits";
    // back is 400 wide and so reaches 200 units from its centre: 190 is a hit, 210 a miss.
    EXPECT_EQ(Input::Raycast(Input::DesignToWorld({375 + 190, 667})), back);
    EXPECT_EQ(Input::Raycast(Input::DesignToWorld({375 + 210, 667})), nullptr);
    (void)ghost;
}

TEST_F(PresentTest, RaycastRespectsMasks) {
    Node* view = box(root(), "view", {375, 667}, {100, 100});
    view->AddComponent<RectMask>();
    // The content covers design y 600 to 800, the masked view 617 to 717. A hit at 700 lies in
    // both; 760 lies in the content alone, where the mask must refuse it.
    Node* inside = box(view, "content", {375, 700}, {100, 200});
    EXPECT_EQ(Input::Raycast(Input::DesignToWorld({375, 700})), inside);
    EXPECT_EQ(Input::Raycast(Input::DesignToWorld({375, 760})), nullptr) << "clipped part of the content";
}

// The press lands on the cell, which has no handler of its own, so the events go to the Recorder
// on its parent, the board. From then on the board keeps getting them, wherever the pointer is.
TEST_F(PresentTest, PressedNodeOwnsDragEvenOutsideItsRect) {
    Node* board = box(root(), "board", {375, 400}, {300, 300});
    auto* rec = board->AddComponent<Recorder>();
    Node* cell = box(board, "cell", {300, 400}, {50, 50});
    cell->tag = "Cell";
    Node* target = box(root(), "target", {375, 1000}, {100, 100});
    target->tag = "Cell";
    // Added after the target and at the same place, so it would be the topmost hit if it took
    // raycasts.
    box(root(), "dragImg", {375, 1000}, {100, 100}, /*raycast=*/false);

    press({300, 400});
    move({300, 700});  // far outside the board
    move({375, 1000});
    release({375, 1000});
    // Two moves give three entries, since the first one both begins the drag and is its first
    // step. The release reports "up" before "end".
    std::vector<std::string> expected = {"down", "begin", "drag", "drag", "up", "end"};
    EXPECT_EQ(rec->log, expected) << "no click after a drag away";
    EXPECT_EQ(rec->dropTag, "Cell")
        << "the object under the pointer at the drop is the target, not the drag image";
}

TEST_F(PresentTest, SmallMovesStayAClick) {
    Node* n = box(root(), "n", {375, 667}, {200, 200});
    auto* rec = n->AddComponent<Recorder>();
    press({375, 667});
    // A shift of 3 by 2 units, about 3.6 in length, is too short to begin a drag, so the release
    // still counts as a click.
    move({378, 669});
    release({378, 669});
    std::vector<std::string> expected = {"down", "up", "click"};
    EXPECT_EQ(rec->log, expected);
    rec->log.clear();
    press({375, 667});
    // No move is injected between press and release. The 150 units travelled by the release itself
    // are enough for a drag, which it also ends.
    release({375, 667 + 150});  // released elsewhere: no click
    EXPECT_EQ(rec->log.back(), "end");
}

TEST_F(PresentTest, ButtonClicksAndNonInteractableSwallowsTheClick) {
    Node* parent = box(root(), "parent", {375, 667}, {400, 400});
    int parentClicks = 0, childClicks = 0;
    parent->AddComponent<Button>()->onClick.AddListener([&] { ++parentClicks; });
    Node* child = box(parent, "child", {375, 667}, {100, 100});
    auto* b = child->AddComponent<Button>();
    b->onClick.AddListener([&] { ++childClicks; });

    tap({375, 667});
    EXPECT_EQ(childClicks, 1);
    b->interactable = false;
    tap({375, 667});
    EXPECT_EQ(childClicks, 1);
    EXPECT_EQ(parentClicks, 0) << "the disabled button still takes the click";
    EXPECT_NE(child->GetComponent<Image>()->DrawColor(), Color::White()) << "drawn with the disabled tint";
    // 150 units to the side is outside the child, which reaches 50, but inside the parent, which
    // reaches 200.
    tap({375 + 150, 667});
    EXPECT_EQ(parentClicks, 1);
}

TEST_F(PresentTest, ChangesDuringAClickAreSafe) {
    Node* n = box(root(), "btn", {375, 667}, {100, 100});
    NodeRef ref = n->Ref();
    auto* b = n->AddComponent<Button>();
    int later = 0, clicks = 0;
    // The listener changes the list it is being called from and destroys the node that owns the
    // button. Both must wait: the call in progress still uses the list and the listener's
    // captures.
    b->onClick.AddListener([&] {
        ++clicks;
        b->onClick.AddListener([&] { ++later; });  // takes effect from the next click
        n->Destroy();
    });
    press({375, 667});
    Input::Inject(PointerAction::Up, {375, 667});
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(ref) << "freed at the end of the frame, after its callback returned";
    tap({375, 667});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PresentTest, DesignAndCanvasCoordinates) {
    // World coordinates have their origin at the canvas centre with y up: x - 375 and 667 - y turn
    // a design point into a world point.
    EXPECT_EQ(Input::DesignToWorld({0, 0}), Vec2(-375, 667));
    EXPECT_EQ(Input::WorldToDesign({0, 0}), Vec2(375, 667));
    // A 1500 x 1334 window shows the canvas at scale 1 with 375 pixels of letterbox each side.
    EXPECT_EQ(Input::ScreenToDesign({375 + 10, 20}, 1, {375, 0}), Vec2(10, 20));
    // The screen point is divided by the scale once the offset is taken off: 100 / 0.5 = 200 and
    // 50 / 0.5 = 100.
    EXPECT_EQ(Input::ScreenToDesign({100, 50}, 0.5f, {0, 0}), Vec2(200, 100));
}

// A list in a scroll view: dragging from a button inside scrolls the content (clamped at its
// ends) and clicks nothing; a tap still clicks the button.
TEST_F(PresentTest, ScrollContentTakesDragsFromButtonsInside) {
    Node* view = box(root(), "view", {375, 667}, {400, 400});
    view->AddComponent<RectMask>();
    Node* content = view->CreateChild("content");
    // The content is 600 taller than the view, so its local y may run from -300, top edges level,
    // to 300, bottom edges level.
    content->size = {400, 1000};
    content->localPosition = {0, -300};  // top edge at the view's top
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    int clicks = 0;
    Node* row = box(content, "row", {375, 520}, {380, 80});
    row->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    press({375, 520});
    move({375, 450});
    move({375, 400});  // 120 units up: the content follows
    release({375, 400});
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content->localPosition.y, -180, 0.01f);
    // The row went up with the content to design y 400, so this press lands on the view beside it.
    // The drag is 500 units up: -180 + 500 = 320, which is held at 300.
    press({375, 600});
    move({375, 300});
    move({375, 100});
    release({375, 100});
    EXPECT_NEAR(content->localPosition.y, 300, 0.01f) << "the bottom edge stops at the view's bottom";
    press({375, 700});
    // 600 units down from 300 leads back to -300.
    move({375, 1300});
    release({375, 1300});
    EXPECT_NEAR(content->localPosition.y, -300, 0.01f) << "and the top edge at its top";
    // The row's place is read from its world position, as the scrolling has moved it since it was
    // made.
    tap(Input::WorldToDesign(row->WorldPosition()));
    EXPECT_EQ(clicks, 1);
}

TEST_F(PresentTest, SliderValueSetsTheFillFromItsLeftEdge) {
    Node* bar = box(root(), "bar", {375, 667}, {600, 36});
    Node* fill = bar->CreateChild("fill");
    fill->size = {600, 36};
    auto* s = bar->AddComponent<Slider>();
    s->SetFill(fill);
    struct Case {
        float value, shown;
    };
    // Values outside 0 to 1 are held at the nearer end. NaN has to come out as 0, and it compares
    // false with both limits, so a plain pair of comparisons would let it through. For 0.25 the
    // fill is 150 wide and centred at -225, which leaves its left edge at -300.
    for (Case c : {Case{0.25f, 0.25f}, Case{1.5f, 1}, Case{-1, 0}, Case{std::nanf(""), 0}, Case{1, 1}}) {
        s->SetValue(c.value);
        EXPECT_FLOAT_EQ(s->value(), c.shown) << c.value;
        EXPECT_FLOAT_EQ(fill->size.x, 600 * c.shown);
        EXPECT_FLOAT_EQ(fill->localPosition.x - fill->size.x / 2, -300) << "left edge stays";
    }
}
