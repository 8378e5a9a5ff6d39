#pragma once
#include <string>
#include <vector>

#include "engine/Json.h"

// Daily sign-in state: the calendar's first day and every day signed ("yyyy-MM-dd").
class SignData {
  public:
    std::string StartTime;
    std::vector<std::string> SignTimeList;

    // A fresh calendar starting today.
    void Init();

    PINTU_JSON(SignData, StartTime, SignTimeList)
};
