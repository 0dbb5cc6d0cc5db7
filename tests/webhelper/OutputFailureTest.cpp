// A renderer whose replies cannot be written ends with a status of its own instead of dying of SIGPIPE or
// going on as if they had been sent.

#include <string>

#include <gtest/gtest.h>

#include "ProcessRunner.h"

namespace {

struct OutputCase {
    const char* label;
    StdoutTo stdout_to;
    const char* reason;
};

void PrintTo(const OutputCase& c, std::ostream* out) {
    *out << c.label;
}

class FailedOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(FailedOutput, EndsTheRendererWithStatus74) {
    std::string input;
    for (int i = 0; i < 3; ++i)
        input += R"({"name":"evaljs","args":[1,"return 1+1"]})"
                 "\n";
    for (const char* type : {"--type=renderer", "--type=zygote"}) {
        SCOPED_TRACE(type);
        const ProcessResult result = RunProcess(WEBHELPER_PATH, {type}, input, false, 10000, GetParam().stdout_to);
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_status, 74);
        // The first failed reply ends the helper: one message, however many requests follow.
        EXPECT_EQ(result.err, std::string("cef: fatal - cannot write to standard output: ") + GetParam().reason + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailedOutput,
                         testing::Values(OutputCase{"reader_gone", StdoutTo::kGoneReader, "Broken pipe"},
                                         OutputCase{"full_device", StdoutTo::kFullDevice, "No space left on device"},
                                         OutputCase{"closed", StdoutTo::kClosed, "Bad file descriptor"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Without requests nothing is written, so nothing fails.
TEST(RendererWithoutReplies, HasNoOutputToFail) {
    const ProcessResult result =
        RunProcess(WEBHELPER_PATH, {"--type=renderer"}, "", false, 10000, StdoutTo::kGoneReader);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
}

} // namespace
