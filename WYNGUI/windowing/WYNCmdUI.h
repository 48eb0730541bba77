// A question to the windows, before a command is offered: is it available? The object
// names the command and applies the answer to whatever shows the command.
#pragma once

class WYNMessageMapHelper;
class WYNString;

class WYNCmdUI {
public:
    WYNCmdUI(int commandID, void* source) : m_nID(commandID), m_pSource(source) {}

    // Sends the state query to the target; when nobody answers and disable is set, a
    // command without any handler is disabled. True when the target answered.
    virtual bool DoUpdate(WYNMessageMapHelper* target, bool disableIfNoHandler);
    // Whether the target has a handler for the command under any code from 1 to 8.
    virtual bool FindCommandHandler(WYNMessageMapHelper* target);
    virtual void Enable(bool enable) = 0;
    virtual void SetText(const WYNString&) {}
    virtual void SetCheck(int) {}

    int m_nID;
    void* m_pSource;

protected:
    ~WYNCmdUI() = default;
};
