#include "platform/qt/menu_bar.h"

#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace platform::qt {

namespace {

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

}  // namespace

std::unique_ptr<QStyle> makeMenuBarStyle() {
    return std::make_unique<MenuBarStyle>();
}

}  // namespace platform::qt
