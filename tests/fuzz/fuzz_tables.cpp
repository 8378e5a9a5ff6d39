// Feeds arbitrary bytes to the table loader and the string-table parser: whatever a download or
// a damaged file holds, they log and carry on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "tables/ByteReader.h"
#include "tables/ConfigTbl.h"
#include "tables/StageTbl.h"
#include "tables/TableFactory.h"
#include "tables/WinPhoneTurntableRewardsTbl.h"

namespace {
const char* kNames[] = {"Config",
                        "Stage",
                        "Sign",
                        "WithDraw",
                        "WithDrawVideo",
                        "WinPhoneMisc",
                        "WinPhoneNoticeConfig",
                        "WinPhoneRobotConfig",
                        "WinPhoneTurntableRewards",
                        "Unknown"};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks what the rest is fed to.
    uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode < 0x80) {
        const char* name = kNames[mode % (sizeof kNames / sizeof kNames[0])];
        auto table = TableFactory::Load(name, text, text);
        // Lookups over whatever loaded must stay in bounds.
        if (auto stage = std::dynamic_pointer_cast<StageTbl>(table)) {
            for (int id : {-1, 0, 1, 2, 1 << 30}) stage->GetConfig(id);
        } else if (auto config = std::dynamic_pointer_cast<ConfigTbl>(table)) {
            config->GetConfig(std::string("MaxEnergy"));
        } else if (auto rewards = std::dynamic_pointer_cast<WinPhoneTurntableRewardsTbl>(table)) {
            rewards->GetConfigAll([](const WinPhoneTurntableRewardsConfig& r) { return r.round == 1; });
        }
    } else {
        ByteReader reader(std::vector<uint8_t>(data + 1, data + size));
        reader.ReadDictionary();
        ByteReader lines(std::vector<uint8_t>(data + 1, data + size));
        while (lines.ReadLine(mode & 1)) {
        }
    }
    return 0;
}
