// probe.exe CASE CLOCK_EXE [MENU_READER_DLL PICTURE_DIR]: starts clock.exe and looks at it
// from outside, as another program sees its windows: captions, control texts, sizes and
// placement, the pixels on screen, menu, and how it ends. PICTURE_DIR holds about.jpg and
// about@2x.jpg. Run it through probe.sh, which preloads libfaketime.
//
// The held clock:
// - Every case holds the clock's wall clock at an exact moment until its window shows it, then
//   lets it run on: a slow start leaves a case as far from the mark, and the end is checked at
//   one exact mark.
// - libfaketime reaches it: Wine reads the time for GetLocalTime and GetSystemTime(Precise)-
//   AsFileTime with clock_gettime in ntdll's Unix part, and a process CreateProcess starts gets
//   this probe's Unix environment (Wine 8 does not hand the Windows block on), so LD_PRELOAD
//   and FAKETIME_* reach clock.exe.
// - Only the clock is held: FAKETIME_TIMESTAMP_FILE names a file without a folder, found only
//   where the clock is started; this probe, Wine's server (which records the exit times that
//   GetProcessTimes reports) and Wine's other processes keep the real time.
// - Timers and waits run on the monotonic clock, which stays real.
//
// Cases:
//   run      the clock window, its fields and menu, centred in the work area; About twice
//            gives one About window, its picture as drawn; Exit
//   scaled   the same at 144 dpi (set for Wine in the registry while the clock starts)
//   doubled  the same at 192 dpi, where the picture is the 2x rendering pixel for pixel
//   selfend  started at second 07 and left alone, the clock ends itself at second 15 of its
//            clock, in that second, with status 0
//   after3000  the same from 23:59:52 of the last day of 3000 (UTC), the last second the C
//            runtime's local time knows, to its end at 00:00:00 of 3001
//   credit   a click on the credit line shortens it; an About window built anew has it in full
//   close    closing the clock window leaves the About window working; closing that ends it
//   dllsearch  a DLL lying beside clock.exe is not loaded by name, only by its full path
//   access   what MSAA reports: the fields' names, the hidden field invisible, the picture's
//            description, the labels' captions
//   reader   what a screen reader gets of the About window: a dialog, its picture a graphic
//            named by its description, the credit's change heard once as Windows tells it
//   separator  the user's own time format gives the time field its separator, whatever the
//            separator setting of its own says
//   colours  the About labels in the colours of the prefix's scheme (CLOCK_COLOUR_SCHEME), and
//            in new ones after a change of the system colours while About is open
//   plaintimer, settimer, windows7  selfend, with the high-resolution waitable timer, every
//            waitable timer, or that and GetSystemTimePreciseAsFileTime refused inside clock.exe
//   menuloop, moveloop  selfend, inside the menu bar's or a move's modal loop, with SetTimer
//            arming nothing there
//   searchfallback  selfend, with About open and asked for its accessible object, where the DLL
//            search cannot be limited to System32 (refused inside clock.exe as Windows 7 without
//            KB2533623 refuses it)
//   tokyo, kolkata, auckland  in the zone of the probe's TZ, held where a wrong zone shows:
//            local midnight, and New Year in the southern summer
//   daylight, zonechange  in Berlin's zone, with daylight saving turned off, on and off again,
//            or the zone changed to Tokyo's, while the clock runs
//   rules    in Tokyo's zone, its rules updated an hour ahead while the clock runs
// "probe desktop" brings up the window system (Wine's desktop process), says "up" once it is
// there and keeps it in use until it is ended.
//
// What reaches into clock.exe, and why (no other case does):
// - Wine keeps menus, and a window's icons and DPI, per process: the run cases read them inside
//   clock.exe with menu_reader.dll, and check there the command ids the other cases post.
// - dllsearch loads a DLL into the clock: that is what it tests.
// - Wine keeps the system colours per process too: colours changes them inside the clock with
//   colour_setter.dll, which lies beside menu_reader.dll.
// - The refusing cases start the clock as its debugger and point import slots of it at stubs
//   of theirs before its own code runs (refusal.h); daylight and zonechange so answer its
//   GetDynamicTimeZoneInformation as Windows does, where Wine ignores the daylight-saving
//   setting and takes a process's zone from its Unix TZ alone.
//
// Prints a line for every failed check, saying what was expected and what was seen, then
// "N passed, N failed"; exits 1 if any check failed.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <cstdio>
#include <string>

#include "cases.h"
#include "checks.h"
#include "dpi.h"

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // UTF-8 as it is, lines ending in \n
    setvbuf(stdout, nullptr, _IONBF, 0);
    // Brings up Wine's desktop process, as any window would, and stays. Wine closes a desktop
    // that no process has used for a moment; the next test would start a new desktop process,
    // which holds that test's output open and so its end in CTest's eyes.
    if (argc == 2 && std::wstring_view(argv[1]) == L"desktop") {
        if (!GetDesktopWindow()) return 1;
        std::printf("up\n");
        Sleep(INFINITE);
    }
    const auto& cases = probe::cases();
    const auto found = argc == 3 || argc == 5 ? cases.find(argv[1]) : cases.end();
    if (found == cases.end()) {
        std::printf(
            "usage: probe CASE CLOCK_EXE [MENU_READER_DLL PICTURE_DIR]\n"
            "       CASE: "
            "run|scaled|doubled|selfend|after3000|credit|close|dllsearch|access|reader|"
            "separator|colours|plaintimer|settimer|windows7|menuloop|moveloop|nowaitthread|"
            "searchfallback|"
            "tokyo|kolkata|auckland|daylight|zonechange|rules\n"
            "       probe desktop\n");
        return 2;
    }
    probe::Setup setup;
    setup.exe = argv[2];
    if (argc == 5) {
        wchar_t full[MAX_PATH] = {};
        GetFullPathNameW(argv[3], MAX_PATH, full, nullptr);
        setup.readerDll = full;
        setup.pictureDir = argv[4];
    }
    wchar_t name[MAX_PATH] = {};
    GetEnvironmentVariableW(L"FAKETIME_TIMESTAMP_FILE", name, MAX_PATH);
    setup.heldFile = name;
    if (setup.heldFile.empty() || setup.heldFile.find_first_of(L"/\\") != std::wstring::npos) {
        std::printf("run through probe.sh: FAKETIME_TIMESTAMP_FILE must name a file, no folder\n");
        return 2;
    }
    probe::becomeDpiAware();
    // For WIC, which decodes the pictures, and the accessible objects.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    probe::Checks checks;
    found->second(setup, checks);
    return checks.finish();
}
