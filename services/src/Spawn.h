#pragma once
// Starting a desktop helper program (a browser, the notification tool) without a shell: the
// arguments go to the program as they are, so no text can change what runs. The program is not
// waited for.
#include <string>
#include <vector>

namespace services {

// True when a window display is available ($DISPLAY or $WAYLAND_DISPLAY).
bool HasDisplay();
// False when the program could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace services
