// While it lives, the application's visible top-level windows other than frames stay
// hidden; they show again when it goes, those of them that still exist.
#pragma once

#include <vector>

class WYNWnd;

class WYNHidePalettes {
public:
    // The window is not used; every qualifying window is hidden.
    explicit WYNHidePalettes(WYNWnd* window);
    ~WYNHidePalettes();
    WYNHidePalettes(const WYNHidePalettes&) = delete;
    WYNHidePalettes& operator=(const WYNHidePalettes&) = delete;

    const std::vector<WYNWnd*>& Hidden() const { return m_aHidden; }

private:
    std::vector<WYNWnd*> m_aHidden;
};
