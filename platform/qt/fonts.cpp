#include "platform/qt/fonts.h"

#include <QFontDatabase>
#include <QList>
#include <string>
#include <string_view>

#include "platform/faces.h"

namespace platform::qt {

namespace {

QFontDatabase::WritingSystem writingSystemOf(int charset) {
    switch (charset) {
        case 204:
            return QFontDatabase::Cyrillic;
        case 161:
            return QFontDatabase::Greek;
        case 177:
            return QFontDatabase::Hebrew;
        case 178:
            return QFontDatabase::Arabic;
        default:
            return QFontDatabase::Latin;
    }
}

}  // namespace

QString chooseFamily(const Font& font) {
    // Empty for a family that is not installed.
    const auto installed = [](std::string_view face, int charset) {
        const QString family = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
        return QFontDatabase::writingSystems(family).contains(writingSystemOf(charset));
    };
    // Fontconfig fills in what the default face lacks, so the text never shows as boxes.
    const std::string fallback =
        QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
    return QString::fromStdString(chooseTypeface(font, installed, fallback));
}

}  // namespace platform::qt
