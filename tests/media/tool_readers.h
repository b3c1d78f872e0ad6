#pragma once
// Running the outside readers on a file: Pillow for APNG and WebP, ffprobe and ffmpeg for video.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

inline std::string quoted(const std::string& s)
{
    return "'" + s + "'";
}

// The standard output of a shell command; ok false when it failed.
inline std::string commandOutput(const std::string& cmd, bool& ok)
{
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ok = p != nullptr;
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ok = ::pclose(p) == 0;
    return out;
}

struct PillowAnimation {
    std::string format;
    int frames = 0, width = 0, height = 0;
    std::string loop;
    std::vector<int> durations;
    std::vector<std::vector<uint8_t>> rgba;  // each frame as a player shows it
};

// Reads the file with Pillow; frames are written into dir.
inline bool readWithPillow(const std::string& path, const TempDir& dir, PillowAnimation& a)
{
    bool ok = false;
    const std::string line =
        commandOutput("/usr/bin/python3 " + quoted(std::string(LINETTA_TEST_DATA) + "/read_animation.py") +
                          " " + quoted(path) + " " + quoted(dir.path()),
                      ok);
    if (!ok) return false;
    std::istringstream in(line);
    std::string durations;
    in >> a.format >> a.frames >> a.width >> a.height >> a.loop >> durations;
    std::istringstream d(durations);
    for (std::string item; std::getline(d, item, ',');) a.durations.push_back(std::stoi(item));
    for (int i = 0; i < a.frames; ++i) {
        const std::string bytes = readBytes(dir.file("frame" + std::to_string(i) + ".rgba"));
        a.rgba.emplace_back(bytes.begin(), bytes.end());
    }
    return bool(in);
}

// ffprobe's key=value lines for the video stream (counting the frames) and the container.
inline std::map<std::string, std::string> probeVideo(const std::string& path)
{
    bool ok = false;
    const std::string text = commandOutput(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,width,height,pix_fmt,r_frame_rate,avg_frame_rate,nb_read_frames:format=duration,"
        "format_name -of default=noprint_wrappers=1 " +
            quoted(path),
        ok);
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Every frame decoded by ffmpeg as RGB bytes (frameBytes each).
inline std::vector<std::vector<uint8_t>> decodeVideo(const std::string& path, const TempDir& dir,
                                                     size_t frameBytes)
{
    const std::string raw = dir.file("decoded.rgb");
    const std::string cmd = "ffmpeg -v error -y -i " + quoted(path) + " -f rawvideo -pix_fmt rgb24 " +
                            quoted(raw) + " > /dev/null 2>&1";
    std::vector<std::vector<uint8_t>> frames;
    if (std::system(cmd.c_str()) != 0) return frames;
    const std::string bytes = readBytes(raw);
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
        frames.emplace_back(bytes.begin() + std::ptrdiff_t(at),
                            bytes.begin() + std::ptrdiff_t(at + frameBytes));
    return frames;
}
