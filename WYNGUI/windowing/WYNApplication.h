// The one application object of a program built on the framework. It binds the resource
// file set of the user's language, owns the fonts, the accelerator table, the tooltip and
// the queues that carry notifications and delayed calls to the main thread, keeps the
// lists and the focus, capture and modal state the windows share, and runs the event loop
// with the framework's idle processing on top of it.
//
// A program derives its own class, overrides InitWYNInstance, OnIdle and the document
// operations, constructs one instance and calls Start.
#pragma once

#include "AppleEvents.h"
#include "TextServices.h"
#include "CCriticalSection.h"
#include "ResourceFileMapping.h"
#include "Timers.h"
#include "WYNAcceleratorMapping.h"
#include "WYNMessageMapHelper.h"
#include "WYNMsgArray.h"
#include "WYNString.h"
#include "WYNTooltip.h"
#include "WYNWndResizer.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class WYNDialog;
class WYNFont;
class WYNFrameWnd;
class WYNMenu;
class WYNMRUFiles;
class WYNStatusBar;
class WYNThread;
class WYNWnd;

class WYNApplication : public WYNMessageMapHelper {
public:
    typedef ::WYNMSG WYNMSG;
    typedef ::WYNMsgArray WYNMsgArray;
    // A running window timer; its id is the window's timer id plus 60000.
    struct sMacTimer {
        WYNWnd* window;
        int id;
        EventLoopTimerRef timer;
    };
    typedef std::function<void()> DelayedFunction;

    static constexpr int kPathSize = 260;
    static constexpr int kNameSize = 50;
    // String buffers of the framework hold at most this many units.
    static constexpr int kStringUnits = 10000;
    // The label of the check box of the remembering message boxes.
    static constexpr UINT kCheckTextString = 70;

    // Names and version are UTF-8 (49 bytes kept); the resource base is a path fragment;
    // a null registry file selects the default one. With languageFromFolder the language
    // files are found in the bundle's "Languages" folder, else beside the bundle after the
    // "Language" registry value or the system locale. A fatal failure ends the process
    // (ExitToShell) inside the constructor.
    WYNApplication(const char* appName, const char* version, const char* resourceBase, const WCHAR* registryFile,
                   bool languageFromFolder);
    ~WYNApplication() override;
    WYNApplication(const WYNApplication&) = delete;
    WYNApplication& operator=(const WYNApplication&) = delete;

    // ---- Overridable behaviour ----
    virtual void OnPreferences() {}
    virtual void OnAbout() {}
    virtual bool InitInstance();
    virtual bool InitWYNApplication() { return true; }
    virtual bool InitWYNInstance() { return true; }
    virtual void OnEndApplication() {}
    virtual bool ProcessAccelerators(UINT key, UINT flags);
    virtual bool GetAcceleratorFromCommandID(int command, int* key, int* modifiers);
    virtual void ActivateApp(bool active);
    virtual void UpdateWindow();
    virtual bool HasFrameWnd() const { return m_pFrameWnd != nullptr; }
    virtual WYNFrameWnd* GetFrameWnd() const { return m_pFrameWnd; }
    virtual WYNFrameWnd* GetMainWnd() const { return GetFrameWnd(); }
    virtual bool OnIdle(int count);
    virtual bool OnIdleHighLevel(int count);
    virtual void PumpWaitingMessages();
    virtual void PumpWaitingUpdateMessages();
    virtual bool LoadFile(const WCHAR* path, bool flag) = 0;
    virtual bool CloseFile() = 0;
    virtual bool CanClose() = 0;

    // ---- Resource file set ----
    // Binds the six files base + ".erf", ".erb", ".erd", ".erm", ".era", ".ers" (each from
    // the fallback base when missing there); false, changing nothing but the paths, when
    // one is found in neither place.
    bool SetResource(const char* base, const char* fallback);
    // Whether path (kPathSize bytes) opens for reading; else the fallback's, which then
    // replaces the path. Alerts and fails when neither does.
    static bool CheckResourceFile(char* path, const char* fallback);
    static std::string GetResourcePath(const char* base, bool fromBundle);
    WYNAcceleratorMapping* Accelerators() { return m_pAccelerators; }
    const WYNAcceleratorMapping* Accelerators() const { return m_pAccelerators; }
    int GetResourceLanguage() const { return m_nResourceLanguage; }
    // Why the language of the set last bound could not be stored in the registry (errno:
    // EWOULDBLOCK when another program kept it past the wait), 0 when it was.
    int LanguageStoreError() const { return m_nLanguageStoreError; }
    const WYNString& GetTempFolder() const { return m_sTempFolder; }
    const WYNString& GetModuleFolder() const { return m_sModuleFolder; }

    // ---- Strings, fonts, help ----
    // Copies min(n, max) units of string id; false and buffer[0] = 0 when it is absent.
    // Safe from any thread, also while SetResource rebinds the set.
    bool GetString(UINT id, WCHAR* buffer, int max);
    WYNString GetString(UINT id);
    WYNFont* GetFont(UINT id);
    void SetHelpPath(const char* path);
    const char* GetHelpPath() const { return m_szHelpPath; }
    void ShowHelp(int topic);
    bool OpenURL(const WCHAR* address);
    void ShowHint(UINT id);
    // Message boxes captioned with the application name over WndForMessage. The check
    // forms remember the answer under key (UTF-8) once the user ticks the box (string 70);
    // extra is the answer to remember, -1 for the one chosen.
    int Message(const WCHAR* text, UINT flags, int helpId);
    int Message(UINT stringId, UINT flags, int helpId);
    int Message(UINT stringId, const WCHAR* argument, UINT flags, int helpId);
    int Message(UINT stringId, const WCHAR* first, const WCHAR* second, UINT flags, int helpId);
    int MessageCheck(const char* key, const WCHAR* text, UINT flags, int helpId, int extra);
    int MessageCheck(const char* key, UINT stringId, UINT flags, int helpId, int extra);
    int MessageCheck(const char* key, UINT stringId, const WCHAR* argument, UINT flags, int helpId, int extra);
    int MessageCheck(const char* key, UINT stringId, const WCHAR* first, const WCHAR* second, UINT flags, int helpId,
                     int extra);
    // The running modal dialog, else the frame window, else none.
    WYNWnd* WndForMessage() const;
    WYNString GetAppName() const { return WYNString(m_szAppName); }
    // The frame window's status bar; null while the frame holds no control bars.
    // The frame's first control bar when it is a status bar.
    WYNStatusBar* GetStatusBar() const;

    // ---- Event loop and queues ----
    int Start(void* instance, void* previous, char* commandLine, int show);
    // Arms the idle loop: a one-shot timer that runs IdleLoop as soon as the loop is free.
    void RunApplication();
    static void IdleLoop(EventLoopTimerRef timer, void* userData);
    bool ProcessWindowMessage(WYNWnd* window);
    // From any thread; false when an equal notification is pending.
    bool PostDelayedNotification(WYNWnd* window, int message, int id, void* param);
    // -1 for message or id matches any.
    void FlushWindowMessages(WYNWnd* window, int message, int id);
    // From any thread; the call runs on the main thread at the next idle step.
    void DelayedCall(DelayedFunction call);
    void PerformDelayedCalls();
    // From a worker: the main thread runs its idle processing (the idle loop, or a modal
    // dialog's idle step) now, to see what the worker left for it.
    void WakeForWorker();
    // The class and kind of the event that wakes a waiting loop; nothing handles it.
    static constexpr EventClass kEventClassWYNWake = MacFourCC("WYN ");
    static constexpr UInt32 kEventWYNWake = MacFourCC("wake");
    void FlushEventQueue();
    int QuitApplication();
    // Records a document for the idle loop to load.
    void DelayedLoadFile(const WCHAR* path);

    // ---- Documents and recent files (WYNApplication_Documents.cpp) ----
    // The close-file command and the commands of the recent-files lists.
    static constexpr int kCloseFileCommand = 79;
    int OnWYNCommand(int message, int id, void* param) override;
    void OnCloseFile();
    void SetFrameWnd(WYNFrameWnd* frame);
    void SetTitle(const WCHAR* text) const;
    // Registered lists are the program's; the application never deletes them.
    void AddMRU(WYNMRUFiles* list);
    void UpdateMRUMenu();
    void AddToMRUFiles(int firstCommand, const WCHAR* path);
    void RemoveFromMRUFiles(int firstCommand, int index);
    void SetMaxMRUFileNumber(int firstCommand, int count);
    void LoadMRUFile(int command);
    // Calls the loader with every file matching the pattern; how many answered true.
    int LoadWYNModules(const WCHAR* pattern, bool (*loader)(const WCHAR* path));
    std::vector<WYNMRUFiles*> m_aMRUFiles;
    // The splitters on the windows' edges; the mouse handlers consult them first.
    WYNWndResizerList m_Resizers;
    const char* GetMenuFile() const { return m_szMenuFile; }
    static void WindowTimerFired(sMacTimer* timer);
    // The notification queue, for inspection; read under the queue lock.
    const WYNMsgArray& Notifications() const { return m_aMessages; }
    CCriticalSection& QueueLock() { return m_csQueue; }

    // ---- Carbon and Apple-event handlers ----
    bool InitMacApplication();
    static OSStatus AppSysMessage(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus AppMouseMessage(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus AppKeyboardMessage(EventHandlerCallRef call, EventRef event, void* userData);
    static OSErr AEOpenHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
    static OSErr AEOpenDocHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
    static OSErr AEQuitHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
    // The screen point lies in the frame window's collapse box.
    bool IsOverMinimizeButton(Point where) const;

    // ---- Shared state of the windows ----
    std::vector<WYNWnd*> m_aWindows;
    std::vector<WYNMenu*> m_aMenus;
    std::vector<sMacTimer*> m_aTimers;
    std::vector<WYNThread*> m_aThreads;
    CCriticalSection m_csThreads;
    WYNTooltip m_Tooltip;
    WYNFrameWnd* m_pFrameWnd = nullptr;
    WYNWnd* m_pCaptureWnd = nullptr;
    WYNWnd* m_pFocusWnd = nullptr;
    WYNDialog* m_pModalDialog = nullptr;
    // The window of m_pModalDialog; the modal loop sets both together.
    WYNWnd* m_pModalWnd = nullptr;
    WYNWnd* m_pActiveWnd = nullptr;
    WYNWnd* m_pOpenPopup = nullptr;
    int m_bActive = 0;
    int m_nModalState = 0;
    int m_nModalResult = 0;
    int m_bRightPress = 0;
    int m_bRunning = 0;
    int m_bInEventProcessing = 0;
    int m_bKeyToFrame = 0;
    int m_bKeyToApplication = 0;
    int m_bSkipNextKeyText = 0;
    WYNWnd* m_pInlineInputWnd = nullptr;
    int m_bQuitting = 0;
    DWORD m_nMainThreadID = 0;

protected:
    friend class WYNWnd;  // a press ends inline input

    bool BindResourceFiles();
    void StoreLanguageValue();
    std::string ReadLanguageValue() const;
    void PrepareTempFolder();
    void RemoveTempFolder();
    void Fatal(const char* text, const char* caption);
    bool IsMainThread() const;
    void DeleteFonts();
    void DeleteInlineInputWindow();
    void SendTextToFocus(const std::u16string& text);
    OSStatus OnTextInput(EventHandlerCallRef call, EventRef event);
    OSStatus OnUpdateActiveInputArea(EventHandlerCallRef call, EventRef event);

    WYNString* m_pStreamKey = nullptr;
    WYNMsgArray m_aMessages;
    std::vector<DelayedFunction> m_aDelayedCalls;
    CCriticalSection m_csQueue;
    std::vector<WYNFont*> m_aFonts;
    char m_szFontFile[kPathSize] = {};
    char m_szPictureFile[kPathSize] = {};
    char m_szDialogFile[kPathSize] = {};
    char m_szMenuFile[kPathSize] = {};
    char m_szAcceleratorFile[kPathSize] = {};
    char m_szStringFile[kPathSize] = {};
    char m_szHelpPath[kPathSize] = {};
    int m_bJapanese = 0;
    char m_szAppName[kNameSize] = {};
    char m_szVersion[kNameSize] = {};
    WYNString m_sModuleName;
    WYNString m_sModuleFolder;
    WYNString m_sTempFolder;
    // The temporary folder was made by this run, so only this run may empty or remove it.
    bool m_bOwnsTempFolder = false;
    std::u16string m_sRegistryFile;
    bool m_bHasRegistryFile = false;
    int m_nLanguageStoreError = 0;
    ResourceFileMapping m_FontFile;
    ResourceFileMapping m_StringFile;
    // Guards the string mapping against a rebinding while other threads read strings.
    CCriticalSection m_csResource;
    int m_nResourceLanguage = 0;
    WYNAcceleratorMapping* m_pAccelerators = nullptr;
    int m_bDelayedLoad = 0;
    std::u16string m_sDelayedLoadPath;
    TSMDocumentID m_pTextInputDocument = nullptr;
    EventHandlerRef m_hSysHandler = nullptr;
    EventHandlerRef m_hMouseHandler = nullptr;
    EventHandlerRef m_hKeyboardHandler = nullptr;
    RgnHandle m_hInputRgn = nullptr;
    // A worker's post has armed the idle loop and the loop has not run since.
    std::atomic<bool> m_bWokenForWorker{false};
    // The constructor ended the process (only a test's exit handler returns from it).
    bool m_bFailed = false;

public:
    bool ConstructionFailed() const { return m_bFailed; }
};

extern WYNApplication* pWYNApplication;
// While non-zero a firing window timer does nothing.
extern int bBlockTimers;
// Never set: a fired window timer always arms the idle loop.
extern int bDontRunIdleAfterTimer;
extern int gMoreCSSystemVersion;
// 1 French, 2 German, 3 Japanese, else 0, after the system locale.
extern int systemLanguage;
extern int hasAltiVec;

// Clears the application's capture window; true.
bool ReleaseCapture();
