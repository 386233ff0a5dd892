#include "platform/qt/backend.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include "platform/qt/accessible.h"
#include "platform/qt/menu_bar.h"
#include "platform/qt/widgets.h"

// The pictures are built into this static library; nothing else would pull them in.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace platform::qt {

namespace {

QtBackend* installedBackend = nullptr;

}  // namespace

Status QtForm::open() {
    if (!window_ || window_->closing()) {
        if (const Status found = QtWindow::resourcesFound(definition()); found.failed()) {
            return found;
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        window_ = new QtWindow(definition(), screen ? screen->logicalDotsPerInch() : kBaseDpi);
        if (QtBackend* backend = QtBackend::current()) backend->adopt(window_);
        const bool centred = definition().startPosition == StartPosition::CenterScreen && screen;
        // Centred windows go on the primary screen, where a program's first window is expected;
        // once shown, the frame may have grown by its decoration, and it is centred again.
        const auto centre = [&] {
            const QRect work = screen->availableGeometry();
            const QSize frame = window_->frameGeometry().size();
            const Point corner =
                centredIn(Rect{work.left(), work.top(), work.width(), work.height()}, frame.width(),
                          frame.height());
            if (window_->frameGeometry().topLeft() != QPoint(corner.x, corner.y)) {
                window_->move(corner.x, corner.y);
            }
        };
        if (centred) centre();
        window_->show();
        if (centred) centre();
        return kOk;
    }
    // Already open: bring the same window forward, restored if minimised.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return kOk;
}

QtBackend::QtBackend() : menuBarStyle_(makeMenuBarStyle()) {
    initResources();
    installAccessibility();
    installedBackend = this;
}

QtBackend::~QtBackend() {
    for (const QPointer<QtWindow>& window : windows_) delete window.data();
    if (installedBackend == this) installedBackend = nullptr;
}

QtBackend* QtBackend::current() {
    return installedBackend;
}

std::unique_ptr<Form> QtBackend::createForm(const WindowDef& definition) {
    return std::make_unique<QtForm>(definition);
}

void QtBackend::stopTimers() {
    for (const QPointer<QtWindow>& window : windows_) {
        if (window) window->stopTimers();
    }
}

void QtBackend::showError(std::string_view title, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, toQString(title), toQString(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("runtimeError"));
    box.exec();
}

void QtBackend::endRun(int exitStatus) {
    endStatus_ = exitStatus;
    // Every window goes at once; deleting them waits until the handler has left them.
    for (const QPointer<QtWindow>& window : windows_) {
        if (!window) continue;
        window->stopTimers();
        window->hide();
        window->deleteLater();
    }
    QCoreApplication::exit(exitStatus);
}

}  // namespace platform::qt
