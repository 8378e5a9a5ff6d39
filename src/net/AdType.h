#pragma once
// Kind of a rewarded video; the value is what the host and the server are told.
enum class AdType : int {
    Normal = 1,
    DailyVideo = 2,
    WinPhone = 3,
    Sign = 4,
};
