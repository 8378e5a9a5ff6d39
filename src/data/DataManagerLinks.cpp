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

void notDelivered(const std::string& what) {
    eng::Log::Info("not delivered yet (no receiver in this build): " + what);
}

}  // namespace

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

void DataManagerLinks::sendAddAdCount(AdType, const AAdInfo&) {
    notDelivered("server message addadcount");
}
void DataManagerLinks::sendSyncAdCount() {
    notDelivered("server message syncadcount");
}
void DataManagerLinks::sendWithDraw(int) {
    notDelivered("server message withdraw");
}

void DataManagerLinks::showTipByKey(const std::string& key) {
    notDelivered("tip " + key);
}
// No home page or board exists yet to show the coins.
void DataManagerLinks::freshWithDraw() {}
void DataManagerLinks::freshCoin() {}
