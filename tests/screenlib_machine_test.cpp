// The Machine's error funnel: a handler installed for one scope, and how the
// end of a run tells whether it ended through an error report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"
#include "screenlib/steps.h"

namespace {

// Checks which handler Machine::raise calls during and after a HandlerScope, and which ExitStatus
// runSteps returns for different ways of ending a run. Left is thrown from a scoped handler, so
// that the scope is also left by an exception.
struct Left {};

}  // namespace

TEST(HandlerScopeTest, TheHandlerBeforeComesBackHoweverTheScopeIsLeft) {
    screenlib::ScriptedBackend keys;
    screenlib::Machine m{keys};
    std::vector<int> outer, inner;
    m.setErrorHandler([&](int number) { outer.push_back(number); });
    {
        screenlib::Machine::HandlerScope scope(m, [&](int number) { inner.push_back(number); });
        m.raise(5);
    }
    m.raise(6);
    try {
        // The exception passes out of raise and unwinds the scope, which must put the outer
        // handler back. Otherwise raise(53) below would throw Left again, this time outside the
        // try.
        screenlib::Machine::HandlerScope scope(m, [](int) { throw Left{}; });
        m.raise(7);
        ADD_FAILURE() << "the scoped handler left by throwing";
    } catch (const Left&) {
    }
    m.raise(53);
    EXPECT_EQ(inner, std::vector<int>{5});
    EXPECT_EQ(outer, (std::vector<int>{6, 53}));
}

TEST(ExitStatusTest, AnEndThroughTheErrorHandlerOrAReportIsAnErrorEnd) {
    using screenlib::ExitStatus;
    using screenlib::Machine;
    enum class Step { First, Second };
    struct Case {
        std::string name;
        std::function<void(Machine&)> second;  // what the second step does; it ends the run
        ExitStatus status;
    };
    const std::vector<Case> cases = {
        {"an end outside the handler", [](Machine& m) { m.end(); }, ExitStatus::UserEnded},
        {"a report outside the handler", [](Machine& m) { m.end(ExitStatus::ErrorReport); }, ExitStatus::ErrorReport},
        {"an end in the handler",
         [](Machine& m) {
             // The handler asks for UserEnded, yet the expected status is ErrorReport: an end made
             // while an error is being handled counts as an error end.
             m.setErrorHandler([&](int) { m.end(ExitStatus::UserEnded); });
             m.raise(53);
         },
         ExitStatus::ErrorReport},
        {"the standard report, without a handler", [](Machine& m) { m.raise(53); }, ExitStatus::ErrorReport},
        {"the standard report, for an error in the handler",
         [](Machine& m) {
             // An error raised inside the handler does not enter the handler again but goes to the
             // standard report, which ends the run.
             m.setErrorHandler([&](int) { m.raise(61); });
             m.raise(53);
         },
         ExitStatus::ErrorReport},
        {"an end after a handler that passed the error over",
         [](Machine& m) {
             // This handler returns, so raise returns too and the next line is reached. The error
             // is over by then, and the end counts as the user's.
             m.setErrorHandler([](int) {});
             m.raise(53);
             m.end();
         },
         ExitStatus::UserEnded},
    };
    for (const Case& c : cases) {
        screenlib::ScriptedBackend keys;
        keys.type("x");  // the key that the standard report waits for
        Machine m{keys};
        const ExitStatus status = screenlib::runSteps(Step::First, [&](Step step) -> Step {
            // The jump is made by throwing Goto, so each end is tried in a step that runSteps
            // entered after catching a jump.
            if (step == Step::First) throw screenlib::Goto<Step>{Step::Second};
            c.second(m);
            ADD_FAILURE() << c.name << ": the run went on";
            // Reached only if the case failed to end the run. It ends the run here, because the
            // lambda has no Step to return.
            m.end();
        });
        EXPECT_EQ(status, c.status) << c.name;
    }
}
