// A top-level window built from its definition.
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <chrono>
#include <map>
#include <memory>

#include "platform/accessibility.h"
#include "platform/contrast.h"
#include "platform/qt/atspi.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/widgets.h"

namespace platform::qt {

QtWindow::QtWindow(const WindowDef& definition, double logicalDpi)
    : Window(definition), dpi_(logicalDpi) {
    setAttribute(Qt::WA_DeleteOnClose);  // closed through the frame: gone, with its controls
    setObjectName(toQString(definition.name));
    setWindowTitle(toQString(definition.caption));
    setWindowIcon(iconOf(definition.icon));

    for (const MenuItemDef& item : definition.menu) {
        QAction* action = menuBar()->addAction(toQString(item.caption));
        action->setObjectName(toQString(item.name));
        connect(action, &QAction::triggered, this,
                [this, name = item.name] { deliver(name, Event::Click); });
    }
    if (definition.menu.empty()) menuBar()->hide();
    if (QtBackend* backend = QtBackend::current()) menuBar()->setStyle(backend->menuBarStyle());

    auto* client = new ClientArea(this, definition);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    std::map<const ControlDef*, QWidget*> focusable;
    for (const ControlDef& control : definition.controls) {
        const QRect geometry(pixels(control.twips.left), pixels(control.twips.top),
                             pixels(control.twips.width), pixels(control.twips.height));
        QWidget* widget = nullptr;
        switch (control.kind) {
            case ControlKind::TextBox: {
                widget = add(std::make_unique<QtTextBox>(*this, control)).widget();
                break;
            }
            case ControlKind::Label: {
                labels_.push_back(&add(std::make_unique<QtLabel>(*this, control)));
                widget = labels_.back()->widget();
                widget->setFocusPolicy(Qt::NoFocus);
                break;
            }
            case ControlKind::Image: {
                auto* image = new QLabel(client);
                image->setObjectName(toQString(control.name));
                // Drawn at its own size from its top-left corner, never stretched.
                image->setPixmap(pictureOf(control.picture, devicePixelRatioF()));
                image->setScaledContents(false);
                image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                image->setFrameShape(QFrame::NoFrame);
                image->setFocusPolicy(Qt::NoFocus);
                describe(*image, control);
                widget = image;
                break;
            }
            case ControlKind::Timer: {
                if (!timerRuns(control.intervalMs)) continue;
                // One shot at a time, each armed for the tick the layer's schedule sets.
                auto* timer = new QTimer(this);
                timer->setObjectName(toQString(control.name));
                timer->setTimerType(Qt::PreciseTimer);
                timer->setSingleShot(true);
                auto schedule =
                    std::make_shared<TickSchedule>(std::chrono::milliseconds(control.intervalMs));
                connect(timer, &QTimer::timeout, this,
                        [this, timer, schedule, name = control.name] {
                            deliver(name, Event::Tick);
                            if (!timersStopped_) armTimer(*timer, schedule->next(wallClockNow()));
                        });
                timers_.push_back(timer);
                armTimer(*timer,
                         schedule->first(wallClockNow()));  // runs from the window's creation
                continue;
            }
        }
        widget->setGeometry(geometry);
        if (control.font) {
            if (control.kind == ControlKind::Label) {
                labels_.back()->applyFont();
            } else {
                widget->setFont(toQFont(*control.font));
            }
            // Qt has no character sets; the request stays on the widget, to be looked at.
            widget->setProperty("typeface", toQString(control.font->typeface));
            widget->setProperty("charset", control.font->charset);
        }
        widget->setVisible(control.visible);
        if (control.tabIndex >= 0 && widget->focusPolicy() != Qt::NoFocus) {
            focusable.emplace(&control, widget);
        }
    }
    QWidget* previous = nullptr;
    for (const ControlDef* control : inTabOrder(definition.controls)) {
        const auto found = focusable.find(control);
        if (found == focusable.end()) continue;
        if (previous) setTabOrder(previous, found->second);
        previous = found->second;
    }
    applyColours();

    // The client area lies below the menu bar.
    const int menuHeight = menuBar()->isVisibleTo(this) ? menuBar()->sizeHint().height() : 0;
    resize(pixels(definition.clientWidth), pixels(definition.clientHeight) + menuHeight);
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
    closed_ = event->isAccepted();
    if (closed_) stopTimers();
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
