#pragma once

// The layer on Qt 6 Widgets.

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/faces.h"
#include "platform/layer.h"
#include "platform/layout.h"
#include "platform/tick_schedule.h"

namespace platform::qt {

class QtWindow;

// The colour Qt's palette gives for a window system colour number.
QColor systemColour(int index, const QPalette& palette);

// The installed family a font asks for, as the layer chooses it among the installed ones.
QString chooseFamily(const Font& font);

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

class QtWindow final : public QMainWindow, public Window {
  public:
    QtWindow(const WindowDef& definition, double logicalDpi);

    int pixels(int twips) const { return twipsToPixels(twips, dpi_); }
    // Whether the program carries the window's own pictures and icon.
    static Status resourcesFound(const WindowDef& definition);
    // What a dialog tells assistive technology it shows, with its labels' captions as they are.
    std::string dialogDescription() const;
    // Tells assistive technology that a label's caption is no longer the previous one.
    void captionChanged(QLabel* label, const QString& previous);
    // For good: no timer of the window is armed again.
    void stopTimers();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void addMenu();
    // The control's widget, for place(); none for a timer.
    QWidget* addControl(const ControlDef& control);
    QWidget* addLabel(const ControlDef& control);
    QWidget* addImage(const ControlDef& control);
    void addTimer(const ControlDef& control);
    void place(QWidget& widget, const ControlDef& control);
    void orderTabs(const std::vector<std::pair<const ControlDef*, QWidget*>>& placed);
    void applyColours();
    static void armTimer(QTimer& timer, std::chrono::nanoseconds wait);

    double dpi_;
    std::vector<QtLabel*> labels_;
    std::vector<QTimer*> timers_;
    bool timersStopped_ = false;
};

class QtForm final : public Form {
  public:
    explicit QtForm(const WindowDef& definition) : Form(definition) {}
    QtWindow* window() const { return window_; }

  protected:
    Status open() override;

  private:
    QPointer<QtWindow> window_;  // null until built, and again once the user closes it
};

class QtBackend final : public Backend {
  public:
    QtBackend();
    ~QtBackend() override;

    std::unique_ptr<Form> createForm(const WindowDef& definition) override;
    void endRun(int exitStatus) override;
    void stopTimers() override;
    void showError(std::string_view title, const std::string& message) override;

    // endRun's exit status.
    int endStatus() const { return endStatus_; }
    static QtBackend* current();
    // How menu bars are drawn: their active item highlighted.
    QStyle* menuBarStyle() const { return menuBarStyle_.get(); }
    void adopt(QtWindow* window) {
        std::erase_if(windows_, [](const QPointer<QtWindow>& gone) { return gone.isNull(); });
        windows_.emplace_back(window);
    }

  private:
    std::vector<QPointer<QtWindow>> windows_;
    std::unique_ptr<QStyle> menuBarStyle_;  // outlives every window: they are deleted first
    int endStatus_ = 0;
};

}  // namespace platform::qt
