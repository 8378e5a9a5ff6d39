/*
 * Turns numbers, times, names and money into text or plain values, draws random results, lists
 * files, and handles a few node, animation and download jobs. The functions keep no changing state
 * of their own, so they need no set order of calls. File listing takes two steps: a public call
 * prepares the list and the extensions, then a private recursion walks the tree. HttpGet holds its
 * caller until the transfer ends, while DelayInvoke suspends as a routine.
 */
#include "data/Utils.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/Format.h"
#include "engine/Http.h"
#include "engine/Random.h"
#include "engine/SkeletonAnimation.h"

namespace fs = std::filesystem;

namespace {

struct Suffix {
    const char* text;
    double lower;
    double upper;
    double divisor;
};

// Some bounds are single-precision constants widened to double; numbers just past them keep the
// smaller suffix exactly as players have always seen them.
double f(double x) {
    return static_cast<double>(static_cast<float>(x));
}

// Ranges are half-open and each upper bound equals the next lower one, so at most one row matches
// a value.
const Suffix kSuffixes[] = {
    {"K", 1e3, 1e6, 1e3},
    {"M", 1e6, 1e9, 1e6},
    {"B", 1e9, 1e12, 1e9},
    {"T", 1e12, 1e15, 1e12},
    {"aa", 1e15, 1e18, 1e15},
    {"ab", 1e18, f(1e21), f(1e18)},
    {"ac", f(1e21), f(1e24), f(1e21)},
    {"ad", f(1e24), f(1e27), f(1e24)},
    {"ae", f(1e27), f(1e30), f(1e27)},
    {"af", f(1e30), f(1e33), f(1e30)},
    {"ag", f(1e33), f(1e36), 1e33},
    {"ah", f(1e36), 1e39, 1e36},
};

std::string g3(double v) {
    return eng::FormatValue(eng::FormatArg(v), "G3");
}

}  // namespace

std::string Utils::GetString(double value) {
    std::string text = g3(value);
    for (const auto& s : kSuffixes) {
        // 2500000 falls in the M row and is divided by 1e6, giving 2.5 and "2.5M". A value outside
        // every row, NaN included, keeps the plain text set above.
        if (value >= s.lower && value < s.upper) text = eng::Format("{0}{1}", g3(value / s.divisor), s.text);
    }
    return text;
}

int64_t Utils::GetTimeStamp(eng::DateTime mDateTime) {
    return (mDateTime.Ticks() - eng::DateTime::UnixEpochLocal().Ticks()) /
           eng::DateTime::kTicksPerMillisecond;
}

int64_t Utils::ConvertDateTimeToLong(eng::DateTime time) {
    return (time.Ticks() - eng::DateTime::UnixEpochLocal().Ticks()) / eng::DateTime::kTicksPerSecond;
}

double Utils::DateDiffDay(eng::DateTime DateTime1, eng::DateTime DateTime2) {
    // Both sides become double before dividing; whole ticks would turn 36 hours into 1 instead of
    // 1.5.
    return static_cast<double>(DateTime1.Ticks() - DateTime2.Ticks()) /
           static_cast<double>(eng::DateTime::kTicksPerDay);
}

int64_t Utils::DateDiffSecond(eng::DateTime DateTime1, eng::DateTime DateTime2) {
    return (DateTime1.Ticks() - DateTime2.Ticks()) / eng::DateTime::kTicksPerSecond;
}

std::string Utils::SubNickName(const std::string& nickName) {
    // Characters, not bytes: a cut never splits a Chinese character.
    size_t chars = 0;
    for (size_t i = 0; i < nickName.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each character
        // once, at its first byte.
        if ((static_cast<unsigned char>(nickName[i]) & 0xC0) == 0x80) continue;
        // This byte begins the eighth character, so the cut falls just before it: at byte 21 for
        // 3-byte characters.
        if (chars == 7) return nickName.substr(0, i);
        ++chars;
    }
    return nickName;
}

void Utils::ForeachFile(const fs::path& info, std::vector<std::string>& list, bool isAddFile,
                        const std::string& extensions) {
    // Emptied before the folder check, so a missing folder yields an empty list rather than old
    // results.
    list.clear();
    std::error_code ec;
    if (!fs::is_directory(info, ec)) return;
    std::vector<std::string> exts;
    size_t start = 0;
    // Splits at each bar and drops leading dots, so "png|.jpg" gives "png" and "jpg". An empty
    // piece is kept and matches files without an extension.
    while (true) {
        size_t bar = extensions.find('|', start);
        std::string piece =
            extensions.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        while (!piece.empty() && piece[0] == '.') piece.erase(0, 1);
        exts.push_back(piece);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    foreachFileInto(info, list, isAddFile, exts);
}

void Utils::foreachFileInto(const fs::path& dir, std::vector<std::string>& list, bool isAddFile,
                            const std::vector<std::string>& extensions) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code sec;
        // The link itself is examined, not its target, so a link back to a parent folder cannot
        // cause endless recursion.
        fs::file_status st = entry.symlink_status(sec);
        if (fs::is_directory(st)) {
            if (!isAddFile) list.push_back(entry.path().filename().string());
            foreachFileInto(entry.path(), list, isAddFile, extensions);
        } else if (isAddFile && !fs::is_symlink(st) && fs::is_regular_file(st)) {
            std::string ext = entry.path().extension().string();
            if (!ext.empty()) ext.erase(0, 1);
            for (const auto& e : extensions) {
                // The comparison is case-sensitive, and the break keeps a repeated extension from
                // listing the file twice.
                if (e == ext) {
                    list.push_back(entry.path().filename().string());
                    break;
                }
            }
        }
    }
}

bool Utils::RandomResult(int prob) {
    // There are 100 possible draws, so prob 30 succeeds on 0 to 29. The argument type picks the
    // overload: 1 means one percent, 1.0f means certain.
    return eng::Random::Range(0, 99) < prob;
}
bool Utils::RandomResult(float prob) {
    return eng::Random::Value() <= prob;
}
int Utils::RandomRange(int from, int to) {
    return eng::Random::Range(from, to);
}
float Utils::RandomRange(float from, float to) {
    return eng::Random::RangeFloat(from, to);
}
float Utils::RandomEnemyX() {
    return eng::Random::RangeFloat(-230.0f, 230.0f);
}

std::string Utils::Rmb(float rmb) {
    // Flooring the absolute value cuts toward zero: -1.239 becomes 123 hundredths, where flooring
    // the signed value would give -124.
    float a = std::floor(std::fabs(rmb) * 100.0f) / 100.0f;
    return rmb >= 0 ? eng::Format("{0:0.00}", a) : eng::Format("-{0:0.00}", a);
}

// action is taken by value so that the routine's own copy survives the wait.
eng::Routine Utils::DelayInvoke(std::function<void()> action, float seconds) {
    co_await eng::WaitSeconds{seconds};
    if (action) action();
}

void Utils::SetLayer(eng::Node* trans, int layer) {
    if (!trans) return;
    trans->Traverse([layer](eng::Node* n) {
        // An existing component is updated in place, so repeated calls do not pile up layers on a
        // node.
        if (auto* r = n->GetComponent<RenderLayer>())
            r->layer = layer;
        else
            n->AddComponent<RenderLayer>(layer);
    });
}

void Utils::PlayAnimation(eng::SkeletonAnimation* widget, const std::string& name, bool isLoop) {
    if (widget) widget->SetAnimation(0, name, isLoop);
}

std::string Utils::HttpGet(const std::string& url) {
    eng::HttpRequest request;
    request.url = url;
    request.timeoutSeconds = 20;
    auto transfer = eng::Http::Send(request);
    if (!transfer) return {};
    while (!transfer->done()) {
        // While this loop blocks the main thread the frame loop cannot poll, so the transfer has
        // to be driven from here.
        eng::Http::Poll();
        if (!transfer->done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return transfer->networkError() || transfer->httpError() ? std::string() : transfer->body();
}
