// The framework's test resource set laid as the application's resources, and a window
// whose answers to commands and state queries a test sets.
#pragma once

#include "AppTestSupport.h"
#include "WYNCmdUI.h"

#include <functional>
#include <map>
#include <set>

namespace menutest {

using namespace apptest;

// Handles message 2 for the commands in `handles`; answers message 20 for the commands in
// `states` by running the function on the query.
class CommandWnd : public WYNWnd {
public:
    explicit CommandWnd(WYNWnd* parent = nullptr) : WYNWnd(parent, 2) {}
    int ProcessWYNMessage(int message, int id, void*, bool execute) override;
    std::set<int> handles;
    std::map<int, std::function<void(WYNCmdUI*)>> states;
    std::vector<int> commands;
    std::vector<int> queried;
};

inline int CommandWnd::ProcessWYNMessage(int message, int id, void* param, bool execute)
{
    if (message == eMsgMenuCommand && handles.count(id)) {
        if (execute)
            commands.push_back(id);
        return 1;
    }
    if (message == eMsgUpdateCmdUI && execute) {
        queried.push_back(id);
        auto state = states.find(id);
        if (state == states.end())
            return 0;
        state->second(static_cast<WYNCmdUI*>(param));
        return 1;
    }
    return 0;
}

class FrameWithCommands : public WYNFrameWnd {
public:
    FrameWithCommands() : WYNFrameWnd(WYNSize(800, 600)) {}
    int ProcessWYNMessage(int message, int id, void* param, bool execute) override
    {
        return handler.ProcessWYNMessage(message, id, param, execute);
    }
    CommandWnd handler;
};

class MenuTest : public AppTest {
protected:
    // The fixture set (menu 1 with commands 100-103, their accelerators, the key names).
    TestApp& MakeFixtureApp()
    {
        for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
            wyntest::LayHostFile(wyntest::FixturePath(std::string("resources/Test") + ext), std::string(kBase) + ext);
        app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
        return *app;
    }
};

}  // namespace menutest
