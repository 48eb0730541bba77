// The root of everything that receives commands and notifications. A message is a code, an
// id and a parameter, plus whether to run its handler (execute) or only ask whether one
// exists. Each class may declare a map of (code, id, handler) entries, chained to the map
// of its base class; what no map takes goes to the two catch-alls.
//
//   class MyDialog : public WYNDialog {
//       DECLARE_WYN_MESSAGE_MAP()
//       void OnApply();
//   };
//   BEGIN_WYN_MESSAGE_MAP(MyDialog, WYNDialog)
//       ON_WYN_MESSAGE(eMsgCommand, 1000, OnApply)
//   END_WYN_MESSAGE_MAP()
#pragma once

enum EMessageCode {
    eMsgCommand = 1,
    eMsgMenuCommand = 2,
    eMsgDoubleClick = 3,
    eMsgChanged = 4,
    eMsgSelChanged = 5,
    eMsgAboutToChange = 6,
    eMsgTracking = 7,
    eMsgAutoRepeat = 8,
    eMsgHover = 9,
    eMsgUpdateCmdUI = 20,
};

class WYNMessageMapHelper {
public:
    virtual ~WYNMessageMapHelper() = default;

    // Non-zero when handled; with execute false, when a map entry exists. A query never
    // reaches the catch-alls, which would act on the command.
    virtual int ProcessWYNMessage(int message, int id, void* param, bool execute);
    // Every code but eMsgHover that no map entry takes; non-zero when handled.
    virtual int OnWYNCommand(int message, int id, void* param);
    virtual int OnWYNHover(int id, bool entered);

    // The root map handles nothing.
    int WYNMessageMap(int message, int id, void* param, bool execute);

protected:
    // What a receiver does when a handler throws; the message then counts as handled.
    virtual int OnWYNMessageException();

    // The dispatch shared by the root and every class with a map: the map first (lookup),
    // then the catch-alls; exceptions end here.
    template <class Lookup>
    int DispatchWYNMessage(int message, int id, void* param, bool execute, Lookup lookup)
    {
        try {
            if (lookup())
                return 1;
            if (!execute)
                return 0;
            if (message == eMsgHover)
                return OnWYNHover(id, param != nullptr);
            return OnWYNCommand(message, id, param);
        } catch (...) {
            return OnWYNMessageException();
        }
    }
};

template <class T>
struct WYNMessageMapEntry {
    int message;
    int id;
    void (*call)(T* self);
};

#define DECLARE_WYN_MESSAGE_MAP()                                                      \
public:                                                                                \
    int ProcessWYNMessage(int message, int id, void* param, bool execute) override;    \
    int WYNMessageMap(int message, int id, void* param, bool execute);                 \
    int BaseWYNMessageMap(int message, int id, void* param, bool execute);

#define BEGIN_WYN_MESSAGE_MAP(cls, base)                                               \
    int cls::BaseWYNMessageMap(int message, int id, void* param, bool execute)         \
    {                                                                                  \
        return base::WYNMessageMap(message, id, param, execute);                      \
    }                                                                                  \
    int cls::ProcessWYNMessage(int message, int id, void* param, bool execute)         \
    {                                                                                  \
        return DispatchWYNMessage(message, id, param, execute,                         \
                                  [&] { return WYNMessageMap(message, id, param, execute); }); \
    }                                                                                  \
    int cls::WYNMessageMap(int message, int id, void* param, bool execute)             \
    {                                                                                  \
        typedef cls ThisClass;                                                         \
        static const WYNMessageMapEntry<cls> entries[] = {
#define ON_WYN_MESSAGE(code, id, handler) {code, id, [](ThisClass* self) { self->handler(); }},
#define END_WYN_MESSAGE_MAP()                                                          \
            {0, 0, nullptr}};                                                          \
        for (const auto* entry = entries; entry->call; ++entry) {                      \
            if (entry->message == message && entry->id == id) {                        \
                if (execute)                                                           \
                    entry->call(this);                                                 \
                return 1;                                                              \
            }                                                                          \
        }                                                                              \
        return BaseWYNMessageMap(message, id, param, execute);                        \
    }
