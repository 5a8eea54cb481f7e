// `ferry stand-ins`: lists the Windows library functions Ferry stands in for.
#pragma once

#include <string>
#include <vector>

int cmdStandIns(const std::vector<std::string>& args);
