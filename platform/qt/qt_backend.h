#pragma once

// The layer on Qt 6 Widgets.

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/layer.h"
#include "platform/policy.h"

namespace platform::qt {

class QtWindow;

// The colour Qt's palette gives for a window system colour number.
QColor systemColor(int index, const QPalette& palette);

// The installed family a font asks for, as the layer chooses it among the installed ones.
QString chooseFamily(const Font& font);

class QtTextBox final : public TextBox {
  public:
    QtTextBox(QtWindow& window, const ControlDef& definition);
    Status setText(std::string_view text) override;
    Status getText(std::string& text) const override;
    QLineEdit* widget() const { return edit_; }

  private:
    QtWindow& window_;
    const ControlDef& definition_;
    QPointer<QLineEdit> edit_;
};

class QtLabel final : public Label {
  public:
    QtLabel(QtWindow& window, const ControlDef& definition);
    Status setCaption(std::string_view caption) override;
    QLabel* widget() const { return label_; }
    // The definition's font, a stand-in face sized to fit the caption.
    void applyFont();

  private:
    QtWindow& window_;
    const ControlDef& definition_;
    QPointer<QLabel> label_;
};

class QtWindow final : public QMainWindow, public Window {
  public:
    QtWindow(const WindowDef& definition, double logicalDpi);

    std::string_view name() const override { return definition_.name; }
    TextBox& textBox(std::string_view name) override;
    Label& label(std::string_view name) override;

    const WindowDef& definition() const { return definition_; }
    int pixels(int twips) const { return twipsToPixels(twips, dpi_); }
    // What the window's own pictures and icon need; a missing one is kResourceNotFound.
    static Status resourcesFound(const WindowDef& definition);
    // Runs the handler bound to this event of a control, if any.
    void deliver(std::string_view control, Event event);
    // What a dialog tells assistive technology it shows, with its labels' captions as they are.
    std::string dialogDescription() const;
    // Tells assistive technology that a label's caption is no longer the previous one.
    void captionChanged(QLabel* label, const QString& previous);
    // For good: no timer of the window is armed again.
    void stopTimers();
    // Closed by the user; the deletion that follows may come later.
    bool closed() const { return closed_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    std::any& fieldsStorage() override { return fields_; }
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void applyColors();
    static void armTimer(QTimer& timer, std::chrono::nanoseconds wait);

    const WindowDef& definition_;
    double dpi_;
    std::map<std::string, std::unique_ptr<QtTextBox>, std::less<>> textBoxes_;
    std::map<std::string, std::unique_ptr<QtLabel>, std::less<>> labels_;
    std::vector<QTimer*> timers_;
    bool timersStopped_ = false;
    std::any fields_;
    bool closed_ = false;
};

class QtForm final : public Form {
  public:
    explicit QtForm(const WindowDef& definition) : definition_(definition) {}
    Status show() override;
    QtWindow* window() const { return window_; }

  private:
    const WindowDef& definition_;
    QPointer<QtWindow> window_;  // null until built, and again once the user closes it
};

class QtBackend final : public Backend {
  public:
    QtBackend();
    ~QtBackend() override;

    std::unique_ptr<Form> createForm(const WindowDef& definition) override;
    void reportError(const std::string& message) override;
    void endRun(int exitStatus) override;

    int exitStatus() const { return exitStatus_; }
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
    int exitStatus_ = 0;
};

}  // namespace platform::qt
