#include "platform/qt/window.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "platform/accessibility.h"
#include "platform/contrast.h"
#include "platform/layer.h"
#include "platform/qt/atspi.h"
#include "platform/qt/backend.h"
#include "platform/qt/widgets.h"
#include "platform/tick_schedule.h"
#include "timetext/timetext.h"

namespace platform::qt {

QtWindow::QtWindow(const WindowDef& definition, double logicalDpi)
    : Window(definition), dpi_(logicalDpi) {
    setAttribute(Qt::WA_DeleteOnClose);  // closed through the frame: gone, with its controls
    setObjectName(toQString(definition.name));
    setWindowTitle(toQString(definition.caption));
    setWindowIcon(iconOf(definition.icon));
    addMenu();

    auto* client = new ClientArea(this, definition);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    std::vector<std::pair<const ControlDef*, QWidget*>> placed;
    for (const ControlDef& control : definition.controls) {
        if (QWidget* widget = addControl(control)) {
            place(*widget, control);
            placed.emplace_back(&control, widget);
        }
    }
    orderTabs(placed);
    applyColours();

    // The client area lies below the menu bar.
    const int menuHeight = menuBar()->isVisibleTo(this) ? menuBar()->sizeHint().height() : 0;
    resize(pixels(definition.clientWidth), pixels(definition.clientHeight) + menuHeight);
}

void QtWindow::addMenu() {
    for (const MenuItemDef& item : definition().menu) {
        QAction* action = menuBar()->addAction(toQString(item.caption));
        action->setObjectName(toQString(item.name));
        connect(action, &QAction::triggered, this,
                [this, name = item.name] { deliver(name, Event::Click); });
    }
    if (definition().menu.empty()) menuBar()->hide();
    if (QtBackend* backend = QtBackend::current()) menuBar()->setStyle(backend->menuBarStyle());
}

QWidget* QtWindow::addControl(const ControlDef& control) {
    switch (control.kind) {
        case ControlKind::TextBox:
            return add(std::make_unique<QtTextBox>(*this, control)).widget();
        case ControlKind::Label:
            return addLabel(control);
        case ControlKind::Image:
            return addImage(control);
        case ControlKind::Timer:
            addTimer(control);
            return nullptr;
    }
    return nullptr;
}

QWidget* QtWindow::addLabel(const ControlDef& control) {
    QtLabel& label = add(std::make_unique<QtLabel>(*this, control));
    labels_.push_back(&label);
    label.widget()->setFocusPolicy(Qt::NoFocus);
    return label.widget();
}

QWidget* QtWindow::addImage(const ControlDef& control) {
    auto* image = new QLabel(centralWidget());
    image->setObjectName(toQString(control.name));
    // Drawn at its own size from its top-left corner, never stretched.
    image->setPixmap(pictureOf(control.picture, devicePixelRatioF()));
    image->setScaledContents(false);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setFrameShape(QFrame::NoFrame);
    image->setFocusPolicy(Qt::NoFocus);
    describe(*image, control);
    return image;
}

void QtWindow::addTimer(const ControlDef& control) {
    if (!timerRuns(control.intervalMs)) return;
    // One shot at a time, each armed for the tick the layer's schedule sets.
    auto* timer = new QTimer(this);
    timer->setObjectName(toQString(control.name));
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    auto schedule = std::make_shared<TickSchedule>(std::chrono::milliseconds(control.intervalMs));
    connect(timer, &QTimer::timeout, this, [this, timer, schedule, name = control.name] {
        deliver(name, Event::Tick);
        if (!timersStopped_) armTimer(*timer, schedule->next(timetext::wallNow()));
    });
    timers_.push_back(timer);
    armTimer(*timer, schedule->first(timetext::wallNow()));  // runs from the window's creation
}

void QtWindow::place(QWidget& widget, const ControlDef& control) {
    widget.setGeometry(pixels(control.twips.left), pixels(control.twips.top),
                       pixels(control.twips.width), pixels(control.twips.height));
    if (control.font) {
        if (control.kind == ControlKind::Label) {
            labels_.back()->applyFont();  // fitted to the box it now has
        } else {
            widget.setFont(toQFont(*control.font));
        }
        // Qt has no character sets; the request stays on the widget, to be looked at.
        widget.setProperty("typeface", toQString(control.font->typeface));
        widget.setProperty("charset", control.font->charset);
    }
    widget.setVisible(control.visible);
}

void QtWindow::orderTabs(const std::vector<std::pair<const ControlDef*, QWidget*>>& placed) {
    QWidget* previous = nullptr;
    for (const ControlDef* control : inTabOrder(definition().controls)) {
        const auto found = std::find_if(placed.begin(), placed.end(),
                                        [&](const auto& entry) { return entry.first == control; });
        if (found == placed.end() || control->tabIndex < 0 ||
            found->second->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (previous) setTabOrder(previous, found->second);
        previous = found->second;
    }
}

void QtWindow::applyColours() {
    const QPalette scheme = QApplication::palette();
    if (const auto background = colourOf(definition().background, scheme)) {
        QPalette palette = centralWidget()->palette();
        palette.setColor(QPalette::Window, *background);
        centralWidget()->setPalette(palette);
        centralWidget()->setAutoFillBackground(true);
    }
    for (const QtLabel* owner : labels_) {
        const auto background = colourOf(owner->definition().background, scheme);
        if (!background) continue;
        QLabel* label = owner->widget();
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, *background);
        const Rgb text =
            readableTextColour(toRgb(scheme.color(QPalette::WindowText)), toRgb(*background));
        palette.setColor(QPalette::WindowText, QColor(text.red, text.green, text.blue));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
}

void QtWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    beginClosing();
    stopTimers();
}

void QtWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // System colours follow the user's colour scheme.
    if (event->type() == QEvent::ApplicationPaletteChange) applyColours();
}

void QtWindow::keyPressEvent(QKeyEvent* event) {
    // F10 does what a tap of Alt does, through the menu bar's own handling of that tap: it
    // makes the menu bar active with its first item highlighted, or leaves it again and gives
    // the focus back. Qt adds Alt's own modifier to the press of Alt alone.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier &&
        menuBar()->isVisible()) {
        QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &release);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

std::string QtWindow::dialogDescription() const {
    return platform::dialogDescription(definition(), [this](const ControlDef& control) {
        for (const QtLabel* label : labels_) {
            if (&label->definition() == &control) return label->widget()->text().toStdString();
        }
        return std::string();
    });
}

void QtWindow::captionChanged(QLabel* label, const QString& previous) {
    // Qt tells only of the new name, which screen readers pass over for a label: the text is
    // replaced as one change, and a dialog's description, which holds it, changes with it.
    QAccessibleTextUpdateEvent replaced(label, 0, previous, label->text());
    QAccessible::updateAccessibility(&replaced);
    if (definition().role == WindowRole::Dialog && QAccessible::isActive() &&
        !sendDescriptionChanged(this, QString::fromStdString(dialogDescription()))) {
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}

void QtWindow::stopTimers() {
    timersStopped_ = true;
    for (QTimer* timer : timers_) timer->stop();
}

void QtWindow::armTimer(QTimer& timer, std::chrono::nanoseconds wait) {
    // Whole milliseconds, rounded up: a tick may come late, never before its time.
    timer.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

Status QtWindow::resourcesFound(const WindowDef& definition) {
    return platform::resourcesFound(definition, [](Resource kind, std::string_view name) {
        return kind == Resource::Icon ? !iconOf(name).isNull()
                                      : QFile::exists(pictureFile(name, 1));
    });
}

}  // namespace platform::qt
