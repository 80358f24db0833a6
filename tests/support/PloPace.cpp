// PloPace: how much slower than an idle reference machine the end-to-end tests run here.
#include "tests/support/PloPace.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#ifndef PLO_E2E_BUILD_FACTOR
#define PLO_E2E_BUILD_FACTOR 1
#endif

namespace {

// One round of the measured work takes this long on the reference machine when it is idle.
constexpr double kReferenceRoundMs = 60.0;
constexpr int    kRounds           = 3;

// A megabyte of text-like bytes that deflate works at as hard as on real data.
std::vector<unsigned char> workBytes()
{
    std::vector<unsigned char> bytes(1 << 20);
    uint32_t                   state = 12345;
    for (unsigned char& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b     = static_cast<unsigned char>("abcdefgh  \n"[(state >> 24) % 11] ^ ((state >> 13) & 1));
    }
    return bytes;
}

// The median time of a round, against the reference. zlib is the system's own, built the same
// for every build of ours, so only the machine shows in the figure.
double measureMachine()
{
    const std::vector<unsigned char> in = workBytes();
    std::vector<unsigned char>       out(compressBound(in.size()));
    const auto                       round = [&] {
        uLongf size = out.size();
        compress2(out.data(), &size, in.data(), in.size(), 6);
    };
    round(); // the pages touched once, outside the figure
    std::vector<double> times;
    for (int n = 0; n < kRounds; ++n) {
        const auto start = std::chrono::steady_clock::now();
        round();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return std::max(1.0, times[times.size() / 2] / kReferenceRoundMs);
}

double readEnvironment()
{
    const char* text = std::getenv("PLO_E2E_TIME_FACTOR");
    if (text == nullptr || *text == '\0')
        return 1.0;
    char*        end   = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0) {
        std::fprintf(stderr, "PLO_E2E_TIME_FACTOR=%s is not a positive number: taken as 1\n", text);
        return 1.0;
    }
    return std::max(1.0, value);
}

struct Factors {
    double build       = std::max(1.0, double(PLO_E2E_BUILD_FACTOR));
    double environment = readEnvironment();
    double machine     = measureMachine();
    double product     = build * environment * machine;

    Factors() { std::fprintf(stderr, "%s\n", describeThis().c_str()); }

    std::string describeThis() const
    {
        char text[160];
        std::snprintf(text, sizeof text, "pace %.2f = build %.2g x environment %.2g x machine %.2f", product,
                      build, environment, machine);
        return text;
    }
};

const Factors& factors()
{
    static const Factors cFactors;
    return cFactors;
}

} // namespace

double PloPace::factor()
{
    return factors().product;
}

double PloPace::buildFactor()
{
    return factors().build;
}

double PloPace::environmentFactor()
{
    return factors().environment;
}

double PloPace::machineFactor()
{
    return factors().machine;
}

std::chrono::milliseconds PloPace::scaled(std::chrono::milliseconds figure)
{
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(double(figure.count()) * factor())));
}

void PloPace::pause(std::chrono::milliseconds figure)
{
    std::this_thread::sleep_for(scaled(figure));
}

std::string PloPace::describe()
{
    return factors().describeThis();
}

std::string PloPace::describe(std::chrono::milliseconds figure)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f s (%.3g s at pace %.2f)", double(scaled(figure).count()) / 1000.0,
                  double(figure.count()) / 1000.0, factor());
    return text;
}
