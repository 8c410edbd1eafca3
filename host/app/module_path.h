// Where the command finds the filter module when --module is not given:
// beside the program (a build tree), or in ../lib/orbisfold (an install).
#pragma once

#include <string>

std::string DefaultModulePath();
