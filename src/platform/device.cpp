/*
 * Holds one process-wide reachability value, which starts as local network until a caller replaces
 * it.
 */
#include "platform/device.hpp"

namespace pellavo {

namespace {
NetworkReachability g_reachability = NetworkReachability::local_area_network;
}

NetworkReachability network_reachability() { return g_reachability; }
void set_network_reachability(NetworkReachability r) { g_reachability = r; }

}  // namespace pellavo
