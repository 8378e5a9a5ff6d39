#pragma once
// Kind of a rewarded video; the value is what the host and the server are told. The game and the
// reference server read it from here alike.
#include <optional>

enum class AdType : int {
    Normal = 1,
    DailyVideo = 2,
    WinPhone = 3,
    Sign = 4,
};

// The kind a number on the wire names, or none.
constexpr std::optional<AdType> AdTypeFromInt(int value) {
    if (value < static_cast<int>(AdType::Normal) || value > static_cast<int>(AdType::Sign))
        return std::nullopt;
    return static_cast<AdType>(value);
}

// Whether a paid video of this kind earns an advert coin: every kind but the daily video, which
// moves the daily bars instead.
constexpr bool EarnsAdCoin(AdType type) {
    return type != AdType::DailyVideo;
}
