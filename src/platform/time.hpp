#pragma once
// Frame time, as the game reads it. Only the engine writes it.
#include <cstdint>

namespace pellavo {

struct Time {
    float delta_time = 0;  // scaled seconds of this frame
    float unscaled_delta_time = 0;
    float smooth_delta_time = 0;  // scaled, smoothed over recent frames
    double time = 0;              // scaled seconds since start
    double unscaled_time = 0;
    float time_scale = 1;  // 0 pauses scaled time
    std::uint64_t frame_count = 0;
};

// The engine's clock for this frame.
Time& time();

}  // namespace pellavo
