#pragma once
// What the host tells us about a paid-out rewarded video. We never read the fields ourselves: the
// record is forwarded as it came to the server's "addadcount" message. Field order and names are
// the wire form.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"

struct AAdInfo {
    int a_networkFirmId = 0;
    std::string a_adSourceId;
    int a_adSourceIndex = 0;
    std::string a_ecpm;
    int a_headerBiddingAdSource = 0;
    std::string a_showId;
    int a_publisherRevenue = 0;
    std::string a_currency;
    int a_country = 0;
    std::string a_placementId;
    int a_adFormat = 0;
    std::string a_ecpmPrecision;
    int a_adNetworkType = 0;
    std::string a_networkPlacementId;
    int a_ecpmLevel = 0;
    std::string a_segmentId;
    int a_scenarioId = 0;
    std::string a_scenarioRewardName;
    int a_scenarioRewardNumber = 0;
    std::string a_subChannel;
    int a_channel = 0;
    std::string a_customRule;

    PINTU_JSON(AAdInfo, a_networkFirmId, a_adSourceId, a_adSourceIndex, a_ecpm, a_headerBiddingAdSource,
               a_showId, a_publisherRevenue, a_currency, a_country, a_placementId, a_adFormat,
               a_ecpmPrecision, a_adNetworkType, a_networkPlacementId, a_ecpmLevel, a_segmentId, a_scenarioId,
               a_scenarioRewardName, a_scenarioRewardNumber, a_subChannel, a_channel, a_customRule)

    // Reads the host's advert-info text. A text that is not this record's JSON (empty, malformed,
    // an int field sent as a string, not an object) gives nullopt and a logged error, so the caller
    // can keep the coin it already credited and skip the report.
    static std::optional<AAdInfo> FromHostText(std::string_view text);
};
