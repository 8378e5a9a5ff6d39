#include "host/DesktopHostOverlay.h"

#include <cmath>

#include "engine/App.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "host/DesktopHost.h"

namespace {

constexpr float kW = eng::App::kCanvasWidth;
constexpr float kH = eng::App::kCanvasHeight;

eng::Node* panel(eng::Node* parent, const std::string& name, eng::Vec2 size, eng::Vec2 pos, eng::Color color,
                 bool blocks = true) {
    eng::Node* n = parent->CreateChild(name);
    n->size = size;
    n->localPosition = pos;
    auto* img = n->AddComponent<eng::Image>();
    img->color = color;
    img->raycastTarget = blocks;
    n->SetActive(false);
    return n;
}

eng::Node* label(eng::Node* parent, const std::string& name, const std::string& text, eng::Vec2 pos,
                 int fontSize, float width = 600) {
    eng::Node* n = parent->CreateChild(name);
    n->size = {width, fontSize * 2.0f};
    n->localPosition = pos;
    auto* t = n->AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = eng::Color::White();
    return n;
}

eng::Node* button(eng::Node* parent, const std::string& name, const std::string& text, eng::Vec2 pos,
                  std::function<void()> onClick) {
    eng::Node* n = parent->CreateChild(name);
    n->size = {180, 72};
    n->localPosition = pos;
    n->AddComponent<eng::Image>()->color = eng::Color::Hex(0x2f8f4e);
    n->AddComponent<eng::Button>()->onClick.AddListener(std::move(onClick));
    label(n, "Text", text, {0, 0}, 30, 180)->GetComponent<eng::Text>()->raycastTarget = false;
    return n;
}

}  // namespace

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

    _feed = panel(root, "HostFeed", {kW, 120}, {0, -kH / 2 + 60}, eng::Color::Hex(0x3a3a48, 0.92f), false);
    label(_feed, "txtHostFeed", "信息流广告 · 桌面版", {0, 0}, 28);

    _interaction = panel(root, "HostInteraction", {kW, kH}, {0, 0}, eng::Color::Hex(0x000000, 0.6f));
    eng::Node* box = panel(_interaction, "HostInteractionBox", {600, 480}, {0, 0}, eng::Color::Hex(0x40406a));
    box->SetActive(true);
    label(box, "txtHostInteraction", "插屏广告", {0, 80}, 40);
    button(box, "btnHostInteractionClose", "关闭", {0, -150}, [host] { host->AnswerInteraction(); });

    _fullScreen = panel(root, "HostFullScreen", {kW, kH}, {0, 0}, eng::Color::Hex(0x1d2a44));
    label(_fullScreen, "txtHostFullScreen", "全屏广告", {0, 200}, 44);
    button(_fullScreen, "btnHostFullScreenSkip", "跳过", {250, 600},
           [host] { host->AnswerFullScreen("true"); });
    button(_fullScreen, "btnHostFullScreenClose", "关闭", {0, -400},
           [host] { host->AnswerFullScreen("false"); });

    _video = panel(root, "HostVideo", {kW, kH}, {0, 0}, eng::Color::Hex(0x101018));
    label(_video, "txtHostVideo", "激励视频广告", {0, 200}, 44);
    _videoTime = label(_video, "txtHostVideoTime", "", {0, 80}, 32);
    button(_video, "btnHostVideoClose", "关闭", {250, 600}, [host] { host->CloseVideo(); });

    _recommend = panel(root, "HostRecommend", {kW, kH}, {0, 0}, eng::Color::Hex(0x223344));
    label(_recommend, "txtHostRecommend", "精品推荐", {0, 520}, 44);
    const auto& games = host->config().recommendations;
    for (size_t i = 0; i < games.size(); ++i) {
        eng::Node* row = panel(_recommend, "HostRecommendItem", {600, 100}, {0, 380 - 130.0f * i},
                               eng::Color::Hex(0x35506b), false);
        row->SetActive(true);
        label(row, "txtHostRecommendName", games[i], {0, 0}, 32);
    }
    button(_recommend, "btnHostRecommendClose", "关闭", {0, -520}, [host] { host->CloseRecommendation(); });

    _wlogin = panel(root, "HostWLogin", {kW, kH}, {0, 0}, eng::Color::Hex(0x000000, 0.6f));
    eng::Node* prompt = panel(_wlogin, "HostWLoginBox", {620, 520}, {0, 0}, eng::Color::Hex(0xf2f2f2));
    prompt->SetActive(true);
    label(prompt, "txtHostWLogin", "微信登录", {0, 170}, 40)->GetComponent<eng::Text>()->color =
        eng::Color::Black();
    label(prompt, "txtHostWLoginAsk", "拼图 申请获得你的公开信息（昵称、头像）", {0, 60}, 26, 560)
        ->GetComponent<eng::Text>()
        ->color = eng::Color::Black();
    std::string code = host->config().wechatCode;
    button(prompt, "btnHostWLoginAllow", "同意", {-140, -160}, [host, code] { host->AnswerWLogin(code); });
    button(prompt, "btnHostWLoginDeny", "拒绝", {140, -160}, [host] { host->AnswerWLogin(""); });
}

void DesktopHostOverlay::Sync() {
    _feed->SetActive(_host->feedShown());
    _interaction->SetActive(_host->interactionPending());
    _fullScreen->SetActive(_host->fullScreenPending());
    _video->SetActive(_host->videoPending());
    _recommend->SetActive(_host->recommendationShown());
    _wlogin->SetActive(_host->wloginPending());
    Update(0);
}

void DesktopHostOverlay::Update(float) {
    // Views opened after us would cover the host's windows; the host is always in front.
    if (node()->parent() && node()->parent()->children().back().get() != node()) node()->SetAsLastSibling();
    if (_host->videoPending()) {
        float left = _host->videoSecondsLeft();
        _videoTime->GetComponent<eng::Text>()->text =
            left > 0 ? "还剩 " + std::to_string(static_cast<int>(std::ceil(left))) + " 秒"
                     : "奖励已到账，可以关闭";
    }
}

void DesktopHostOverlay::DumpProps(nlohmann::json& props) const {
    props["video"] = _host->videoPending();
    props["videoSecondsLeft"] = _host->videoSecondsLeft();
    props["feed"] = _host->feedShown();
}
