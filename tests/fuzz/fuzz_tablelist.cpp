// The downloaded table list: read, then sorted into what may be stored. Nothing but the names of
// the tables and of the string table may come out accepted, and every accepted table loaded.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "boot/StartDocs.h"
#include "engine/Log.h"

namespace {
const std::set<std::string> kAllowed = {"Config",
                                        "Stage",
                                        "Sign",
                                        "WithDraw",
                                        "WithDrawVideo",
                                        "WinPhoneMisc",
                                        "WinPhoneNoticeConfig",
                                        "WinPhoneRobotConfig",
                                        "WinPhoneTurntableRewards",
                                        "zhhans"};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto list = StartDocs::ReadTableList(text);
    if (!list) return 0;
    TablePlan plan = StartDocs::PlanTables(*list, "zhhans");
    for (const TableUpdate& u : plan.accepted) {
        if (!kAllowed.count(u.name)) __builtin_trap();
        if (!u.isText && !u.table) __builtin_trap();
    }
    return 0;
}
