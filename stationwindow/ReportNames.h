// The names of a run's report files in the folders the station writes them to: the serial and the
// run's start, so that every unit's report has a name of its own and none takes another's.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace stationwindow {

// The serial as a part of a file name: letters, digits and '-' as they are, every other byte as
// %HH, so that no serial names a folder, a hidden file or another serial's file.
std::string SerialInFileName(const std::string& serial);

// <folder>/<serial>_<start>.<extension>, the start without its colons (2026-12-20T132531Z); when
// `taken` says that name is in use, the first free of ..._2, ..._3 and so on.
std::filesystem::path ReportPath(const std::filesystem::path& folder, const std::string& serial,
                                 const std::string& startUtc, const std::string& extension,
                                 const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace stationwindow
