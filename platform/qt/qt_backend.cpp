#include "platform/qt/qt_backend.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/accessibility.h"
#include "platform/contrast.h"
#include "platform/qt/atspi.h"

// The pictures are built into this static library; nothing else would pull them in.
static void initResources() {
    Q_INIT_RESOURCE(resources);
}

namespace platform::qt {

namespace {

QtBackend* installedBackend = nullptr;

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Rgb toRgb(const QColor& colour) {
    return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue())};
}

std::optional<QColor> colorOf(const Color& colour, const QPalette& palette) {
    if (const auto* system = std::get_if<SystemColor>(&colour)) {
        return systemColor(system->index, palette);
    }
    if (const auto* rgb = std::get_if<Rgb>(&colour)) return QColor(rgb->red, rgb->green, rgb->blue);
    return std::nullopt;
}

QFont toQFont(const Font& font) {
    QFont qfont(chooseFamily(font));
    qfont.setPointSizeF(font.points);
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    return qfont;
}

// Every size an icon comes in: 100 % and 200 % renderings of its frames.
constexpr int kIconSizes[] = {14, 16, 28, 32, 64};

QString iconFile(std::string_view name, int size) {
    return QStringLiteral(":/icons/%1-%2.png").arg(toQString(name)).arg(size);
}

QIcon iconOf(std::string_view name) {
    QIcon icon;
    for (const int size : kIconSizes) {
        if (QFile::exists(iconFile(name, size)))
            icon.addFile(iconFile(name, size), QSize(size, size));
    }
    return icon;
}

QString pictureFile(std::string_view name, int scale) {
    return scale == 1 ? QStringLiteral(":/pictures/%1.jpg").arg(toQString(name))
                      : QStringLiteral(":/pictures/%1@%2x.jpg").arg(toQString(name)).arg(scale);
}

// The rendering the screen's density calls for, marked with its scale, so that it is laid out
// at the picture's own size in logical pixels.
QPixmap pictureOf(std::string_view name, double devicePixelRatio) {
    const int scale = renderingScale(devicePixelRatio);
    QPixmap picture(pictureFile(name, scale));
    if (picture.isNull())
        picture.load(pictureFile(name, 1));
    else
        picture.setDevicePixelRatio(scale);
    return picture;
}

// A label whose click (press and release on it) reaches the program.
class ClickableLabel final : public QLabel {
  public:
    ClickableLabel(QWidget* parent, std::function<void()> onClick, bool clickable)
        : QLabel(parent), onClick_(std::move(onClick)), clickable_(clickable) {}
    // Whether a click does anything: the window binds a handler to it.
    bool clickable() const { return clickable_; }
    void click() { onClick_(); }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            onClick_();
        }
    }

  private:
    std::function<void()> onClick_;
    bool clickable_;
};

// A window's client area: a control the window hides is left out of what assistive technology
// sees, as it is out of what the user sees, and out of what it hears (below).
class ClientArea final : public QWidget {
  public:
    ClientArea(QWidget* parent, const WindowDef& definition)
        : QWidget(parent), groupsLabels_(definition.role == WindowRole::Dialog) {
        QStringList hidden;
        for (const ControlDef& control : definition.controls) {
            if (!control.visible) hidden << toQString(control.name);
        }
        // A property, not a member: it outlasts this class while the children are destroyed.
        setProperty(kHiddenControls, hidden);
    }
    static constexpr const char* kHiddenControls = "hiddenControls";
    // A dialog's labels are what it tells: they label its client area as one group, rather
    // than stand alone beside its description, which holds them too.
    bool groupsLabels() const { return groupsLabels_; }

  private:
    bool groupsLabels_ = false;
};

// What assistive technology sees of a label: its caption as its name and as text, and the
// mouse's click as an action where a click does something.
class LabelAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit LabelAccessible(ClickableLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && label()->accessibleName().isEmpty()) return caption();
        return QAccessibleWidget::text(kind);
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        const auto* group = dynamic_cast<const ClientArea*>(label()->parentWidget());
        if ((match & QAccessible::Labelled) && group && group->groupsLabels()) {
            found.append({QAccessible::queryAccessibleInterface(label()->parentWidget()),
                          QAccessible::Labelled});
        }
        return found;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (label()->clickable()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && label()->clickable()) {
            label()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // Read-only text with no selection and no caret.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = caption();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = end < 0 ? static_cast<int>(all.size()) : std::clamp(end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(caption().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

  private:
    ClickableLabel* label() const { return static_cast<ClickableLabel*>(widget()); }
    QString caption() const { return label()->text(); }
};

class ClientAccessible final : public QAccessibleWidget {
  public:
    explicit ClientAccessible(ClientArea* client)
        : QAccessibleWidget(client, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(offered().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList children = offered();
        if (index < 0 || index >= children.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return static_cast<int>(offered().indexOf(qobject_cast<QWidget*>(child->object())));
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Label) || !static_cast<ClientArea*>(widget())->groupsLabels()) {
            return found;
        }
        for (QWidget* child : offered()) {
            if (dynamic_cast<ClickableLabel*>(child)) {
                found.append({QAccessible::queryAccessibleInterface(child), QAccessible::Label});
            }
        }
        return found;
    }

  private:
    QWidgetList offered() const {
        QWidgetList children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !child->isHidden()) children.append(child);
        }
        return children;
    }
};

// Whether the object is, or lies in, a control that its window hides.
bool inHiddenControl(const QObject* object) {
    for (const auto* widget = qobject_cast<const QWidget*>(object); widget && !widget->isWindow();
         widget = widget->parentWidget()) {
        const QWidget* parent = widget->parentWidget();
        if (!parent) break;
        if (const QVariant hidden = parent->property(ClientArea::kHiddenControls);
            hidden.isValid()) {
            return hidden.toStringList().contains(widget->objectName());
        }
    }
    return false;
}

QAccessible::UpdateHandler nextUpdateHandler = nullptr;

// Qt reports the changes of a hidden widget to assistive technology as of any other (a text set
// on it, its caret), though the widget is in no tree that a screen reader walks: such events
// stop here, before the platform's bridge. Qt calls this only while assistive technology is
// active, for an event whose source has a valid interface.
void passUnlessHidden(QAccessibleEvent* event) {
    const QAccessibleInterface* source = event->accessibleInterface();
    if (inHiddenControl(event->object()) || (source && inHiddenControl(source->object()))) return;
    if (nextUpdateHandler) {
        nextUpdateHandler(event);
        return;
    }
    // A table's interface has already taken in this change before the handler ran; handing it
    // on would apply it twice, and AT-SPI sends nothing for it.
    if (event->type() == QAccessible::TableModelChanged) return;
    // With no handler installed, Qt hands the event to the platform's bridge itself.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passUnlessHidden);
}

// A top-level window as assistive technology sees it: a frame, or a dialog that tells what it
// shows through its description.
class WindowAccessible final : public QAccessibleWidget {
  public:
    explicit WindowAccessible(QtWindow* window)
        : QAccessibleWidget(window, window->definition().role == WindowRole::Dialog
                                        ? QAccessible::Dialog
                                        : QAccessible::Window) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description && form()->definition().role == WindowRole::Dialog &&
            form()->accessibleDescription().isEmpty()) {
            return toQString(form()->dialogDescription());
        }
        return QAccessibleWidget::text(kind);
    }

  private:
    QtWindow* form() const { return static_cast<QtWindow*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<QtWindow*>(object)) return new WindowAccessible(window);
    if (auto* label = dynamic_cast<ClickableLabel*>(object)) return new LabelAccessible(label);
    if (auto* client = dynamic_cast<ClientArea*>(object)) return new ClientAccessible(client);
    return nullptr;
}

// Fusion marks the menu bar's active item only while its menu is open, and these items have
// none: the item that Alt, F10 or the mouse makes active is drawn as an open one is.
class MenuBarStyle final : public QProxyStyle {
  public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && (option->state & State_Selected) &&
            (option->state & State_Enabled)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem active = *item;
                active.state |= State_Sunken;
                QProxyStyle::drawControl(element, &active, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

void describe(QWidget& widget, const ControlDef& control) {
    if (!control.accessibleName.empty())
        widget.setAccessibleName(toQString(control.accessibleName));
    if (!control.accessibleDescription.empty()) {
        widget.setAccessibleDescription(toQString(control.accessibleDescription));
    }
}

}  // namespace

QtTextBox::QtTextBox(QtWindow& window, const ControlDef& definition)
    : window_(window), definition_(definition), edit_(new QLineEdit(window.centralWidget())) {
    edit_->setObjectName(toQString(definition.name));
    edit_->setText(toQString(definition.text));
    describe(*edit_, definition);
    // Only the user's edits come through here; the program's own raise the event in setText.
    QObject::connect(edit_, &QLineEdit::textEdited, edit_,
                     [this] { window_.deliver(definition_.name, Event::Change); });
}

Status QtTextBox::setText(std::string_view text) {
    if (!edit_ || window_.closed()) return kDisconnected;
    // The same text again leaves the box as it is: no repaint, no event for assistive
    // technology, the caret and selection kept. The change event is raised all the same.
    const QString value = toQString(text);
    if (edit_->text() != value) edit_->setText(value);
    raise(findHandler(window_.definition(), definition_.name, Event::Change), window_);
    return kOk;
}

Status QtTextBox::getText(std::string& text) const {
    if (!edit_ || window_.closed()) return kDisconnected;
    text = edit_->text().toStdString();
    return kOk;
}

QtLabel::QtLabel(QtWindow& window, const ControlDef& definition)
    : window_(window),
      definition_(definition),
      label_(new ClickableLabel(
          window.centralWidget(),
          [&window, name = definition.name] { window.deliver(name, Event::Click); },
          findHandler(window.definition(), definition.name, Event::Click) != nullptr)) {
    label_->setObjectName(toQString(definition.name));
    label_->setText(toQString(definition.text));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    describe(*label_, definition);
}

Status QtLabel::setCaption(std::string_view caption) {
    if (!label_ || window_.closed()) return kDisconnected;
    const QString previous = label_->text();
    const QString next = toQString(caption);
    label_->setText(next);
    applyFont();  // a stand-in face is fitted to the new caption
    if (previous != next) window_.captionChanged(label_, previous);
    return kOk;
}

void QtLabel::applyFont() {
    if (!definition_.font) return;
    const Font& requested = *definition_.font;
    QFont font = toQFont(requested);
    if (standsIn(requested, font.family().toStdString())) {
        const QSize box = label_->size();
        const QString caption = label_->text();
        font.setPointSizeF(fittingPoints(requested.points, [&](double points) {
            QFont trial = font;
            trial.setPointSizeF(points);
            const QRect needed = QFontMetrics(trial).boundingRect(QRect(0, 0, box.width(), 100000),
                                                                  Qt::TextWordWrap, caption);
            return needed.height() <= box.height() && needed.width() <= box.width();
        }));
    }
    label_->setFont(font);
}

QtWindow::QtWindow(const WindowDef& definition, double logicalDpi)
    : definition_(definition), dpi_(logicalDpi) {
    setAttribute(Qt::WA_DeleteOnClose);  // closed through the frame: gone, with its controls
    setObjectName(toQString(definition.name));
    setWindowTitle(toQString(definition.caption));
    setWindowIcon(iconOf(definition.icon));
    if (definition.newFields) fields_ = definition.newFields();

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
                auto box = std::make_unique<QtTextBox>(*this, control);
                widget = box->widget();
                textBoxes_.emplace(std::string(control.name), std::move(box));
                break;
            }
            case ControlKind::Label: {
                auto label = std::make_unique<QtLabel>(*this, control);
                widget = label->widget();
                widget->setFocusPolicy(Qt::NoFocus);
                labels_.emplace(std::string(control.name), std::move(label));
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
                labels_.at(std::string(control.name))->applyFont();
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
    applyColors();

    // The client area lies below the menu bar.
    const int menuHeight = menuBar()->isVisibleTo(this) ? menuBar()->sizeHint().height() : 0;
    resize(pixels(definition.clientWidth), pixels(definition.clientHeight) + menuHeight);
}

void QtWindow::applyColors() {
    const QPalette scheme = QApplication::palette();
    if (const auto background = colorOf(definition_.background, scheme)) {
        QPalette palette = centralWidget()->palette();
        palette.setColor(QPalette::Window, *background);
        centralWidget()->setPalette(palette);
        centralWidget()->setAutoFillBackground(true);
    }
    for (const ControlDef& control : definition_.controls) {
        const auto background = colorOf(control.background, scheme);
        if (control.kind != ControlKind::Label || !background) continue;
        QLabel* label = labels_.at(std::string(control.name))->widget();
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, *background);
        const Rgb text =
            readableTextColor(toRgb(scheme.color(QPalette::WindowText)), toRgb(*background));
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
    if (event->type() == QEvent::ApplicationPaletteChange) applyColors();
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

TextBox& QtWindow::textBox(std::string_view name) {
    return controlNamed(textBoxes_, name);
}

Label& QtWindow::label(std::string_view name) {
    return controlNamed(labels_, name);
}

std::string QtWindow::dialogDescription() const {
    return platform::dialogDescription(definition_, [this](const ControlDef& control) {
        const auto found = labels_.find(control.name);
        return found == labels_.end() ? std::string()
                                      : found->second->widget()->text().toStdString();
    });
}

void QtWindow::captionChanged(QLabel* label, const QString& previous) {
    // Qt tells only of the new name, which screen readers pass over for a label: the text is
    // replaced as one change, and a dialog's description, which holds it, changes with it.
    QAccessibleTextUpdateEvent replaced(label, 0, previous, label->text());
    QAccessible::updateAccessibility(&replaced);
    if (definition_.role == WindowRole::Dialog && QAccessible::isActive() &&
        !sendDescriptionChanged(this, QString::fromStdString(dialogDescription()))) {
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}

void QtWindow::deliver(std::string_view control, Event event) {
    dispatch(findHandler(definition_, control, event), *this);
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
    if (!definition.icon.empty() && iconOf(definition.icon).isNull()) return kResourceNotFound;
    for (const ControlDef& control : definition.controls) {
        if (control.kind == ControlKind::Image && !QFile::exists(pictureFile(control.picture, 1))) {
            return kResourceNotFound;
        }
    }
    return kOk;
}

Status QtForm::show() {
    if (!window_ || window_->closed()) {
        if (const Status found = QtWindow::resourcesFound(definition_); found.failed()) {
            return found;
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        window_ = new QtWindow(definition_, screen ? screen->logicalDotsPerInch() : kBaseDpi);
        if (QtBackend* backend = QtBackend::current()) backend->adopt(window_);
        const bool centred = definition_.startPosition == StartPosition::CenterScreen && screen;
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

QtBackend::QtBackend() : menuBarStyle_(std::make_unique<MenuBarStyle>()) {
    initResources();
    QAccessible::installFactory(accessibleFor);
    // Once for the program: a second backend finds it installed already.
    if (const auto previous = QAccessible::installUpdateHandler(passUnlessHidden);
        previous != passUnlessHidden) {
        nextUpdateHandler = previous;
    }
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

void QtBackend::reportError(const std::string& message) {
    for (const QPointer<QtWindow>& window : windows_) {
        if (window) window->stopTimers();
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Clock"), toQString(message),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("runtimeError"));
    box.exec();
}

void QtBackend::endRun(int exitStatus) {
    exitStatus_ = exitStatus;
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
