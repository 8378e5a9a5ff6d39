#include "data/DataManagerLinks.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/Crypto.h"
#include "engine/Log.h"
#include "net/SDKManager.h"

namespace {

// Mixed into the machine id so the identifier we send out cannot be traced back to it.
constexpr const char* kDeviceIdAppKey = "pintu.device-id.1f6c2e";

[[noreturn]] void missingSetting(const std::string& key) {
    eng::Log::Error("config no key:" + key);
    throw std::out_of_range("config no key:" + key);
}

void notDelivered(const std::string& what) {
    eng::Log::Info("not delivered yet (no receiver in this build): " + what);
}

}  // namespace

// The settings and tables come with the table registry; until it is part of the build no
// setting exists.
int DataManagerLinks::configInt(const std::string& key) {
    missingSetting(key);
}
int DataManagerLinks::configInt(const std::string&, int defaultValue) {
    return defaultValue;
}
float DataManagerLinks::configFloat(const std::string& key) {
    missingSetting(key);
}
std::vector<WithDrawTierRow> DataManagerLinks::withDrawTiers() {
    return {};
}
std::vector<VideoRewardRow> DataManagerLinks::videoRewards() {
    return {};
}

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

bool DataManagerLinks::inAudit() {
    return SDKManager::InAudit();
}
void DataManagerLinks::sdkRegister(const std::string&) {
    notDelivered("host SDKRegister");
}
void DataManagerLinks::sdkLogin(const std::string&) {
    notDelivered("host SDKLogin");
}
int DataManagerLinks::hostVersion() {
    notDelivered("host getVersion");
    return 0;
}

void DataManagerLinks::sendAddAdCount(AdTypeValue, const std::string&) {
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
