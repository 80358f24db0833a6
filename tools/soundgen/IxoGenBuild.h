// IxoGenBuild: one run of the sound generator: reads every description, renders every effect,
// voice and music track on a pool of threads and writes them as Ogg Vorbis files.
#pragma once

#include <string>
#include <vector>

struct IxoGenBuildOptions {
    std::string              soundFolder;  // *.sfx effects and *.voice lines
    std::string              musicFolder;  // *.music tracks
    std::string              outFolder;    // where NAME.ogg files go
    std::string              manifestPath; // "NAME channels rate frames" lines; empty: none
    std::vector<std::string> only;         // names to make; empty: all
    int                      threads = 0;  // 0: one per processor, at most 8; else 1..kMaxThreads
    std::string              soundFont;    // the music's General MIDI font; empty: the configured one
};

namespace IxoGenBuild {

// The most threads a run may ask for.
constexpr int kMaxThreads = 64;

// 0 on success; 1 with the errors written to standard error.
int run(const IxoGenBuildOptions& options);

} // namespace IxoGenBuild
