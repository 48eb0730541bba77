// The progress display of streams. Foundation has no windows: the windowing layer
// registers a hook that shows the progress in the application's status bar. Without a
// hook every call does nothing.
#pragma once

#include <cstdint>

class WYNStreamProgress {
public:
    // Labels of the progress bar, as string resource numbers.
    static constexpr int kReadingLabel = 60;
    static constexpr int kWritingLabel = 61;

    virtual ~WYNStreamProgress() = default;
    virtual void Begin(int64_t maximum, int labelResource) = 0;
    virtual void Update(int64_t position) = 0;
    virtual void End() = 0;

    // The hook in use, or null. The hook outlives every stream that shows progress.
    static WYNStreamProgress* Get();
    static void Register(WYNStreamProgress* hook);
};
