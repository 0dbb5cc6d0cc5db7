#include <cctype>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ProcessRunner.h"

namespace {

using nlohmann::json;

const std::string kBrowserTypeMessage = "vorel/n: fatal - process helper launched with browser process type\n";

ProcessResult RunHelper(const std::vector<std::string>& args, const std::string& input = "",
                        bool keep_input_open = false) {
    return RunProcess(WEBHELPER_PATH, args, input, keep_input_open);
}

// dump() without an indent writes everything on one line and escapes line breaks inside strings,
// so one request is one line. Braced pairs that start with a string become a JSON object, while a
// list such as {1, "return 1"} becomes an array.
std::string Request(const std::string& name, const json& args) {
    return json{{"name", name}, {"args", args}}.dump() + "\n";
}

// A line that is not JSON, an empty one included, makes parse throw and so fails the test; stray
// output cannot pass unnoticed.
std::vector<json> ReplyLines(const std::string& out) {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(json::parse(line));
    return lines;
}

// Target 0 is PID_BROWSER, the process the handler sends its replies to.
json EvalJsReply(const json& args) {
    return json{{"name", "evaljs"}, {"args", args}, {"target", 0}};
}

// Makes any text usable as a test name: "gpu-process" becomes "gpu_process", "evaljs " becomes
// "evaljs_" and an empty text becomes "empty". The results within one suite must stay distinct.
std::string CaseName(std::string text) {
    for (char& c : text) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return text.empty() ? "empty" : text;
}

// Without a process type the helper was started as the browser process, which it never is.
struct NoTypeCase {
    const char* label;
    std::vector<std::string> args;
};

void PrintTo(const NoTypeCase& c, std::ostream* out) {
    *out << c.label;
}

class NoProcessType : public testing::TestWithParam<NoTypeCase> {};

TEST_P(NoProcessType, PrintsTheMessageAndExits255) {
    // A valid request is sent along, so the empty output below shows that it was not answered.
    const ProcessResult result = RunHelper(GetParam().args, Request("evaljs", {1, "return 1"}));
    ASSERT_FALSE(result.timed_out);
    // This is a real exit code; a child ended by a signal would give -1 from RunProcess.
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.err, kBrowserTypeMessage);
    EXPECT_EQ(result.out, "");
}

// In none of these is a type given as a proper switch: it is absent, has no dashes or only one, or
// comes after "--", which ends the switches.
INSTANTIATE_TEST_SUITE_P(Args, NoProcessType,
                         testing::Values(NoTypeCase{"none", {}}, NoTypeCase{"other_switch", {"--renderer"}},
                                         NoTypeCase{"plain_argument", {"type=renderer"}},
                                         NoTypeCase{"single_dash", {"-type=renderer"}},
                                         NoTypeCase{"after_end_of_switches", {"--", "--type=renderer"}}),
                         [](const auto& info) { return std::string(info.param.label); });

// One evaljs request and the reply's arguments.
struct EvalCase {
    const char* label;
    json request_args;
    json reply_args;
};

// Argument 1 goes in as a script and comes back as JSON text or an error message; argument 2
// becomes 0 or 1. So {7, "return 1+1"} gives {7, "2", 0}, and a string result carries its own
// quotes. JSON.stringify has no text for undefined or a function, hence the empty string with
// status 0. A missing script acts as an empty body, and the list grows from one argument to three.
// In other_arguments_kept the 99 is replaced by the status while everything after it stays.
const EvalCase kEvalCases[] = {
    {"sum", {7, "return 1+1"}, {7, "2", 0}},
    {"object", {7, "return {a: [1, 'x'], b: null}"}, {7, R"({"a":[1,"x"],"b":null})", 0}},
    {"string", {"id", "return 'caf\u00e9'"}, {"id", "\"caf\u00e9\"", 0}},
    // A character outside the BMP is two UTF-16 code units to the script and survives the round trip.
    {"astral", {7, "var s = '\U0001F600'; return [s, s.length]"}, {7, "[\"\U0001F600\",2]", 0}},
    {"throws", {7, "throw new Error('boom')"}, {7, "Error: boom", 1}},
    {"throws_from_call",
     {7, "function f() { null.x; } return f()"},
     {7, "TypeError: cannot read property 'x' of null", 1}},
    {"syntax_error", {7, "return 1 +"}, {7, "SyntaxError: parse error (line 1)", 1}},
    {"undefined", {7, "return undefined"}, {7, "", 0}},
    {"function", {7, "return function() {}"}, {7, "", 0}},
    {"no_return", {7, "var a = 1;"}, {7, "", 0}},
    {"missing_body", {7}, {7, "", 0}},
    {"other_arguments_kept",
     {"req-9", "return 2*3", 99, true, nullptr, 2.5, "tail", -4},
     {"req-9", "6", 0, true, nullptr, 2.5, "tail", -4}},
};

void PrintTo(const EvalCase& c, std::ostream* out) {
    *out << c.label << ": " << c.request_args.dump();
}

// Pairs a process type with a case, so that every script is tried under both renderer types.
class EvalJs : public testing::TestWithParam<std::tuple<const char*, EvalCase>> {};

TEST_P(EvalJs, RepliesToTheBrowserProcess) {
    const auto& [type, c] = GetParam();
    const ProcessResult result = RunHelper({std::string("--type=") + type}, Request("evaljs", c.request_args));
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<json> replies = ReplyLines(result.out);
    // This must stop the test on failure, because the next line reads the first reply; the raw
    // output is printed to show what came instead.
    ASSERT_EQ(replies.size(), 1u) << result.out;
    EXPECT_EQ(replies[0], EvalJsReply(c.reply_args));
}

INSTANTIATE_TEST_SUITE_P(Types, EvalJs,
                         testing::Combine(testing::Values("renderer", "zygote"), testing::ValuesIn(kEvalCases)),
                         [](const auto& info) {
                             // Gives names such as renderer_sum and zygote_sum, which keeps the
                             // two runs of a case apart.
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).label;
                         });

class RendererProcess : public testing::TestWithParam<const char*> {};

TEST_P(RendererProcess, AnswersEachMessageInOrder) {
    // Each script runs inside its own function, so x outlives the first one only because it is
    // assigned without var and becomes a global. The answer 42 in the second reply thus proves
    // that both messages were evaluated in the same context.
    const ProcessResult result =
        RunHelper({std::string("--type=") + GetParam()},
                  Request("evaljs", {1, "x = 40; return x"}) + Request("evaljs", {2, "return x + 2"}));
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    const std::vector<json> replies = ReplyLines(result.out);
    ASSERT_EQ(replies.size(), 2u) << result.out;
    EXPECT_EQ(replies[0], EvalJsReply({1, "40", 0}));
    EXPECT_EQ(replies[1], EvalJsReply({2, "42", 0}));
}

INSTANTIATE_TEST_SUITE_P(Types, RendererProcess, testing::Values("renderer", "zygote"),
                         [](const auto& info) { return std::string(info.param); });

// A message that is not "evaljs" gets no reply; the request after it still does.
class OtherMessage : public testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(OtherMessage, GetsNoReply) {
    const auto& [type, name] = GetParam();
    // The ordinary request that follows shows that the loop went on; its id 2 in the single reply
    // tells which of the two was answered.
    const ProcessResult result =
        RunHelper({std::string("--type=") + type}, Request(name, {1, "return 1"}) + Request("evaljs", {2, "return 2"}));
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<json> replies = ReplyLines(result.out);
    ASSERT_EQ(replies.size(), 1u) << result.out;
    EXPECT_EQ(replies[0], EvalJsReply({2, "2", 0}));
}

// The names cover other letter case, a trailing space and the empty string, so only an exact match
// may count as evaljs.
INSTANTIATE_TEST_SUITE_P(Names, OtherMessage,
                         testing::Combine(testing::Values("renderer", "zygote"),
                                          testing::Values("EvalJS", "EVALJS", "other", "evaljs ", "")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + CaseName(std::get<1>(info.param));
                         });

// Every type but the two renderer types, letter case and the empty value included, gets the application without
// a render-process handler, so CEF runs no message loop: the process ends while its input is still open. CEF acts
// on the application it is handed, so this is the helper's own choice of application.
class OtherProcessType : public testing::TestWithParam<const char*> {};

TEST_P(OtherProcessType, RunsNoMessageLoop) {
    const ProcessResult result = RunProcess(WEBHELPER_PATH, {std::string("--type=") + GetParam()},
                                            Request("evaljs", {1, "return 1"}), true, 3000);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
}

// The empty value gives "--type=", which counts as a type and exits with 0, unlike a missing
// switch, which exits with 255.
INSTANTIATE_TEST_SUITE_P(Types, OtherProcessType,
                         testing::Values("gpu-process", "utility", "Renderer", "ZYGOTE", "renderer ", ""),
                         [](const auto& info) { return CaseName(info.param); });

// Every process registers the application's scheme, whichever application it got; the stand-in tells each
// registration on a debug switch.
class SchemeRegistration : public testing::TestWithParam<const char*> {};

TEST_P(SchemeRegistration, HttpsIsRegisteredAsStandardAndSecureInEveryProcess) {
    const ProcessResult result = RunHelper({std::string("--type=") + GetParam(), "--log-custom-schemes"});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "cef: custom scheme 'https' registered (options 9)\n");
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Types, SchemeRegistration,
                         testing::Values("renderer", "zygote", "gpu-process", "Renderer", ""),
                         [](const auto& info) { return CaseName(info.param); });

TEST(SchemeRegistrationLog, IsSilentWithoutTheSwitch) {
    const ProcessResult result = RunHelper({"--type=renderer"}, Request("evaljs", {1, "return 1"}));
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReplyLines(result.out).size(), 1u) << result.out;
}

// The counterpart of RunsNoMessageLoop: a renderer keeps reading until its input ends.
TEST(RendererProcessInput, WaitsForTheEndOfInput) {
    // Success here means running into the timeout, so the full time is spent on each run; 500 ms
    // replaces the default of 10 seconds to keep that short.
    const ProcessResult result =
        RunProcess(WEBHELPER_PATH, {"--type=renderer"}, Request("evaljs", {1, "return 1"}), true, 500);
    EXPECT_TRUE(result.timed_out);
}

} // namespace
