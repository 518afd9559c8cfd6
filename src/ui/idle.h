#pragma once
// The application's idle handler: runs whenever the event loop has handled what was pending and is
// about to wait, also inside the loop of a modal dialog; never re-entrantly. A quiet program does
// not wake up for it: the loop waits until something happens, and the handler runs once after.
#include <functional>

// Installs handler (nullptr removes it). Needs the application object.
void SetApplicationIdleHandler(std::function<void()> handler);
