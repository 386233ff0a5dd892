#include "platform/qt/accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>

#include "platform/qt/widgets.h"
#include "platform/qt/window.h"

namespace platform::qt {

namespace {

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

}  // namespace

void installAccessibility() {
    QAccessible::installFactory(accessibleFor);
    if (const auto previous = QAccessible::installUpdateHandler(passUnlessHidden);
        previous != passUnlessHidden) {
        nextUpdateHandler = previous;
    }
}

}  // namespace platform::qt
