#pragma once
// Opening a web address in the system browser (xdg-open, when a display is present). Only
// http and https addresses are opened; anything else is refused with a log line.
#include <string>

namespace services {

// False when the address was refused or no browser could be started.
bool OpenURL(const std::string& url);

}  // namespace services
