#pragma once

// The layer on Qt 6 Widgets: window objects, errors and the end of the run.

#include <QPointer>
#include <QStyle>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/layer.h"
#include "platform/qt/window.h"

namespace platform::qt {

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
