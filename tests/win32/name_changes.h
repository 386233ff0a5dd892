#pragma once

// The name changes a screen reader hears of a window, counted on Windows' terms. Windows raises
// EVENT_OBJECT_NAMECHANGE (OBJID_WINDOW, CHILDID_SELF) itself whenever a window's text is set,
// in DefWindowProc's handling of WM_SETTEXT, which every standard control passes it to; Wine 8
// raises none. What this system leaves out is added back, so that a program that raises one of
// its own as well is heard twice here, as it would be on Windows.
#include <windows.h>

#include <map>
#include <utility>

namespace win32test {

// Every EVENT_OBJECT_NAMECHANGE of one process's windows, of any object id, and its
// EVENT_OBJECT_DESCRIPTIONCHANGEs, heard while this thread runs its messages. One at a time.
class NameChangesHeard {
  public:
    explicit NameChangesHeard(DWORD process);
    ~NameChangesHeard();
    NameChangesHeard(const NameChangesHeard&) = delete;
    NameChangesHeard& operator=(const NameChangesHeard&) = delete;

    bool hooked() const { return hook_ != nullptr; }
    // Of the window's objects (the window, its client area, its children): every one counted.
    int of(HWND hwnd) const;
    int of(HWND hwnd, LONG object) const;
    // Of the window itself and its client area.
    int descriptionsOf(HWND hwnd) const;
    void clear();

  private:
    HWINEVENTHOOK hook_;
};

// The WM_SETTEXT messages that this thread's windows were sent, each a name change on Windows.
// One at a time.
class TextsSet {
  public:
    TextsSet();
    ~TextsSet();
    TextsSet(const TextsSet&) = delete;
    TextsSet& operator=(const TextsSet&) = delete;

    bool hooked() const { return hook_ != nullptr; }
    int of(HWND hwnd) const;

  private:
    HHOOK hook_;
};

// How many name changes this system raises itself when a static control's text is set: 1 on
// Windows, 0 under Wine 8. Found once, on a static control of this process's own.
int systemNameChangesOfSetText();

// What Windows would let a screen reader hear of a window whose text was set TEXTS times, of
// which this system told HEARD: the system's own for each text set that it did not tell.
int heardOnWindows(int heard, int texts);

}  // namespace win32test
