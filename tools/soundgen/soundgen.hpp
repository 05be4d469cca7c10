#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "dsp.hpp"

namespace soundgen {

// Every clip the game loads, by the name of its file under SoundOgg/ (without ".ogg").
const std::vector<std::string>& effect_names();
const std::vector<std::string>& music_names();

// One effect, mono, normalized.
Mono make_effect(const std::string& name);
// One music loop, stereo; its length is a whole number of beats and it wraps seamlessly.
Stereo make_music(const std::string& name);

// Ogg Vorbis at 44.1 kHz, written atomically; name goes into the stream's title.
bool write_ogg(const std::filesystem::path& file, const std::string& name, const Mono& mono);
bool write_ogg(const std::filesystem::path& file, const std::string& name, const Stereo& stereo);

}  // namespace soundgen
