// The long random run's short seed set: a few seeds of a thousand steps each, logging out and in and the tab area registered again among them, every step checked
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
        chtest::SoakRun run(static_cast<std::uint64_t>(GetParam()), folder(), chtest::SoakOptions{});
        report = run.run(1000);
    }
    EXPECT_TRUE(report.passed) << "seed " << GetParam() << " " << report.failure;
    EXPECT_EQ(report.steps, 1000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1, 2, 3));

}  // namespace
