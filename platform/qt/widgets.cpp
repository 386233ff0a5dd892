/*
 * Turns the definitions' text, colours, fonts and resource names into Qt values, keeping no state
 * between calls. Icons and pictures are found by building a resource path from name and size or
 * scale; when no file matches, the caller gets a null icon or pixmap, not an error.
 */
#include "platform/qt/widgets.h"

#include <QFile>
#include <algorithm>

#include "platform/layout.h"
#include "platform/qt/colours.h"
#include "platform/qt/fonts.h"

namespace platform::qt {

namespace {

// Every size an icon comes in: 100 % and 200 % renderings of its frames.
constexpr int kIconSizes[] = {14, 16, 28, 32, 64};

QString iconFile(std::string_view name, int size) {
    return QStringLiteral(":/icons/%1-%2.png").arg(toQString(name)).arg(size);
}

}  // namespace

QString toQString(std::string_view text) {
    // The length is passed because a view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Rgb toRgb(const QColor& colour) {
    return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue())};
}

std::optional<QColor> colourOf(const Colour& colour, const QPalette& palette) {
    if (const auto* system = std::get_if<SystemColour>(&colour)) {
        return systemColour(system->index, palette);
    }
    if (const auto* rgb = std::get_if<Rgb>(&colour)) return QColor(rgb->red, rgb->green, rgb->blue);
    return std::nullopt;
}

QFont toQFont(const Font& font) {
    QFont qfont(chooseFamily(font));
    qfont.setPointSizeF(font.points);
    // Qt 6 takes weights from 1 to 1000, so a weight of 0 goes in as 1.
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    return qfont;
}

QIcon iconOf(std::string_view name) {
    QIcon icon;
    for (const int size : kIconSizes) {
        // Sizes not carried are skipped, so an unknown name leaves the icon null, which
        // QtWindow::resourcesFound tests for.
        if (QFile::exists(iconFile(name, size)))
            icon.addFile(iconFile(name, size), QSize(size, size));
    }
    return icon;
}

QString pictureFile(std::string_view name, int scale) {
    return scale == 1 ? QStringLiteral(":/pictures/%1.jpg").arg(toQString(name))
                      : QStringLiteral(":/pictures/%1@%2x.jpg").arg(toQString(name)).arg(scale);
}

QPixmap pictureOf(std::string_view name, double devicePixelRatio) {
    const int scale = renderingScale(devicePixelRatio);
    QPixmap picture(pictureFile(name, scale));
    if (picture.isNull())
        picture.load(pictureFile(name, 1));
    else
        picture.setDevicePixelRatio(scale);
    return picture;
}

void describe(QWidget& widget, const ControlDef& control) {
    // An empty field is not set, so what Qt itself reports for the widget stands.
    if (!control.accessibleName.empty())
        widget.setAccessibleName(toQString(control.accessibleName));
    if (!control.accessibleDescription.empty()) {
        widget.setAccessibleDescription(toQString(control.accessibleDescription));
    }
}

}  // namespace platform::qt
