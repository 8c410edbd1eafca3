// A Windows command line: one string that the child's C runtime splits
// back into the program and its arguments, as they were.
#pragma once

#include <string>
#include <vector>

std::string WindowsCommandLine(const std::string& program, const std::vector<std::string>& arguments);
