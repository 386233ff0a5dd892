#pragma once

// What the Qt backend's files share: conversions from the definitions' types, the pictures and
// icons the program carries, and the widgets of our own.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/definition.h"

namespace platform::qt {

QString toQString(std::string_view text);
Rgb toRgb(const QColor& colour);
// None for the default colour: the palette's own stays.
std::optional<QColor> colourOf(const Colour& colour, const QPalette& palette);
QFont toQFont(const Font& font);

// An icon in every size the program carries it; null for an unknown name.
QIcon iconOf(std::string_view name);
// The resource path of a picture's rendering at that scale.
QString pictureFile(std::string_view name, int scale);
// The rendering the screen's density calls for, marked with its scale, so that it is laid out
// at the picture's own size in logical pixels.
QPixmap pictureOf(std::string_view name, double devicePixelRatio);

// What assistive technology reports of a control, as its definition says.
void describe(QWidget& widget, const ControlDef& control);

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

}  // namespace platform::qt
