#pragma once
// Drives the real binary headless: the requests go in as lines on its standard input, the
// answers come back one line each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// Runs `pellavo --headless` on the requests and a closing quit, with its files in `dir`;
// returns one answer per request (null where the game gave none). The game must exit cleanly
// and answer every line; its standard error goes into the failure message.
inline std::vector<nlohmann::json> run_headless(const std::filesystem::path& dir,
                                                const std::vector<nlohmann::json>& requests) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    const fs::path in = dir / "in.jsonl", out = dir / "out.jsonl", err = dir / "err.txt";
    {
        std::ofstream f(in);
        for (const nlohmann::json& r : requests) f << r.dump() << "\n";
        f << R"({"cmd":"quit"})"
          << "\n";
    }
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                            std::string(PELLAVO_BINARY) + "' --headless --assets-dir '" + PELLAVO_ASSETS_DIR +
                            "' < '" + in.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
    const int rc = std::system(cmd.c_str());
    std::ifstream e(err);
    std::stringstream err_text;
    err_text << e.rdbuf();
    EXPECT_EQ(rc, 0) << err_text.str();
    std::vector<nlohmann::json> answers;
    std::ifstream o(out);
    for (std::string line; std::getline(o, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        answers.push_back(j);
    }
    EXPECT_EQ(answers.size(), requests.size() + 1) << err_text.str();
    answers.resize(requests.size());
    return answers;
}

// Every answer is ok but those of the requests listed in `refused`, which must fail.
inline void expect_answers_ok(const std::vector<nlohmann::json>& requests,
                              const std::vector<nlohmann::json>& answers,
                              const std::set<std::size_t>& refused = {}) {
    for (std::size_t i = 0; i < requests.size() && i < answers.size(); ++i)
        EXPECT_EQ(answers[i].is_object() && answers[i].value("ok", false), !refused.count(i))
            << requests[i].dump() << " -> " << answers[i].dump();
}

}  // namespace test_support
