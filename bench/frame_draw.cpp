// One headless frame at the design resolution on the software renderer: a 10 x 10 board cut from
// one picture, 30 labels (one of them a countdown that changes every frame) and 10 nine-sliced
// buttons, two of them greyed. Reports the p50 and p99 of the frame and the run's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Button.h"
#include "engine/Display.h"
#include "engine/Engine.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Texture.h"

namespace {

using namespace eng;

// A picture with detail everywhere, so every tile blits real pixels.
TexturePtr Picture() {
    auto t = Texture::Create(650, 650, Color::White(), "bench_picture");
    for (int y = 0; y < 650; ++y)
        for (int x = 0; x < 650; ++x) {
            // Red grows from left to right and green with y, from 0 to 254 (x = 325 gives 127);
            // the XOR gives blue a fine pattern that differs between neighbouring pixels.
            uint32_t r = (x * 255 / 650) & 0xff, g = (y * 255 / 650) & 0xff, b = ((x ^ y) * 3) & 0xff;
            // Packed with red in the top byte and alpha in the lowest, here fully opaque.
            t->SetPixel(x, y, (r << 24) | (g << 16) | (b << 8) | 0xffu);
        }
    return t;
}

SpritePtr RoundedPanel() {
    auto t = Texture::Create(64, 64, Color::Hex(0xf08a3c), "bench_button");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Distance outside the span 12 to 51 on either axis, zero within it. Both are non-zero
            // only in the corners: pixel (0, 0) gives 288, over 144, and is cleared; (4, 4) gives
            // 128 and stays.
            int dx = std::max({12 - x, x - 51, 0}), dy = std::max({12 - y, y - 51, 0});
            if (dx * dx + dy * dy > 144) t->SetPixel(x, y, 0);
        }
    auto s = Sprite::FromTexture(t, "bench_button");
    // The 16-pixel border is wider than the 12-pixel corner radius, so the curves stay within the
    // corner slices and are not stretched.
    s->border = {16, 16, 16, 16};
    return s;
}

// The centre is in design coordinates of the screen, not relative to the parent, so a child meant
// to sit on its parent is given the parent's own centre.
Node* Place(Node* parent, const std::string& name, Vec2 designCentre, Vec2 size) {
    Node* n = parent->CreateChild(name);
    n->SetWorldPosition(Input::DesignToWorld(designCentre));
    n->size = size;
    return n;
}

Text* Label(Node* n, std::string text, int size) {
    auto* t = n->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = Color::Hex(0x5a3a1e);
    return t;
}

// Builds the whole screen under root and hands back the countdown label, whose text the frame loop
// rewrites.
void BuildScreen(Node* root, Text*& countdown) {
    Node* board = Place(root, "board", {375, 600}, {650, 650});
    board->AddComponent<Image>()->color = Color::Hex(0xfff8ee);
    // The cells below get a size but no position: the grid lays them out, ten of 65 to the board's
    // width of 650.
    auto* grid = board->AddComponent<GridLayout>();
    grid->cellSize = {65, 65};
    TexturePtr pic = Picture();
    for (int k = 0; k < 100; ++k) {
        Node* cell = board->CreateChild("cell" + std::to_string(k));
        cell->size = {65, 65};
        // 37 shares no factor with 100, so the 100 cells get 100 different tiles. Cell 1 gets tile
        // 37: row 3, column 7.
        int t = (k * 37) % 100, tr = t / 10, tc = t % 10;  // dealt out of order, as in play
        // The rectangle is a centre and a size, with the row flipped so that row 0 has the largest
        // y. Tile 37 is centred on (487.5, 422.5).
        cell->AddComponent<Image>()->sprite =
            Sprite::Create(pic, Rect{{65.f * tc + 32.5f, 65.f * (9 - tr) + 32.5f}, {65, 65}});
    }
    const char* texts[] = {"拼图 · 每日挑战", "第一关",       "剩余体力 5/5", "提现 0.3 元",
                           "签到第 3 天",     "恭喜获得红包", "观看视频领取", "图鉴 12/40"};
    // Three columns in ten rows; the last, i = 28, lands at (375, 292). The countdown makes it 30.
    for (int i = 0; i < 29; ++i)
        Label(
            Place(root, "label" + std::to_string(i), {130.f + 245 * (i % 3), 40.f + 28 * (i / 3)}, {240, 28}),
            texts[i % 8], 22);
    countdown = Label(Place(root, "countdown", {375, 1000}, {400, 48}), "", 36);
    SpritePtr panel = RoundedPanel();
    for (int i = 0; i < 10; ++i) {
        Node* b =
            Place(root, "btn" + std::to_string(i), {85.f + 145 * (i % 5), 1120.f + 110 * (i / 5)}, {135, 90});
        auto* img = b->AddComponent<Image>();
        img->sprite = panel;
        // Buttons 8 and 9 are drawn grey and, separately, made non-interactable.
        img->gray = i >= 8;
        b->AddComponent<Button>()->interactable = i < 8;
        Label(Place(b, "Text", {85.f + 145 * (i % 5), 1120.f + 110 * (i / 5)}, {135, 90}), "领取", 28)
            ->color = Color::White();
    }
}

void BM_HeadlessFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    App::Reset();
    Engine::Install();
    if (!Display::Open(true)) {
        state.SkipWithError("no software renderer");
        return;
    }
    Text* countdown = nullptr;
    BuildScreen(App::Get().Root(), countdown);
    App& app = App::Get();
    for (int i = 0; i < 10; ++i) app.Step(1.0f / 60);  // first-use costs (glyphs, caches) out of the way
    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state) {
        // The number drops by one per 60 frames: 120 for frames 0 to 59, then 119, down to 1 and
        // back to 120. The text is set before t0, so the percentiles leave out building the
        // string.
        countdown->text = "剩余时间 " + std::to_string(120 - frame++ / 60 % 120) + " 秒";
        auto t0 = std::chrono::steady_clock::now();
        app.Step(1.0f / 60);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // Needs the sorted samples. With 200 of them, q = 0.99 picks index 198; the clamp keeps the
    // index within the list.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in KiB. It is the peak of the whole process, set-up included.
    state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024;
    Display::Close();
    App::Reset();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
