/*
 * Wraps a line edit and a label, both children of the window's central widget, which deletes them.
 * User edits and clicks go out through the window's deliver, under the control's name. Reads and
 * writes go straight to the widget and rely on ready having returned kOk first.
 */
#include "platform/qt/controls.h"

#include <QFontMetrics>
#include <QLineEdit>

#include "platform/faces.h"
#include "platform/qt/widgets.h"
#include "platform/qt/window.h"

namespace platform::qt {

QtTextBox::QtTextBox(QtWindow& window, const ControlDef& definition)
    : TextBox(window, definition), window_(window), edit_(new QLineEdit(window.centralWidget())) {
    edit_->setObjectName(toQString(definition.name));
    edit_->setText(toQString(definition.text));
    describe(*edit_, definition);
    // Only the user's edits come through here; the layer delivers the program's own in setText.
    QObject::connect(edit_, &QLineEdit::textEdited, edit_,
                     [this] { window_.deliver(name(), Event::Change); });
}

// The QPointer turns null once Qt deletes the line edit; readText and writeText dereference it
// unchecked.
Status QtTextBox::ready(std::string_view, std::string_view) const {
    return edit_ && !window_.closing() ? kOk : kDisconnected;
}

Status QtTextBox::readText(std::string& text) const {
    text = edit_->text().toStdString();
    return kOk;
}

Status QtTextBox::writeText(std::string_view text) {
    edit_->setText(toQString(text));
    return kOk;
}

QtLabel::QtLabel(QtWindow& window, const ControlDef& definition)
    : Label(window, definition),
      window_(window),
      label_(new ClickableLabel(
          window.centralWidget(),
          [&window, name = definition.name] { window.deliver(name, Event::Click); },
          window.handles(definition.name, Event::Click))) {
    label_->setObjectName(toQString(definition.name));
    label_->setText(toQString(definition.text));
    // Without this, QLabel would guess the format and render a caption containing tags as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    describe(*label_, definition);
}

Status QtLabel::ready(std::string_view, std::string_view) const {
    return label_ && !window_.closing() ? kOk : kDisconnected;
}

Status QtLabel::readCaption(std::string& caption) const {
    caption = label_->text().toStdString();
    return kOk;
}

Status QtLabel::writeCaption(std::string_view caption) {
    // Taken before setText overwrites it, since captionChanged needs the old caption.
    const QString previous = label_->text();
    label_->setText(toQString(caption));
    applyFont();  // a stand-in face is fitted to the new caption
    window_.captionChanged(label_, previous);
    return kOk;
}

// Measures against the label's current size, so the label must have its final geometry first.
// Without a font in the definition the widget's own stays.
void QtLabel::applyFont() {
    if (!definition().font) return;
    const Font& requested = *definition().font;
    QFont font = toQFont(requested);
    if (standsIn(requested, font.family().toStdString())) {
        const QSize box = label_->size();
        const QString caption = label_->text();
        font.setPointSizeF(fittingPoints(requested.points, [&](double points) {
            QFont trial = font;
            trial.setPointSizeF(points);
            // The height of 100000 leaves wrapped text room to grow: in a box 80 by 30, two lines
            // totalling 32 fail on height. The width test catches a single word too long to wrap.
            const QRect needed = QFontMetrics(trial).boundingRect(QRect(0, 0, box.width(), 100000),
                                                                  Qt::TextWordWrap, caption);
            return needed.height() <= box.height() && needed.width() <= box.width();
        }));
    }
    label_->setFont(font);
}

}  // namespace platform::qt
