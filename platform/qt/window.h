#pragma once

// A top-level window on Qt, built from its definition.

#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/layout.h"
#include "platform/qt/controls.h"
#include "platform/window.h"

namespace platform::qt {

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

}  // namespace platform::qt
