#pragma once

// Text boxes and labels on Qt: the toolkit's side of their operations.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace platform::qt {

class QtWindow;

class QtTextBox final : public TextBox {
  public:
    QtTextBox(QtWindow& window, const ControlDef& definition);
    QLineEdit* widget() const { return edit_; }

  protected:
    Status ready(std::string_view operation, std::string_view argument) const override;
    Status readText(std::string& text) const override;
    Status writeText(std::string_view text) override;

  private:
    QtWindow& window_;
    QPointer<QLineEdit> edit_;
};

class QtLabel final : public Label {
  public:
    QtLabel(QtWindow& window, const ControlDef& definition);
    QLabel* widget() const { return label_; }
    // The definition's font, a stand-in face sized to fit the caption.
    void applyFont();

  protected:
    Status ready(std::string_view operation, std::string_view argument) const override;
    Status readCaption(std::string& caption) const override;
    Status writeCaption(std::string_view caption) override;

  private:
    QtWindow& window_;
    QPointer<QLabel> label_;
};

}  // namespace platform::qt
