/*
 * Hands a web address to the desktop's xdg-open, after turning away other schemes and addresses
 * holding spaces, tabs or line breaks; without a display it only logs the address and returns
 * false.
 */
#include "services/Browser.h"

#include "Spawn.h"
#include "engine/log/Log.h"

namespace services {

bool OpenURL(const std::string& url) {
  const bool web = url.starts_with("https://") || url.starts_with("http://");
  if (!web || url.find_first_of(" \t\r\n") != std::string::npos) {
    engine::log::Error("Not opening \"{}\": only http and https web addresses are opened.", url);
    return false;
  }
  engine::log::Info("Opening {} in the browser", url);
  if (!HasDisplay()) {
    engine::log::Info("No display: open {} yourself to see the page.", url);
    return false;
  }
  return SpawnDetached({"xdg-open", url});
}

}  // namespace services
