#include "client/core/Configuration.h"

namespace velmora {

std::string Configuration::serverURL = "http://127.0.0.1:8001";
std::string Configuration::serverWS = "ws://127.0.0.1:8001/test";
std::string Configuration::pass;
std::int32_t Configuration::countBattleForADS = 5;

}  // namespace velmora
