#include "platform/qt/display_check.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::qt {
namespace {

struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
// Qt's own threads (the X connection's reader) may report while main's builds the application.
std::mutex heldMutex;
std::vector<HeldMessage>& heldMessages() {
    static std::vector<HeldMessage> messages;
    return messages;
}

const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

void replayHeld() {  // with heldMutex locked
    for (const HeldMessage& held : heldMessages()) {
        const QMessageLogContext context(held.file.c_str(), held.line, held.function.c_str(),
                                         held.category.c_str());
        previousHandler(held.type, context, held.text);
    }
    heldMessages().clear();
}

// The displays the program was given, as the user would name them.
std::string displaysGiven() {
    std::string given;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty()) continue;
        if (!given.empty()) given += " or ";
        given += std::string(name) + "=\"" + value.toStdString() + "\"";
    }
    return given;
}

// Whether a display answers, asked through its own client library as Qt's plugin would: loaded
// only here, on the way out, so that a run costs nothing more. A library that cannot be loaded
// leaves the answer to Qt's own words.
template <typename Function>
Function symbol(void* library, const char* name) {
    return library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

bool x11Answers() {  // at DISPLAY
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    const auto connect = symbol<void* (*)(const char*, int*)>(library, "xcb_connect");
    const auto hasError = symbol<int (*)(void*)>(library, "xcb_connection_has_error");
    if (connect == nullptr || hasError == nullptr) return true;
    return hasError(connect(nullptr, nullptr)) == 0;  // the program ends right after
}

bool waylandAnswers() {  // at WAYLAND_DISPLAY
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    const auto connect = symbol<void* (*)(const char*)>(library, "wl_display_connect");
    return connect == nullptr || connect(nullptr) != nullptr;
}

// A display was given and answers: what failed is Qt's own platform (a plugin missing, or one
// that cannot load), which its own words name.
bool aDisplayAnswers() {
    return (!qEnvironmentVariableIsEmpty("DISPLAY") && x11Answers()) ||
           (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && waylandAnswers());
}

[[noreturn]] void endWithoutDisplay(const QString& fatalText) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || aDisplayAnswers()) {
        // The user chose the platform, or the display is there: Qt's own words say best what
        // went wrong with it.
        replayHeld();
        std::fprintf(stderr, "%s\n", qPrintable(fatalText));
    } else {
        const std::string given = displaysGiven();
        std::fprintf(stderr, "clock: no display to show its window on (%s)\n",
                     given.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                                   : ("cannot open " + given).c_str());
    }
    std::fflush(stderr);
    _exit(1);  // at once: the application object is half built
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::lock_guard lock(heldMutex);
    if (type == QtFatalMsg) endWithoutDisplay(text);
    heldMessages().push_back({type, orEmpty(context.file), context.line, orEmpty(context.function),
                              orEmpty(context.category), text});
}

// Qt's words when the connection to a display it had breaks: it ends the program right after.
bool lostDisplay(const QString& text) {
    return text.startsWith(QLatin1String("The Wayland connection ")) ||
           text.startsWith(QLatin1String("The X11 connection broke"));
}

// Qt's Wayland client reports a lost compositor from each of its threads that meets the loss,
// at times twice, and its X11 client ends through exit(), which runs destructors under the live
// windows: so the first report is the only one, and the program ends at once.
void passOrEndOnLoss(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && lostDisplay(text)) {
        static std::mutex ending;
        ending.lock();  // never unlocked: a second report waits here for the end
        previousHandler(type, context, text);
        std::fflush(stderr);
        _exit(1);
    }
    previousHandler(type, context, text);
}

}  // namespace

void watchForNoDisplay() {
    previousHandler = qInstallMessageHandler(holdOrEnd);
}

void displayFound() {
    qInstallMessageHandler(passOrEndOnLoss);
    const std::lock_guard lock(heldMutex);
    replayHeld();
}

// Qt's Wayland client can hang for good in its display's destructor, its event thread waiting
// in wl_display_read_events for a read that no other thread makes any more: seen on a busy
// machine, after Exit, with the windows gone. So a Wayland program ends before it, its output
// written out; there is nothing left to tear down.
void programEnds(int status) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build looks for leaks at exit, which _exit skips: here, then, and a leak
    // ends the run as it would there.
    __lsan_do_leak_check();
#endif
    _exit(status);
}

}  // namespace platform::qt
