/*
 * Turns the host's advert text into a record, or into a logged error and no record.
 */
#include "net/AAdInfo.h"

#include "engine/Log.h"

std::optional<AAdInfo> AAdInfo::FromHostText(std::string_view text) {
    AAdInfo info;
    std::string error;
    auto j = eng::json::Parse(text, &error);
    // Valid JSON such as an array parses without an error text, so the log gets its reason here.
    if (j && !j->is_object()) error = "not a JSON object";
    if (!j || !j->is_object() || !eng::FromJsonValue(*j, info, &error)) {
        eng::Log::Error("AAdInfo: the host's advert info is not valid (" + error +
                        "); the report is skipped");
        return std::nullopt;
    }
    return info;
}
