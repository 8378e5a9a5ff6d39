#pragma once
// Small shared helpers: dates, random draws, number texts, files and a delayed call.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/DateTime.h"
#include "engine/Node.h"
#include "engine/Routine.h"

namespace eng {
class SkeletonAnimation;
}

// The render layer of a node as Utils::SetLayer left it; the display draws every layer alike,
// so it only matters to code that asks for it.
struct RenderLayer : eng::Component {
    int layer = 0;
    explicit RenderLayer(int l = 0) : layer(l) {}
    void DumpProps(nlohmann::json& props) const override { props["layer"] = layer; }
    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<RenderLayer>(layer); }
    const char* TypeName() const override { return "RenderLayer"; }
};

class Utils {
  public:
    // 1234 -> "1.23K", 2.5e16 -> "25aa"; below 1000, negative or from 1e39 on: plain "G3".
    static std::string GetString(double value);
    // Unix time in milliseconds of a local time.
    static int64_t GetTimeStamp(eng::DateTime mDateTime);
    // Unix time in whole seconds of a local time (truncated toward zero).
    static int64_t ConvertDateTimeToLong(eng::DateTime time);
    // DateTime1 - DateTime2 in days (with fraction) / whole seconds (truncated toward zero).
    static double DateDiffDay(eng::DateTime DateTime1, eng::DateTime DateTime2);
    static int64_t DateDiffSecond(eng::DateTime DateTime1, eng::DateTime DateTime2);
    // The first 7 characters of a longer name.
    static std::string SubNickName(const std::string& nickName);
    // Directory names (isAddFile false) or names of files whose extension is one of the
    // "|"-separated extensions (isAddFile true), through the whole tree below info; list is
    // emptied first. Symbolic links to folders are not followed.
    static void ForeachFile(const std::filesystem::path& info, std::vector<std::string>& list, bool isAddFile,
                            const std::string& extensions);
    // True with prob percent chance (0..100) / when a uniform float in [0, 1] is <= prob.
    static bool RandomResult(int prob);
    static bool RandomResult(float prob);
    // Uniform in [from, to], both ends included.
    static int RandomRange(int from, int to);
    static float RandomRange(float from, float to);
    // Uniform in [-230, 230]: the walking figures' range.
    static float RandomEnemyX();
    // Money text truncated to whole cents: 1.239 -> "1.23", -0.5 -> "-0.50".
    static std::string Rmb(float rmb);
    // A routine that waits seconds of game time, then calls action; the caller starts it.
    static eng::Routine DelayInvoke(std::function<void()> action, float seconds);
    // Sets the render layer of trans and of every node below it, hidden ones included.
    static void SetLayer(eng::Node* trans, int layer);
    // Plays the animation name on track 0 of a skeletal-animation widget.
    static void PlayAnimation(eng::SkeletonAnimation* widget, const std::string& name, bool isLoop);
    // Blocking GET with a 20-second time-out; the body as text ("" on failure).
    static std::string HttpGet(const std::string& url);

  private:
    static void foreachFileInto(const std::filesystem::path& dir, std::vector<std::string>& list,
                                bool isAddFile, const std::vector<std::string>& extensions);
};
