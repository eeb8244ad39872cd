#pragma once
// The addresses of the local realm when nothing else is configured: the game server's HTTP and
// WebSocket addresses and the cloud emulator's address, on loopback.
namespace velmora::protocol {

inline constexpr const char* kLocalServerURL = "http://127.0.0.1:8001";
inline constexpr const char* kLocalServerWS = "ws://127.0.0.1:8001/test";
inline constexpr const char* kLocalCloudURL = "http://127.0.0.1:8002";

}  // namespace velmora::protocol
