// The Machine's error funnel: a handler installed for one scope.
#include <gtest/gtest.h>

#include <vector>

#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"

namespace {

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
        screenlib::Machine::HandlerScope scope(m, [](int) { throw Left{}; });
        m.raise(7);
        ADD_FAILURE() << "the scoped handler left by throwing";
    } catch (const Left&) {
    }
    m.raise(53);
    EXPECT_EQ(inner, std::vector<int>{5});
    EXPECT_EQ(outer, (std::vector<int>{6, 53}));
}
