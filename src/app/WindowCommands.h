#pragma once

#include <functional>

namespace kes {

// Commands of parts of the program that the main window offers but that are
// connected from outside it; a control whose command is not connected does
// nothing.
struct WindowCommands {
    // "即时调整...": the settings window on its playback page, speed control focused.
    std::function<void()> adjustSpeedNow;
    // The PG18+ download, run when the node "PG18+" shows no rows.
    std::function<void()> pg18Download;
    // The page-change handling (TV mode), after each change of the main page set.
    std::function<void(int)> pageChanged;
    // The TV page's browser goes to "about:blank" (before leaving the TV page).
    std::function<void()> blankTvPage;
};

} // namespace kes
