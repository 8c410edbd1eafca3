// The two forms of the `info` command's report: text for people, JSON for
// programs. Both hold the same facts.
#pragma once

#include <string>

#include "host/loading/plugin_info.h"

std::string InfoReportText(const std::string& modulePath, const PluginProperties& p,
                           const Terminology& t);
std::string InfoReportJson(const std::string& modulePath, const PluginProperties& p,
                           const Terminology& t);
