/*
 * This is the root of the message chain. Its map matches nothing, so executed messages fall to the
 * catch-alls, which handle nothing. A throwing handler beeps, and the message counts as handled.
 */
#include "WYNMessageMapHelper.h"

#include "AppServices.h"

int WYNMessageMapHelper::ProcessWYNMessage(int message, int id, void* param, bool execute)
{
    return DispatchWYNMessage(message, id, param, execute,
                              [&] { return WYNMessageMapHelper::WYNMessageMap(message, id, param, execute); });
}

int WYNMessageMapHelper::OnWYNCommand(int, int, void*) { return 0; }

int WYNMessageMapHelper::OnWYNHover(int, bool) { return 0; }

int WYNMessageMapHelper::WYNMessageMap(int, int, void*, bool) { return 0; }

int WYNMessageMapHelper::OnWYNMessageException()
{
    SysBeep(1);
    return 1;
}
