/*
 * Runs the handler for evaljs messages against reference-counted doubles of the CEF browser,
 * frame, context and values. Each row of a table sets up which doubles exist and what Eval gives
 * back, then says whether the message counts as handled and what the reply holds. The request goes
 * in through OnProcessMessageReceived; the script reaches StubContext, which records the call, and
 * the reply ends up in the list of RecordingFrame. The doubles share one live count, which must be
 * back at zero after the test has dropped its own references.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Renderer.h"
#include "include/cef_process_message.h"

// The handler driven in-process against browser, frame and context doubles, for the paths a real renderer never
// takes and to see that every reference it takes is given back.
namespace {

int g_live_doubles = 0;

template <class Interface> class Double : public Interface {
public:
    Double() { ++g_live_doubles; }
    void AddRef() override { ++count_; }
    bool Release() override {
        if (--count_ != 0)
            return false;
        delete this;
        return true;
    }
    bool HasOneRef() const override { return count_ == 1; }
    bool HasAtLeastOneRef() const override { return count_ != 0; }

protected:
    // Protected, so that a double can end only through Release and cannot live on the stack.
    ~Double() override { --g_live_doubles; }

private:
    // Starts at zero: the first scoped_refptr to take the object raises it to 1, and the Release
    // that brings it back to 0 deletes the object.
    int count_ = 0;
};

class StubValue : public Double<CefV8Value> {
public:
    explicit StubValue(CefString text) : text_(std::move(text)) {}
    CefString GetStringValue() override { return text_; }

private:
    CefString text_;
};

class StubException : public Double<CefV8Exception> {
public:
    explicit StubException(CefString message) : message_(std::move(message)) {}
    CefString GetMessage() override { return message_; }

private:
    CefString message_;
};

struct EvalOutcome {
    bool success;
    bool with_object; // a result value on success, an exception on failure
    const char* text;
};

class StubContext : public Double<CefV8Context> {
public:
    explicit StubContext(EvalOutcome outcome) : outcome_(outcome) {}
    // Gives back the planned outcome without running code. retval and exception are left untouched
    // unless with_object is set, which allows a success without a value and a failure without an
    // exception.
    bool Eval(const CefString& code, const CefString& script_url, int start_line, scoped_refptr<CefV8Value>& retval,
              scoped_refptr<CefV8Exception>& exception) override {
        calls.push_back({code.ToString(), script_url.ToString(), start_line});
        if (outcome_.with_object && outcome_.success)
            retval = new StubValue(outcome_.text);
        if (outcome_.with_object && !outcome_.success)
            exception = new StubException(outcome_.text);
        return outcome_.success;
    }

    struct Call {
        std::string code;
        std::string url;
        int start_line;
    };
    std::vector<Call> calls;

private:
    EvalOutcome outcome_;
};

class RecordingFrame : public Double<CefFrame> {
public:
    explicit RecordingFrame(scoped_refptr<CefV8Context> context) : context_(std::move(context)) {}
    scoped_refptr<CefV8Context> GetV8Context() override { return context_; }
    void SendProcessMessage(cef_process_id_t target, scoped_refptr<CefProcessMessage> message) override {
        sent.emplace_back(target, std::move(message));
    }
    std::vector<std::pair<cef_process_id_t, scoped_refptr<CefProcessMessage>>> sent;

private:
    scoped_refptr<CefV8Context> context_;
};

class StubBrowser : public Double<CefBrowser> {
public:
    explicit StubBrowser(scoped_refptr<CefFrame> main_frame) : main_frame_(std::move(main_frame)) {}
    scoped_refptr<CefFrame> GetMainFrame() override { return main_frame_; }

private:
    scoped_refptr<CefFrame> main_frame_;
};

struct HandlerCase {
    const char* label;
    const char* name;
    bool main_frame;
    bool context;
    EvalOutcome outcome;
    bool handled;
    bool replied;
    const char* reply_text; // argument 1 of the reply
    int reply_status;       // argument 2 of the reply; -1: left as the request had it (null)
};

// The status is 0 for success and 1 for failure. Without a context nothing is evaluated, so the
// reply goes out with the request's text and a null status; without a main frame the message is
// handled but no reply is sent. The name is matched by case, so EvalJS is not handled.
const HandlerCase kCases[] = {
    {"success", "evaljs", true, true, {true, true, "\"r\""}, true, true, "\"r\"", 0},
    {"exception", "evaljs", true, true, {false, true, "Error: x"}, true, true, "Error: x", 1},
    {"success_without_result", "evaljs", true, true, {true, false, ""}, true, true, "", 0},
    {"failure_without_exception", "evaljs", true, true, {false, false, ""}, true, true, "", 1},
    {"no_context", "evaljs", true, false, {true, true, "unused"}, true, true, "return 1", -1},
    {"no_main_frame", "evaljs", false, false, {true, true, "unused"}, true, false, "", 0},
    {"other_case", "EvalJS", true, true, {true, true, "unused"}, false, false, "", 0},
    {"other_name", "other", true, true, {true, true, "unused"}, false, false, "", 0},
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the bytes of
// the struct.
void PrintTo(const HandlerCase& c, std::ostream* out) {
    *out << c.label;
}

class EvalJsHandler : public testing::TestWithParam<HandlerCase> {};

TEST_P(EvalJsHandler, AnswersThroughTheMainFrame) {
    const HandlerCase& c = GetParam();
    {
        // The inner block ends before the live count is read, so that the test's own references
        // are gone by then. A null context is passed on to the frame, whose GetV8Context then
        // returns null.
        scoped_refptr<StubContext> context(c.context ? new StubContext(c.outcome) : nullptr);
        scoped_refptr<RecordingFrame> main_frame(c.main_frame ? new RecordingFrame(context) : nullptr);
        // The frame the message arrived in is not where the script runs.
        scoped_refptr<StubContext> other_context(new StubContext(c.outcome));
        scoped_refptr<RecordingFrame> other_frame(new RecordingFrame(other_context));
        scoped_refptr<StubBrowser> browser(new StubBrowser(main_frame));

        scoped_refptr<CefProcessMessage> request = CefProcessMessage::Create(c.name);
        scoped_refptr<CefListValue> request_args = request->GetArgumentList();
        request_args->SetString(0, "id");
        request_args->SetString(1, "return 1");
        // Index 2 is skipped, so the list grows to four entries with a null at 2, where the reply
        // puts its status. The 42 shows that further arguments are carried over.
        request_args->SetInt(3, 42);

        const scoped_refptr<vorel::Renderer> renderer(new vorel::Renderer());
        const scoped_refptr<CefRenderProcessHandler> handler = renderer->GetRenderProcessHandler();
        EXPECT_EQ(handler->OnProcessMessageReceived(browser, other_frame, PID_RENDERER, request), c.handled);

        EXPECT_TRUE(other_context->calls.empty());
        EXPECT_TRUE(other_frame->sent.empty());
        // The request itself is never changed.
        EXPECT_EQ(request_args->GetString(1).ToString(), "return 1");
        EXPECT_EQ(request_args->GetType(2), VTYPE_NULL);

        if (context && c.handled) {
            ASSERT_EQ(context->calls.size(), 1u);
            // The wrapper function lets the script use return, and JSON.stringify turns the result
            // into text.
            EXPECT_EQ(context->calls[0].code, "JSON.stringify((function() {return 1}()))");
            EXPECT_EQ(context->calls[0].url, "about:blank");
            EXPECT_EQ(context->calls[0].start_line, 0);
        } else if (context) {
            EXPECT_TRUE(context->calls.empty());
        }

        if (main_frame) {
            // Asserted because sent[0] is read below.
            ASSERT_EQ(main_frame->sent.size(), c.replied ? 1u : 0u);
        }
        if (c.replied) {
            const auto& [target, reply] = main_frame->sent[0];
            EXPECT_EQ(target, PID_BROWSER);
            // The structured binding is a reference and adds no count, so the one reference left
            // is that of the frame's list.
            EXPECT_TRUE(reply->HasOneRef()) << "the handler kept a reference to its reply";
            EXPECT_NE(reply.get(), request.get());
            EXPECT_EQ(reply->GetName().ToString(), "evaljs");
            const scoped_refptr<CefListValue> args = reply->GetArgumentList();
            ASSERT_EQ(args->GetSize(), 4u);
            EXPECT_EQ(args->GetString(0).ToString(), "id");
            EXPECT_EQ(args->GetString(1).ToString(), c.reply_text);
            if (c.reply_status < 0) {
                EXPECT_EQ(args->GetType(2), VTYPE_NULL);
            } else {
                EXPECT_EQ(args->GetType(2), VTYPE_INT);
                EXPECT_EQ(args->GetInt(2), c.reply_status);
            }
            EXPECT_EQ(args->GetInt(3), 42);
        }
    }
    // Every double is gone once the test has let go: the handler gave back each reference it took.
    EXPECT_EQ(g_live_doubles, 0);
}

// The label becomes the last part of the test name, so labels must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, EvalJsHandler, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
