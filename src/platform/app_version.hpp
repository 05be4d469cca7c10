#pragma once
// The application's version string (the project's version) and its build number (set by the
// build: -DPELLAVO_BUILD_NUMBER=N, 1 by default).
#include <string>

namespace pellavo {

const char* app_version();
int app_version_code();

}  // namespace pellavo
