#pragma once
// The hint key's way to the hint: H asks for it through here. Nothing answers until the hint
// feature installs its handler.
#include <functional>

namespace frontend {

// Set by the hint feature: shows a hint, returns whether it took the key.
inline std::function<bool()> hint_handler;

inline bool request_hint() { return hint_handler ? hint_handler() : false; }

}  // namespace frontend
