// The version document as start-up reads it: whatever the address answers, it is a document of the
// right form or nothing, never a crash.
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
    if (auto v = StartDocs::ReadVersion(text)) StartDocs::IsWebAddress(v->UpdateURL);
    return 0;
}
