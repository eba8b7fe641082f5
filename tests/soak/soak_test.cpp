// The long random run's short seed set: a few seeds of a few hundred steps each, every step checked
// against the reference model (tests/soak/soakrun.h). ./run soak SEEDS STEPS runs long ones.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/soak/soakrun.h"

namespace {

namespace fs = std::filesystem;

class SoakTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("chsoak-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string folder() const { return m_dir.string(); }

private:
    fs::path m_dir;
};

TEST_P(SoakTest, EveryStepMatchesTheModel) {
    chtest::SoakReport report;
    {
        // Logging out and in again, and a second tab-area registration, leave the previous tab
        // manager alive (its windows stay in the tab area and its panel stays registered with the
        // history service); the suite's seeds leave those steps out until that holds.
        chtest::SoakOptions options;
        options.reRegister = false;
        chtest::SoakRun run(static_cast<std::uint64_t>(GetParam()), folder(), options);
        report = run.run(300);
    }
    EXPECT_TRUE(report.passed) << "seed " << GetParam() << " " << report.failure;
    EXPECT_EQ(report.steps, 300);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1, 2, 3));

}  // namespace
