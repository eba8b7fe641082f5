// chsoak [--no-reregister] SEEDS STEPS: the long random run for seeds 1 to SEEDS, STEPS steps each;
// prints each seed's figures (steps, time, peak RSS after 1 000 steps and at the end, what happened)
// and the first failure of a seed, if any. --no-reregister leaves out logout/login and the tab area
// registered again. Exit status 0 when every seed held.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/soak/soakrun.h"

int main(int argc, char** argv) {
    chtest::SoakOptions options;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--no-reregister") {
        options.reRegister = false;
        first = 2;
    }
    if (argc != first + 2) {
        std::fprintf(stderr, "usage: chsoak [--no-reregister] SEEDS STEPS\n");
        return 2;
    }
    const int seeds = std::atoi(argv[first]);
    const int steps = std::atoi(argv[first + 1]);
    if (seeds < 1 || steps < 1) {
        std::fprintf(stderr, "chsoak: SEEDS and STEPS are whole numbers from 1\n");
        return 2;
    }
    int failed = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("chsoak-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto start = std::chrono::steady_clock::now();
        chtest::SoakReport report;
        {
            chtest::SoakRun run(static_cast<std::uint64_t>(seed), dir.string(), options);
            report = run.run(steps);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A run shorter than 1 000 steps has no first-thousand figure to compare with.
        const std::string at1k = report.steps >= 1000
                                     ? std::to_string(report.peakRssKbAt1k) + " KiB after 1000 steps, "
                                     : std::string();
        std::printf("seed %d: %s, %d steps in %.1f s; peak RSS %s%ld KiB at the end; "
                    "%zu calls saved, %zu store faults (%zu pending reports), %zu deletes, %zu re-registrations\n",
                    seed, report.passed ? "passed" : "FAILED", report.steps, seconds, at1k.c_str(),
                    report.peakRssKb, report.saves, report.faults, report.pendingEvents, report.deletes,
                    report.reRegistrations);
        if (!report.passed) {
            std::printf("%s\n", report.failure.c_str());
            ++failed;
        }
        std::fflush(stdout);
        std::filesystem::remove_all(dir);
    }
    return failed == 0 ? 0 : 1;
}
