// The line's statistics as a person reads them (tab-separated tables, one per figure) and as a
// program reads them (one JSON object). An absent figure is "-" with its reason in the text, null
// with its reason in the JSON.
#pragma once

#include <string>

#include "lineview/LineStatistics.h"

namespace lineview {

std::string StatisticsAsText(const LineStatistics& statistics);
std::string StatisticsAsJson(const LineStatistics& statistics);

}  // namespace lineview
