// The geolocation answer as start-up reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "boot/StartDocs.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (auto info = StartDocs::ReadIPInfo(text)) {
        // Only the exact pair counts as China.
        if (info->IsInChina() && (info->status != "success" || info->country != "China")) __builtin_trap();
    }
    return 0;
}
