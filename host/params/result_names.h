// Host result codes as people read them: "userCanceledErr (-128)".
#pragma once

#include <string>

#include "plugin/host_api.h"

std::string DescribeResult(OSErr result);
