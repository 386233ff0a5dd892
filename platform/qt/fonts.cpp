#include <QFontDatabase>

#include "platform/qt/qt_backend.h"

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
    const QFontDatabase::WritingSystem script = writingSystemOf(font.charset);
    // Empty for a family that is not installed.
    const auto has = [&](const QString& family) {
        return QFontDatabase::writingSystems(family).contains(script);
    };
    QString requested =
        QString::fromUtf8(font.typeface.data(), static_cast<qsizetype>(font.typeface.size()));
    if (has(requested)) return requested;
    // Script faces that carry Cyrillic, in the spirit of a handwritten credit line.
    for (const QString& script : {QStringLiteral("Z003"), QStringLiteral("URW Chancery L"),
                                  QStringLiteral("TeX Gyre Chorus")}) {
        if (has(script)) return script;
    }
    // Fontconfig fills in what the default face lacks, so the text never shows as boxes.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

}  // namespace platform::qt
