#pragma once
// What the operating system tells about the device. The desktop is always on a local network;
// tests and automation may say otherwise.
namespace pellavo {

enum class NetworkReachability { not_reachable, carrier_data, local_area_network };

NetworkReachability network_reachability();
void set_network_reachability(NetworkReachability r);

}  // namespace pellavo
