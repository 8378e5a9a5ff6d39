#include "data/DataManagerLinks.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/Crypto.h"
#include "engine/Log.h"

namespace {

// Mixed into the machine id so the identifier we send out cannot be traced back to it.
constexpr const char* kDeviceIdAppKey = "pintu.device-id.1f6c2e";

}  // namespace

std::function<void(const std::string&)> DataManagerLinks::showTip;
std::function<void()> DataManagerLinks::freshWithDrawHook;
std::function<void()> DataManagerLinks::freshCoinHook;
std::function<void(int)> DataManagerLinks::sendWithDrawHook;

std::string DataManagerLinks::deviceIdentifier() {
    std::ifstream in("/etc/machine-id", std::ios::binary);
    if (!in) return "";
    std::stringstream ss;
    ss << in.rdbuf();
    std::string id = ss.str();
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    id.erase(id.begin(), std::find_if(id.begin(), id.end(), notSpace));
    id.erase(std::find_if(id.rbegin(), id.rend(), notSpace).base(), id.end());
    // An unset machine id ("uninitialized" on a fresh image) is the same on every machine.
    if (id.empty() || id == "uninitialized") return "";
    return eng::Sha256Hex(std::string(kDeviceIdAppKey) + id);
}

void DataManagerLinks::showTipText(const std::string& text) {
    if (showTip)
        showTip(text);
    else
        eng::Log::Info("no tip view in this build; tip not shown: " + text);
}

// With no home page or board on screen there is nothing to refresh.
void DataManagerLinks::freshWithDraw() {
    if (freshWithDrawHook) freshWithDrawHook();
}

void DataManagerLinks::freshCoin() {
    if (freshCoinHook) freshCoinHook();
}

void DataManagerLinks::sendWithDraw(int id) {
    if (sendWithDrawHook)
        sendWithDrawHook(id);
    else
        eng::Log::Error("no withdrawal sender in this build; withdraw of tier " + std::to_string(id) +
                        " was not sent to the server");
}

void DataManagerLinks::Reset() {
    showTip = nullptr;
    freshWithDrawHook = nullptr;
    freshCoinHook = nullptr;
    sendWithDrawHook = nullptr;
}
