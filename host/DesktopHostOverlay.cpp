#include "host/DesktopHostOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "host/DesktopHost.h"

namespace {

// Positions are offsets from the parent's centre with y pointing up, so a banner 140 high at y =
// -kH / 2 + 70 rests on the bottom edge.
constexpr float kW = eng::App::kCanvasWidth;
constexpr float kH = eng::App::kCanvasHeight;

// The host draws with a few shapes of the game's atlas when they are there (rounded pills and
// buttons), and with plain rectangles when they are not.
eng::SpritePtr shape(const char* name) {
    // Null when the atlas lacks the name. Callers use that to choose a fill colour that still
    // shows up as a plain rectangle.
    return eng::Resources::HasAtlasSprite(name) ? eng::Resources::AtlasSprite(name) : nullptr;
}

// The building block of the other helpers. With blocks true the image is a raycast target and
// catches clicks; decoration passes false so that clicks go to what lies behind it.
eng::Node* panel(eng::Node* parent, const std::string& name, eng::Vec2 size, eng::Vec2 pos, eng::Color color,
                 bool blocks = true, const char* sprite = nullptr) {
    eng::Node* n = parent->CreateChild(name);
    n->size = size;
    n->localPosition = pos;
    auto* img = n->AddComponent<eng::Image>();
    img->color = color;
    img->raycastTarget = blocks;
    if (sprite) img->SetSprite(shape(sprite));
    return n;
}

// A window of the host: made hidden, shown by Sync.
eng::Node* window(eng::Node* parent, const std::string& name, eng::Color color) {
    // Covers the canvas and keeps panel's default blocks = true, so a click beside the window's
    // box does not fall through to the game.
    eng::Node* n = panel(parent, name, {kW, kH}, {0, 0}, color);
    n->SetActive(false);
    return n;
}

// The box is twice the font size high, 60 for size 30. Returns the Text so that callers can change
// its alignment.
eng::Text* label(eng::Node* parent, const std::string& name, const std::string& text, eng::Vec2 pos,
                 int fontSize, eng::Color color = eng::Color::White(), float width = 600) {
    eng::Node* n = parent->CreateChild(name);
    n->size = {width, fontSize * 2.0f};
    n->localPosition = pos;
    auto* t = n->AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

eng::Node* button(eng::Node* parent, const std::string& name, const std::string& text, eng::Vec2 pos,
                  std::function<void()> onClick, const char* sprite = "ui_btn_green",
                  eng::Vec2 size = {220, 88}, eng::Color textColor = eng::Color::White()) {
    // White leaves the sprite's own colours as they are; without the sprite, green keeps the
    // button visible behind its white text.
    eng::Node* n = panel(parent, name, size, pos,
                         shape(sprite) ? eng::Color::White() : eng::Color::Hex(0x2f8f4e), true, sprite);
    n->AddComponent<eng::Button>()->onClick.AddListener(std::move(onClick));
    label(n, "Text", text, {0, 4}, 30, textColor, size.x);
    return n;
}

// The small pill an advert network puts in a corner (countdown, skip, close).
eng::Node* pill(eng::Node* parent, const std::string& name, const std::string& text, eng::Vec2 pos,
                std::function<void()> onClick = nullptr, float width = 170) {
    // Without a click handler the pill is a mere label: it gets no Button and does not catch
    // clicks.
    eng::Node* n = panel(parent, name, {width, 60}, pos, eng::Color::Hex(0x000000, 0.55f), onClick != nullptr,
                         "ui_tips_bg");
    if (onClick) n->AddComponent<eng::Button>()->onClick.AddListener(std::move(onClick));
    label(n, "Text", text, {0, 0}, 26, eng::Color::White(), width);
    return n;
}

// The picture area of a video advert, with its sponsor line below.
void advertScreen(eng::Node* parent, const std::string& prefix, const std::string& title,
                  const std::string& line) {
    // The prefix goes into the node names, so the two video-style screens stay distinguishable:
    // "HostVideo" gives HostVideoScreen and txtHostVideo.
    eng::Node* screen =
        panel(parent, prefix + "Screen", {kW, 460}, {0, 120}, eng::Color::Hex(0x24304f), false);
    eng::Node* icon =
        panel(screen, prefix + "Icon", {140, 140}, {0, 50}, eng::Color::White(), false, "ui_icon_video");
    // A missing icon would leave a bare white square, so it is tinted to suit the dark screen
    // instead.
    if (!icon->GetComponent<eng::Image>()->sprite)
        icon->GetComponent<eng::Image>()->color = eng::Color::Hex(0x4a5a88);
    label(screen, "txt" + prefix, title, {0, -70}, 44);
    label(screen, "txt" + prefix + "Line", line, {0, -140}, 26, eng::Color::Hex(0xb8c2dc));
    eng::Node* sponsor =
        panel(parent, prefix + "Sponsor", {650, 150}, {0, -300}, eng::Color::Hex(0x1c1c28), false);
    // The icon spans x -305 to -205; the labels, 480 wide around x 40, start at -200, just to its
    // right.
    panel(sponsor, prefix + "SponsorIcon", {100, 100}, {-255, 0}, eng::Color::White(), false, "ui_icon_gift");
    label(sponsor, "txt" + prefix + "Sponsor", "桌面版广告 · 仅作演示", {40, 22}, 30, eng::Color::White(),
          480)
        ->alignment = eng::TextAnchor::MiddleLeft;
    label(sponsor, "txt" + prefix + "SponsorLine", "广告", {40, -30}, 22, eng::Color::Hex(0x8a8aa0), 480)
        ->alignment = eng::TextAnchor::MiddleLeft;
}

}  // namespace

// The host pointer is kept, not owned, and the buttons use it too; the host's destructor destroys
// this node. build runs after AddComponent because it needs the component's node and host.
DesktopHostOverlay* DesktopHostOverlay::Create(eng::Node* parent, DesktopHost* host) {
    eng::Node* n = parent->CreateChild(kNodeName);
    n->size = {kW, kH};
    n->keepOnLoad = true;
    auto* overlay = n->AddComponent<DesktopHostOverlay>(host);
    overlay->build();
    return overlay;
}

void DesktopHostOverlay::build() {
    eng::Node* root = node();
    DesktopHost* host = _host;
    const eng::Color dim = eng::Color::Hex(0x000000, 0.6f);
    const eng::Color ink = eng::Color::Hex(0x1a1a1a);
    const eng::Color grayInk = eng::Color::Hex(0x888888);

    // A native banner along the bottom edge; the game stays playable above it.
    _feed = panel(root, "HostFeed", {kW, 140}, {0, -kH / 2 + 70}, eng::Color::Hex(0xfafafa), false);
    _feed->SetActive(false);
    panel(_feed, "HostFeedLine", {kW, 2}, {0, 69}, eng::Color::Hex(0xdddddd), false);
    panel(_feed, "HostFeedIcon", {96, 96}, {-300, 0}, eng::Color::White(), false, "ui_icon_gift");
    label(_feed, "txtHostFeed", "信息流广告 · 桌面版", {30, 18}, 30, ink, 480)->alignment =
        eng::TextAnchor::MiddleLeft;
    label(_feed, "txtHostFeedLine", "轻松一刻，精品小游戏", {30, -26}, 22, grayInk, 480)->alignment =
        eng::TextAnchor::MiddleLeft;
    panel(_feed, "HostFeedTag", {64, 32}, {320, 40}, eng::Color::Hex(0xdddddd), false);
    label(_feed->FindDeep("HostFeedTag"), "txtHostFeedTag", "广告", {0, 0}, 20, grayInk, 64);

    _interaction = window(root, "HostInteraction", dim);
    eng::Node* box = panel(_interaction, "HostInteractionBox", {600, 640}, {0, 0}, eng::Color::Hex(0x24304f));
    eng::Node* icon =
        panel(box, "HostInteractionIcon", {150, 150}, {0, 110}, eng::Color::White(), false, "ui_icon_video");
    if (!icon->GetComponent<eng::Image>()->sprite)
        icon->GetComponent<eng::Image>()->color = eng::Color::Hex(0x4a5a88);
    label(box, "txtHostInteraction", "插屏广告", {0, -20}, 44);
    label(box, "txtHostInteractionLine", "桌面版广告 · 仅作演示", {0, -80}, 26, eng::Color::Hex(0xb8c2dc));
    pill(box, "HostInteractionTag", "广告", {-200, 275}, nullptr, 120);
    button(box, "btnHostInteractionClose", "", {255, 275}, [host] { host->AnswerInteraction(); },
           "ui_btn_close", {64, 64});

    _fullScreen = window(root, "HostFullScreen", eng::Color::Hex(0x0e0e16));
    advertScreen(_fullScreen, "HostFullScreen", "全屏广告", "桌面版 · 可随时跳过");
    pill(_fullScreen, "HostFullScreenTag", "广告", {-265, 610});
    pill(_fullScreen, "btnHostFullScreenSkip", "跳过", {265, 610},
         [host] { host->AnswerFullScreen("true"); });
    button(_fullScreen, "btnHostFullScreenClose", "关闭", {0, -520},
           [host] { host->AnswerFullScreen("false"); });

    _video = window(root, "HostVideo", eng::Color::Hex(0x0e0e16));
    advertScreen(_video, "HostVideo", "激励视频广告", "看完视频即可领取奖励");
    eng::Node* timePill = pill(_video, "HostVideoTimer", "", {-230, 610}, nullptr, 240);
    _videoTime = timePill->FindDeep("Text");
    _videoTime->name = "txtHostVideoTime";
    pill(_video, "btnHostVideoClose", "关闭", {265, 610}, [host] { host->CloseVideo(); });
    panel(_video, "HostVideoBar", {kW, 10}, {0, 120 - 235}, eng::Color::Hex(0x3a3a4a), false);
    _videoBar = panel(_video, "HostVideoBarFill", {kW, 10}, {0, 120 - 235}, eng::Color::Hex(0x4cc16b), false);

    _recommend = window(root, "HostRecommend", dim);
    eng::Node* list = panel(_recommend, "HostRecommendBox", {640, 900}, {0, 0}, eng::Color::Hex(0xf4f5f7));
    panel(list, "HostRecommendHead", {640, 110}, {0, 395}, eng::Color::Hex(0x2f8f4e), false);
    label(list, "txtHostRecommend", "精品推荐", {0, 395}, 40);
    const auto& games = host->config().recommendations;
    for (size_t i = 0; i < games.size(); ++i) {
        eng::Node* row =
            panel(list, "HostRecommendItem", {580, 130}, {0, 250 - 150.0f * i}, eng::Color::White(), false);
        panel(row, "HostRecommendIcon", {96, 96}, {-220, 0}, eng::Color::White(), false, "ui_icon_star");
        label(row, "txtHostRecommendName", games[i], {0, 0}, 32, ink, 300)->alignment =
            eng::TextAnchor::MiddleLeft;
        panel(row, "HostRecommendPlay", {120, 56}, {210, 0}, eng::Color::White(), false, "ui_btn_green");
        label(row->FindDeep("HostRecommendPlay"), "txtHostRecommendPlay", "试玩", {0, 0}, 24,
              eng::Color::White(), 120);
    }
    button(
        list, "btnHostRecommendClose", "关闭", {0, -370}, [host] { host->CloseRecommendation(); },
        "ui_btn_gray");

    // WeChat asks from a sheet that rises from the bottom of the screen.
    _wlogin = window(root, "HostWLogin", dim);
    eng::Node* sheet = panel(_wlogin, "HostWLoginBox", {kW, 560}, {0, -kH / 2 + 280}, eng::Color::White());
    panel(sheet, "HostWLoginMark", {88, 88}, {0, 180}, eng::Color::Hex(0x2dc100), false);
    label(sheet->FindDeep("HostWLoginMark"), "txtHostWLoginMark", "微", {0, 0}, 40, eng::Color::White(), 88);
    label(sheet, "txtHostWLogin", "微信登录", {0, 90}, 36, ink);
    label(sheet, "txtHostWLoginAsk", "拼图 申请获得你的公开信息（昵称、头像）", {0, 20}, 26, grayInk, 640);
    std::string code = host->config().wechatCode;
    button(sheet, "btnHostWLoginAllow", "允许", {0, -90}, [host, code] { host->AnswerWLogin(code); },
           "ui_btn_green", {560, 88});
    button(
        sheet, "btnHostWLoginDeny", "拒绝", {0, -195}, [host] { host->AnswerWLogin(""); }, "ui_btn_gray",
        {560, 88}, ink);

    // The gallery of a phone; here the player drops a picture file on the window.
    _photo = window(root, "HostPhoto", dim);
    eng::Node* card = panel(_photo, "HostPhotoBox", {600, 420}, {0, 0}, eng::Color::White());
    panel(card, "HostPhotoIcon", {96, 96}, {0, 120}, eng::Color::White(), false, "ui_icon_photo");
    label(card, "txtHostPhoto", "选择图片", {0, 40}, 36, ink);
    label(card, "txtHostPhotoAsk", "把一张 PNG 或 JPEG 图片拖到窗口里", {0, -20}, 26, grayInk, 560);
    button(
        card, "btnHostPhotoCancel", "取消", {0, -130}, [host] { host->AnswerPhoto(""); }, "ui_btn_gray",
        {360, 88}, ink);
}

void DesktopHostOverlay::Sync() {
    _feed->SetActive(_host->feedShown());
    _interaction->SetActive(_host->interactionPending());
    _fullScreen->SetActive(_host->fullScreenPending());
    _video->SetActive(_host->videoPending());
    _recommend->SetActive(_host->recommendationShown());
    _wlogin->SetActive(_host->wloginPending());
    _photo->SetActive(_host->photoPending());
    Update(0);
}

void DesktopHostOverlay::Update(float) {
    // Views opened after us would cover the host's windows; the host is always in front.
    if (node()->parent() && node()->parent()->children().back().get() != node()) node()->SetAsLastSibling();
    // Runs before the drawing because it may answer the video; videoPending() is then false below
    // and the countdown is left alone.
    _host->Update();
    if (_host->videoPending()) {
        float left = _host->videoSecondsLeft();
        // Rounds up so that the last part of a second still reads 1. The small subtraction absorbs
        // frame-time error: 2.0004 left shows 2, not 3, while 2.4 shows 3.
        _videoTime->GetComponent<eng::Text>()->text =
            left > 0 ? std::to_string(static_cast<int>(std::ceil(left - 1e-3f))) + " 秒后可领奖励"
                     : "奖励已到账";
        // The bar grows from the left edge as the video plays.
        float total = _host->config().videoSeconds;
        // With 1.5 of 3 seconds left this is 0.5. A total of zero or less counts as fully played,
        // which avoids dividing by zero.
        float played = total > 0 ? std::clamp(1 - left / total, 0.0f, 1.0f) : 1;
        _videoBar->size.x = kW * played;
        // The bar is placed by its centre, so it has to move as it widens: at half played it is kW
        // / 2 wide with its centre at -kW / 4, which keeps the left edge at -kW / 2.
        _videoBar->localPosition.x = -kW / 2 + kW * played / 2;
    }
}

// Puts the host's state into the dump. The seconds are 0 both for a finished video and for none at
// all, so read them together with "video".
void DesktopHostOverlay::DumpProps(nlohmann::json& props) const {
    props["video"] = _host->videoPending();
    props["videoSecondsLeft"] = _host->videoSecondsLeft();
    props["feed"] = _host->feedShown();
}
