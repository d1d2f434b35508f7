// Renders a TDateTime as "YYYY-MM-DD HH:NN:SS.ZZZ", so that tests compare dates as text.
#pragma once

#include "Platform/System/DateTime.h"

#include <string>

std::string DateTimeText(TDateTime value);

// The TDateTime of a calendar date and time given as numbers.
TDateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);
