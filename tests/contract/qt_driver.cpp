// The contract on real Qt widgets (offscreen, and scaled).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <set>

#include "driver.h"
#include "platform/qt/backend.h"

namespace contract {

namespace {

using namespace platform;

qt::QtWindow& qtOf(Form& form) {
    return *static_cast<qt::QtForm&>(form).window();
}

// Width and height come from Qt's own getters, since QRect's right() and bottom() lie one pixel
// short of the edge: a rectangle at 0 and 100 wide has right() 99.
Rect rectOf(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

// Counts the paints of the widgets it watches.
class PaintCounter final : public QObject {
  public:
    // Returning false passes the event on to the widget, which would otherwise never be painted. A
    // widget's count starts at zero on its first lookup.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
    std::map<const QObject*, int> paints;
};

// Runs on real time and the application's one event loop, so the QApplication made in main() must
// exist first. Widgets are found by object name, which has to equal the control's name in the
// definition.
class QtDriver final : public Driver {
  public:
    QtDriver() { clock_.start(); }
    // Deletions still queued are carried out here, for every receiver, while the members are still
    // alive; a window left waiting would otherwise outlast its test.
    ~QtDriver() override { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    Backend& backend() override { return backend_; }
    Window* window(Form& form) override {
        qt::QtWindow* window = static_cast<qt::QtForm&>(form).window();
        // A closed window's object can live on until its deferred deletion, so the pointer alone
        // does not prove that it is on screen.
        return window && window->isVisible() && !window->closing() ? window : nullptr;
    }
    std::size_t openWindows() override {
        std::size_t open = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const auto* window = dynamic_cast<qt::QtWindow*>(widget);
            // The condition adds 0 or 1. Top-level widgets of other types fail the cast and add
            // nothing; the count spans the whole application, not one backend.
            open += window && window->isVisible() && !window->closing();
        }
        return open;
    }

    void run(int ms, const std::function<bool()>& until) override {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms && !until()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // processEvents() leaves deferred deletions queued when called outside a running
            // exec(), so they are sent by hand; without this, objects given to deleteLater() would
            // stay for the whole run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    double now() override { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

    // Qt lays out in device-independent pixels at the logical DPI.
    double dpi(Form&) override { return QGuiApplication::primaryScreen()->logicalDotsPerInch(); }
    Rect clientArea(Form& form) override { return rectOf(qtOf(form).centralWidget()->rect()); }
    Rect frame(Form& form) override { return rectOf(qtOf(form).frameGeometry()); }
    Rect workArea() override {
        return rectOf(QGuiApplication::primaryScreen()->availableGeometry());
    }
    Rect control(Form& form, std::string_view name) override {
        // geometry() is relative to the parent widget, which makes it a client area position for
        // direct children of the central widget.
        return rectOf(widget(form, name)->geometry());
    }

    std::string title(Form& form) override { return qtOf(form).windowTitle().toStdString(); }
    std::vector<std::string> menu(Form& form) override {
        std::vector<std::string> captions;
        // menuBar() creates an empty bar when there is none, so visibility decides. isVisibleTo()
        // asks about the bar itself, even while the window is not shown.
        if (!qtOf(form).menuBar()->isVisibleTo(&qtOf(form))) return captions;
        for (const QAction* action : qtOf(form).menuBar()->actions()) {
            captions.push_back(action->text().toStdString());
        }
        return captions;
    }
    std::string shown(Form& form, std::string_view name) override {
        QWidget* control = widget(form, name);
        if (const auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
        // Whatever is not a line edit is taken for a label unchecked, so the name must belong to
        // one of the two.
        return static_cast<QLabel*>(control)->text().toStdString();
    }
    std::vector<std::string> focusOrder(Form& form) override {
        // The chain from the first control that takes the focus, once round.
        std::vector<std::string> order;
        QWidget* client = qtOf(form).centralWidget();
        QWidget* first = nullptr;
        // The focus chain is a ring through the whole window. The walk ends back at the client, or
        // at the first control taken if that comes round sooner; with none taken, first stays null
        // and only the client ends it.
        for (QWidget* next = client->nextInFocusChain(); next != client && next != first;
             next = next->nextInFocusChain()) {
            // Widgets nested inside a control, or belonging to the menu bar, have another parent
            // and are passed over, as are hidden ones and those that refuse the focus.
            if (next->parentWidget() != client || next->focusPolicy() == Qt::NoFocus ||
                !next->isVisibleTo(client)) {
                continue;
            }
            if (!first) first = next;
            order.push_back(next->objectName().toStdString());
        }
        return order;
    }
    double points(Form& form, std::string_view label) override {
        return widget(form, label)->font().pointSizeF();
    }
    // Offscreen, Qt tells assistive technology nothing: what shows is the repaint.
    int captionsTold(Form& form, std::string_view label) override {
        QWidget* shown = widget(form, label);
        // The condition never holds, so the full 50 ms pass. On the first call this comes before
        // the filter is installed, so paints already pending are not counted and the result is 0;
        // later calls pick up the repaints a change has queued.
        run(50, [] { return false; });  // the paints due now
        if (watched_.insert(shown).second) shown->installEventFilter(&paints_);
        return paints_.paints[shown];
    }
    bool ticking(Form& form) override {
        const auto& controls = qtOf(form).definition().controls;
        return std::any_of(controls.begin(), controls.end(), [&](const ControlDef& control) {
            const auto* timer = qtOf(form).findChild<QTimer*>(QString::fromUtf8(
                control.name.data(), static_cast<qsizetype>(control.name.size())));
            return control.kind == ControlKind::Timer && timer && timer->isActive();
        });
    }

    void click(Form& form, std::string_view name) override {
        const QString object = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        // Menu items are looked for first and triggered directly, without opening a menu. Other
        // names get a real press and release just inside the widget's top left corner.
        if (QAction* item = qtOf(form).findChild<QAction*>(object)) {
            item->trigger();
            return;
        }
        QTest::mouseClick(widget(form, name), Qt::LeftButton, {}, QPoint(2, 2));
    }
    void close(Form& form) override { qtOf(form).close(); }

  private:
    // Searches below the central widget only, so menu items are not found here. An unknown name
    // throws, and the test fails with that name instead of crashing on a null pointer.
    QWidget* widget(Form& form, std::string_view name) {
        QWidget* found = qtOf(form).centralWidget()->findChild<QWidget*>(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        if (!found) throw std::logic_error("no widget " + std::string(name));
        return found;
    }

    qt::QtBackend backend_;
    QElapsedTimer clock_;
    PaintCounter paints_;
    std::set<QWidget*> watched_;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() {
    return std::make_unique<QtDriver>();
}

}  // namespace contract

// QApplication comes first because widgets need one, and it takes Qt's own options out of argc and
// argv before GoogleTest reads the rest. It outlives every test's driver.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
