// Both windows on real Qt widgets: the offscreen platform, and a real X server under Xvfb.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "about/about_window.h"
#include "clock/clock_window.h"
#include "double/fake_platform.h"
#include "platform/contrast.h"
#include "platform/qt/backend.h"
#include "program_state.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Tests the condition before it waits, so one that already holds returns without running the event
// loop. Otherwise qWait runs the loop in steps of 5 ms, which is what lets the window's timer
// fire; a test that only slept would see no tick. Returns false once the timeout has passed.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

// A string_view need not end in a null, so the length is passed along.
QString q(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Visibility is part of the match because a closed window can stay among the top-level widgets
// until its deferred deletion runs. Returns null when no visible window has the name.
QWidget* shownWindow(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible()) return widget;
    }
    return nullptr;
}

// Uses the same match as shownWindow, but counts, so that a second window of the same name is
// noticed.
int shownWindows(const QString& name) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->objectName() == name && widget->isVisible();
    }
    return count;
}

// The fixture the window tests share. A test pushes wall-clock readings first, then calls
// startClock, and from there either waits with waitFor or runs the whole loop with runLoop. The
// order matters: building the clock window already reads the clock to arm its timer.
class Widgets : public testing::Test {
  protected:
    void SetUp() override { platform::installBackend(&backend); }
    // The palette belongs to the whole application, so one set by a ColourSchemes test would
    // otherwise carry over into the next test.
    void TearDown() override { QApplication::setPalette(QPalette()); }

    double dpi() const { return QGuiApplication::primaryScreen()->logicalDotsPerInch(); }

    QWidget* startClock() {
        // The fixture's startup pointer is handed over here and outlives the test body; the tests
        // themselves work on the plain widget found by its name, which is null if the window did
        // not show.
        platform::showStartupWindow(clockwindow::form1(), startup);
        return shownWindow(q(clockwindow::kForm1));
    }
    // Runs the event loop as main does, with the steps queued on it; its exit status.
    int runLoop(const std::function<void()>& steps, int timeoutMs = 5000) {
        // A zero timeout queues the steps, so they run only once exec below has started, and a
        // quit they cause finds a loop to end.
        QTimer::singleShot(0, steps);
        // This loop's own: a loop that ended sooner leaves no timeout to end a later one.
        QTimer timeout;
        timeout.setSingleShot(true);
        // Status 99 marks a loop that nothing ended in time: a test expecting 0 then fails instead
        // of hanging.
        QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        timeout.start(timeoutMs);
        return QApplication::exec();
    }
    QAction* menuItem(QWidget* window, std::string_view name) {
        // Found by object name among the window's descendants; null if there is none.
        return window->findChild<QAction*>(q(name));
    }
    // trigger() runs the item's handler before it returns, so the About window can be looked up
    // straight afterwards.
    void chooseAbout(QWidget* clock) { menuItem(clock, clockwindow::kAboutItem)->trigger(); }

    // Members are destroyed in reverse order: the clock, the startup form, then the About window
    // held through ProgramState, and the backend last. Moving the backend down would take it away
    // while windows made through it still exist.
    platform::qt::QtBackend backend;
    ProgramState program;
    std::unique_ptr<platform::Form> startup;
    fake::ScriptedClock clock;
};

TEST_F(Widgets, ClockWindowIsBuiltFromItsDefinition) {
    // The wall clock at 10:20:16.437 when the window is built.
    clock.push(2026, 12, 18, 10, 20, 16, 437);
    clock.push(2026, 12, 18, 10, 20, 21);
    QWidget* form = startClock();
    ASSERT_NE(form, nullptr);
    auto* window = static_cast<QMainWindow*>(form);
    EXPECT_EQ(window->windowTitle(), "Form1");
    EXPECT_FALSE(window->windowIcon().isNull());

    const auto* text1 = form->findChild<QLineEdit*>(q(clockwindow::kTimeBox));
    const auto* text2 = form->findChild<QLineEdit*>(q(clockwindow::kDateBox));
    const auto* text3 = form->findChild<QLineEdit*>(q(clockwindow::kHiddenBox));
    EXPECT_TRUE(text1->isVisible());
    EXPECT_TRUE(text2->isVisible());
    EXPECT_FALSE(text3->isVisible());
    EXPECT_FALSE(text1->isReadOnly());
    // The tab order leads from the time field straight to the date field.
    EXPECT_EQ(text1->nextInFocusChain(), text2);

    const QList<QAction*> items = window->menuBar()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Exit");
    EXPECT_EQ(items[1]->text(), "About");
    for (const QAction* item : items) {
        EXPECT_EQ(item->menu(), nullptr);
        EXPECT_TRUE(item->shortcut().isEmpty());
        EXPECT_FALSE(item->isCheckable());
    }

    const auto* timer = form->findChild<QTimer*>(q(clockwindow::kTimer));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // One shot, armed for the tenth 10:20:16.500 and the margin past it, in whole ms rounded up.
    EXPECT_TRUE(timer->isSingleShot());
    // From 16.437 to 16.500 is 63 ms; the margin of 0.1 ms makes 63.1, rounded up to 64. Rounded
    // down, the timer could fire before the tenth.
    EXPECT_EQ(timer->interval(), 64);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
}

TEST_F(Widgets, AtNinetySixDpiFifteenTwipsMakeOnePixel) {
    // The pixel figures below hold at 96 dpi only, where an inch of 1440 twips makes 96 pixels:
    // 2700 twips are 180 and 1800 are 120.
    if (std::abs(dpi() - 96.0) > 0.01) GTEST_SKIP() << "screen at " << dpi() << " dpi";
    clock.push(2026, 12, 18, 10, 20, 21);
    QWidget* form = startClock();
    EXPECT_EQ(static_cast<QMainWindow*>(form)->centralWidget()->size(), QSize(180, 120));
    EXPECT_EQ(form->findChild<QLineEdit*>(q(clockwindow::kTimeBox))->geometry(),
              QRect(8, 40, 81, 25));
}

TEST_F(Widgets, ScalesToTheScreensDpi) {
    // Qt lays out in device-independent pixels at the logical DPI and scales those by the
    // screen's device pixel ratio: the window's real pixels follow the screen's DPI.
    const QByteArray expected = qgetenv("CLOCK_TEST_DPI");
    // The variable carries the real density the run was set up for: a logical 96 dpi at a device
    // pixel ratio of 1.5 is 144. Without it there is nothing to compare with.
    if (expected.isEmpty()) GTEST_SKIP() << "run with a scale factor and CLOCK_TEST_DPI set";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_DOUBLE_EQ(screen->logicalDotsPerInch() * screen->devicePixelRatio(),
                     expected.toDouble());
    clock.push(2026, 12, 18, 10, 20, 21);
    const QWidget* client = static_cast<QMainWindow*>(startClock())->centralWidget();
    const int dpi = expected.toInt();
    // At 144 dpi this asks for 270 by 180 real pixels, which is the client's 180 by 120 logical
    // pixels times 1.5.
    EXPECT_EQ(QSizeF(client->size()) * client->devicePixelRatioF(),
              QSizeF(2700.0 * dpi / 1440, 1800.0 * dpi / 1440));
}

TEST_F(Widgets, TicksFillTheFieldsAndReplaceTypedText) {
    clock.push(2026, 12, 18, 10, 20, 21);
    QWidget* form = startClock();
    auto* text1 = form->findChild<QLineEdit*>(q(clockwindow::kTimeBox));
    auto* text2 = form->findChild<QLineEdit*>(q(clockwindow::kDateBox));
    // The fields are filled by a tick, so the event loop has to run before they can be read.
    ASSERT_TRUE(waitFor([&] { return text1->text() == "10:20:21"; }));
    EXPECT_EQ(text2->text(), "18.12.26");
    EXPECT_EQ(form->findChild<QLineEdit*>(q(clockwindow::kHiddenBox))->text(), "10:20:21");

    text1->setFocus();
    QTest::keyClicks(text1, "typed by hand");
    EXPECT_THAT(text1->text().toStdString(), testing::HasSubstr("typed by hand"));
    // A new second is pushed so that the text awaited below can only come from a tick after the
    // typing, not from the one before it.
    clock.push(2026, 12, 18, 10, 20, 22);
    ASSERT_TRUE(waitFor([&] { return text1->text() == "10:20:22"; }));
    EXPECT_EQ(shownWindows(q(clockwindow::kForm1)), 1);
}

TEST_F(Widgets, EndsByItselfAtTheQuarterMinuteMark) {
    clock.push(2026, 12, 18, 10, 20, 14, 900);
    QWidget* form = startClock();
    QPointer<QWidget> watched = form;
    // Pushed from inside the running loop: until then the clock stands at 14.900, which does not
    // end the run, and the next tick reads 15.000, which does.
    const int status = runLoop([&] { clock.push(2026, 12, 18, 10, 20, 15, 0); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shownWindows(q(clockwindow::kForm1)), 0);
    // With no loop running any more, a pending deleteLater has to be sent by hand before the
    // pointer can turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(Widgets, ExitEndsTheRunWithStatusZero) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    EXPECT_EQ(runLoop([&] { menuItem(form, clockwindow::kExitItem)->trigger(); }), 0);
    EXPECT_EQ(shownWindows(q(clockwindow::kForm1)), 0);
}

TEST_F(Widgets, ClosingTheClockWindowThroughItsFrameEndsTheRun) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QPointer<QWidget> form = startClock();
    EXPECT_EQ(runLoop([&] { form->close(); }), 0);
    // No deferred deletion is sent by hand here, so the window must be gone by the time the loop
    // returns.
    EXPECT_TRUE(form.isNull());
}

TEST_F(Widgets, AnUntrappedErrorIsShownThenEndsTheRun) {
    // These definitions are static because the window built from them lives on in the fixture's
    // startup pointer after the test body's own locals are gone.
    static const platform::ControlDef controls[] = {
        {.name = "Timer1", .kind = platform::ControlKind::Timer, .intervalMs = 100}};
    static const platform::Binding bindings[] = {
        {"Timer1", platform::Event::Tick, [](platform::Window&) {
             platform::check(platform::Status{0x80070005u}, "Text1", "TextBox");
         }}};
    static const platform::WindowDef failing{.name = "Failing",
                                             .caption = "Failing",
                                             .clientWidth = 1500,
                                             .clientHeight = 1500,
                                             .controls = controls,
                                             .bindings = bindings};
    clock.push(2026, 12, 18, 10, 20, 16);
    platform::showStartupWindow(failing, startup);
    QString shown;
    QString title;
    // The error box is modal and blocks the tick that raised it, so the code after runLoop cannot
    // reach it. A repeating timer still fires inside the box's own loop; it finds no modal widget
    // until the box is up, then copies the texts and accepts it so the run can go on to its end.
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            title = box->windowTitle();
            box->accept();
        }
    });
    reader.start(20);
    EXPECT_EQ(runLoop([] {}), platform::kErrorExitStatus);
    EXPECT_EQ(shown, "Run-time error 0x80070005\nObject: Text1\nInterface: TextBox");
    EXPECT_EQ(title, "Clock");
}

TEST_F(Widgets, AboutWindowIsBuiltFromItsDefinition) {
    clock.push(2026, 12, 18, 10, 20, 16);
    chooseAbout(startClock());
    QWidget* about = shownWindow(q(about::kForm2));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About");
    // QMainWindow::menuBar() makes an empty bar where there is none, so visibility is what tells,
    // not a null pointer.
    EXPECT_FALSE(static_cast<QMainWindow*>(about)->menuBar()->isVisible());
    EXPECT_FALSE(about->windowIcon().isNull());
    // 14, 16 and 32 px, and the 200 % renderings of 14 and 32.
    EXPECT_EQ(about->windowIcon().availableSizes().size(), 5);

    const auto* image = about->findChild<QLabel*>(q(about::kPicture));
    // Its own size in logical pixels at every scale: at 96 dpi the 60x70 picture as it is, on a
    // denser screen the rendering with twice the pixels, decoded by Qt's own JPEG reader.
    const QPixmap picture = image->pixmap();
    EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(60, 70));
    // Any ratio above one takes the larger rendering. At 1.25 the pixmap has 120x140 pixels and a
    // ratio of its own of 2, which still gives 60x70 logical pixels.
    const int scale = image->devicePixelRatioF() > 1.0 ? 2 : 1;
    EXPECT_EQ(picture.size(), QSize(60 * scale, 70 * scale));
    EXPECT_FALSE(image->hasScaledContents());
    EXPECT_EQ(image->frameShape(), QFrame::NoFrame);

    // The labels as their definition asks; where they lie is the contract's.
    for (const platform::ControlDef& control : about::form2().controls) {
        // Only labels are compared, so the picture and any control of another kind are passed
        // over.
        if (control.kind != platform::ControlKind::Label) continue;
        SCOPED_TRACE(std::string(control.name));
        const auto* label = about->findChild<QLabel*>(QString::fromUtf8(control.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), control.text);
        EXPECT_TRUE(label->wordWrap());
        // The font is optional in a definition; this stops the test before the dereference below.
        ASSERT_TRUE(control.font);
        const platform::Font& requested = *control.font;
        EXPECT_EQ(label->property("typeface").toString().toStdString(), requested.typeface);
        EXPECT_EQ(label->property("charset").toInt(), requested.charset);
        EXPECT_EQ(label->font().weight(), QFont::Normal);
        EXPECT_FALSE(label->font().underline() || label->font().strikeOut());
        // The face actually used carries Cyrillic.
        const QString used = QFontInfo(label->font()).family();
        EXPECT_TRUE(QFontDatabase::writingSystems(used).contains(QFontDatabase::Cyrillic))
            << used.toStdString();
        const QString face = QString::fromUtf8(requested.typeface);
        if (QFontDatabase::writingSystems(face).isEmpty()) {
            EXPECT_TRUE(used.startsWith("Z003")) << used.toStdString();  // installed by the set-up
        }
        // The requested size, or a stand-in face made smaller until the whole caption fits.
        if (used.startsWith(face)) {
            EXPECT_DOUBLE_EQ(label->font().pointSizeF(), requested.points);
        } else {
            EXPECT_LE(label->font().pointSizeF(), requested.points);
            EXPECT_GE(label->font().pointSizeF(),
                      requested.points * platform::kSmallestStandInScale);
        }
        // The rectangle has the label's width but far more height than needed, so only the width
        // makes lines wrap. What comes back is the height of the wrapped caption, which must fit
        // the label or its last line would be cut off.
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
        EXPECT_LE(needed.height(), label->height());
        EXPECT_TRUE(QFontMetrics(label->font()).inFontUcs4(U'Т'));
    }
}

TEST(Picture, TheTwiceRenderingIsTheSameDrawing) {
    const QImage normal(QStringLiteral(":/pictures/aboutpicture.jpg"));
    const QImage twice(QStringLiteral(":/pictures/aboutpicture@2x.jpg"));
    ASSERT_EQ(twice.size(), QSize(120, 140));
    // The larger drawing is scaled smoothly to the normal size and brought to the same pixel
    // format, so the two can be compared pixel by pixel.
    const QImage down = twice.scaled(normal.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(normal.format());
    // Sums the absolute differences of red, green and blue. At 60x70 that is 12,600 samples, so
    // the sum must stay below 75,600 for the mean to be under 6 of 255.
    double difference = 0;
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            const QColor a = normal.pixelColor(x, y);
            const QColor b = down.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue());
        }
    }
    // Mean over every channel of every pixel: resampling noise, not another picture.
    EXPECT_LT(difference / (normal.width() * normal.height() * 3), 6.0);
}

TEST_F(Widgets, AboutTwiceKeepsOneWindowAndACreditClickShortensIt) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    chooseAbout(form);
    QWidget* about = shownWindow(q(about::kForm2));
    // Minimised first, so the second About command has to bring the same window back and not
    // merely leave it alone.
    about->showMinimized();
    chooseAbout(form);
    EXPECT_EQ(shownWindows(q(about::kForm2)), 1);
    EXPECT_EQ(shownWindow(q(about::kForm2)), about);
    EXPECT_FALSE(about->isMinimized());

    auto* credit = about->findChild<QLabel*>(q(about::kCreditLabel));
    QTest::mouseClick(credit, Qt::LeftButton);
    EXPECT_EQ(credit->text(), "Программа часы");
    // A second click finds the text already shortened and must leave it as it is.
    QTest::mouseClick(credit, Qt::LeftButton);
    EXPECT_EQ(credit->text(), "Программа часы");
    QTest::mouseClick(about->findChild<QLabel*>(q(about::kVersionLabel)), Qt::LeftButton);
    EXPECT_EQ(about->findChild<QLabel*>(q(about::kVersionLabel))->text(), "Версия 1.1");

    about->close();
    EXPECT_EQ(shownWindows(q(about::kForm2)), 0);
    chooseAbout(form);  // at once, before the closed window is deleted
    ASSERT_EQ(shownWindows(q(about::kForm2)), 1);
    // The full caption is back: the shortened text goes with the closed window and is not carried
    // into the new one.
    EXPECT_EQ(shownWindow(q(about::kForm2))->findChild<QLabel*>(q(about::kCreditLabel))->text(),
              "Программа часы создана Тальверином");
}

TEST_F(Widgets, ExitAndTheStopRuleCloseTheAboutWindowToo) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    chooseAbout(form);
    EXPECT_EQ(runLoop([&] { menuItem(form, clockwindow::kExitItem)->trigger(); }), 0);
    EXPECT_EQ(shownWindows(q(about::kForm2)) + shownWindows(q(clockwindow::kForm1)), 0);

    // The first run's windows are cleared and the backend is installed afresh, as SetUp does, so
    // that the second half starts a run of its own after one that has ended.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::installBackend(&backend);
    clock.push(2026, 12, 18, 10, 20, 16);
    form = startClock();
    chooseAbout(form);
    // Second 30 is another quarter-minute mark; this time the stop rule, not the Exit item, must
    // close both windows.
    EXPECT_EQ(runLoop([&] { clock.push(2026, 12, 18, 10, 20, 30); }), 0);
    EXPECT_EQ(shownWindows(q(about::kForm2)) + shownWindows(q(clockwindow::kForm1)), 0);
}

TEST_F(Widgets, ClosingTheClockWindowLeavesTheAboutWindowWorking) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    chooseAbout(form);
    int readsAfterClose = -1;
    const int status = runLoop([&] {
        form->close();
        // Counted after the close, so that any reading made while closing is not taken for a later
        // tick.
        readsAfterClose = clock.reads;
        // 300 ms is three timer intervals, while a wait lasts at most one and a half, so a timer
        // still running would have read the clock by then. The references captured stay valid
        // because runLoop has not returned yet.
        QTimer::singleShot(300, [&] {
            EXPECT_EQ(clock.reads, readsAfterClose);  // no tick without the clock window
            QWidget* about = shownWindow(q(about::kForm2));
            // A failed ASSERT leaves only this lambda. The About window then stays open, and the
            // loop runs into its timeout and returns 99, so the test still fails.
            ASSERT_NE(about, nullptr);
            auto* credit = about->findChild<QLabel*>(q(about::kCreditLabel));
            QTest::mouseClick(credit, Qt::LeftButton);
            EXPECT_EQ(credit->text(), "Программа часы");
            // This was the last window open, so closing it must end the loop with status 0.
            about->close();
        });
    });
    EXPECT_EQ(status, 0);
}

TEST_F(Widgets, OddInputTypedOrPastedIntoTheFieldsIsReplacedAtTheNextTick) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    auto* text1 = form->findChild<QLineEdit*>(q(clockwindow::kTimeBox));
    auto* text2 = form->findChild<QLineEdit*>(q(clockwindow::kDateBox));
    // Awkward input: 32,768 digits, one more than a QLineEdit's default maximum length;
    // right-to-left text with direction marks; emoji built from several code points; control
    // characters; and half a surrogate pair followed by a noncharacter, put together from QChar
    // because UTF-8 cannot hold it.
    const QString inputs[] = {
        QString(32 * 1024, QLatin1Char('9')),
        QString::fromUtf8("שלום עולם ‏مرحبا‏"),
        QString::fromUtf8("⏰🕰️👍🏽‍"),
        QString::fromUtf8("\t\x01\x1b[31m\r\n\x7f"),
        QString(QChar(0xD800)) + QChar(0xFFFF),
    };
    int second = 17;
    for (const QString& input : inputs) {
        for (QLineEdit* field : {text1, text2}) {
            field->selectAll();
            field->insert(input);  // as a paste: the user's edit
        }
        clock.push(2026, 12, 18, 10, 20, second);
        // Each input gets a second of its own, 17 to 21, so a match cannot be left over from the
        // input before. The numbers need no leading zero and stay short of 30, where the run would
        // end.
        const QString expected = QStringLiteral("10:20:%1").arg(second++);
        ASSERT_TRUE(waitFor([&] { return text1->text() == expected; }));
        EXPECT_EQ(text2->text(), "18.12.26");
    }
}

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
  public:
    // The filter needs no removal: Qt drops it from the widget when this object is destroyed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        // False lets the event go on, so the widget still paints as usual.
        return false;
    }
};

TEST_F(Widgets, TheSameTextAgainLeavesTheFieldUntouchedAndTheStopRuleStillRuns) {
    clock.push(2026, 12, 18, 10, 20, 21);
    QWidget* form = startClock();
    // The form is both a QWidget and a platform::Window, two unrelated bases, so only dynamic_cast
    // can cross from one to the other. Cast to a reference, it throws if the form is not both.
    auto& window = dynamic_cast<platform::Window&>(*form);
    form->findChild<QTimer*>(q(clockwindow::kTimer))
        ->stop();  // the ticks below are given one by one
    // This first tick fills the fields; the five counted below then find the same texts already
    // there.
    platform::deliver(clockwindow::onTick, window);
    auto* text1 = form->findChild<QLineEdit*>(q(clockwindow::kTimeBox));
    auto* text2 = form->findChild<QLineEdit*>(q(clockwindow::kDateBox));
    ASSERT_EQ(text2->text(), "18.12.26");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));

    text2->setFocus();          // as the user does, to select the month in the date field
    text2->setSelection(3, 2);  // "12", the caret after it
    // Outstanding paints are worked off before the counter is attached, or they would be counted
    // as the ticks' own.
    QApplication::processEvents();
    QSignalSpy dateChanged(text2, &QLineEdit::textChanged);
    QSignalSpy timeChanged(text1, &QLineEdit::textChanged);
    // The time field has no caret blinking in it: any paint would be the tick's.
    const PaintCounter timePaints(text1);
    const int readsBefore = clock.reads;
    for (int tick = 0; tick < 5; ++tick) {
        platform::deliver(clockwindow::onTick, window);
        QApplication::processEvents();
    }
    EXPECT_EQ(dateChanged.count(), 0);
    EXPECT_EQ(timeChanged.count(), 0);
    EXPECT_EQ(timePaints.paints, 0);
    // The silent signals alone would not prove the field was left alone: QLineEdit::setText with
    // an equal text emits no textChanged, yet clears the selection and moves the caret. "18.12.26"
    // has "12" at 3, and the caret after it is at 5.
    EXPECT_EQ(text2->selectedText(), "12");
    EXPECT_EQ(text2->selectionStart(), 3);
    EXPECT_EQ(text2->cursorPosition(), 5);
    // One reading for the tick and four for the stop rule, which Text3's change event ran.
    EXPECT_EQ(clock.reads - readsBefore, 5 * 5);

    // Only the second changes, so the time field alone is written; the date keeps its text and its
    // selection.
    clock.push(2026, 12, 18, 10, 20, 22);
    platform::deliver(clockwindow::onTick, window);
    EXPECT_EQ(timeChanged.count(), 1);
    EXPECT_EQ(text1->text(), "10:20:22");
    EXPECT_EQ(dateChanged.count(), 0);
    EXPECT_EQ(text2->selectedText(), "12");

    text2->selectAll();
    text2->insert("typed");  // the user's own edit is replaced at the next tick
    platform::deliver(clockwindow::onTick, window);
    EXPECT_EQ(text2->text(), "18.12.26");
}

QAccessibleInterface* accessible(QObject* object) {
    // Qt keeps the interface in its own cache and owns it, so callers must not delete it.
    return QAccessible::queryAccessibleInterface(object);
}

TEST_F(Widgets, AssistiveTechnologyGetsTheFieldsByNameAndNotTheHiddenOne) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    EXPECT_EQ(
        accessible(form->findChild<QLineEdit*>(q(clockwindow::kDateBox)))->text(QAccessible::Name),
        "Date");
    EXPECT_EQ(
        accessible(form->findChild<QLineEdit*>(q(clockwindow::kTimeBox)))->text(QAccessible::Name),
        "Time");

    QAccessibleInterface* client = accessible(static_cast<QMainWindow*>(form)->centralWidget());
    QStringList offered;
    // The children are walked both ways: child(i) and indexOfChild have to agree, or a screen
    // reader stepping from one sibling to the next would lose its place. The hidden field exists
    // as a widget but must be missing from both.
    for (int i = 0; i < client->childCount(); ++i) {
        QAccessibleInterface* child = client->child(i);
        offered << child->object()->objectName();
        EXPECT_EQ(client->indexOfChild(child), i);
    }
    EXPECT_EQ(offered, QStringList({"Text1", "Text2"}));
    EXPECT_EQ(
        client->indexOfChild(accessible(form->findChild<QLineEdit*>(q(clockwindow::kHiddenBox)))),
        -1);
}

// Stands for the platform's bridge to assistive technology: what Qt's update handler hands on.
std::vector<std::pair<QString, QAccessible::Event>> handedOn;

// Qt takes a plain function pointer as update handler, so this cannot capture anything and has to
// record into a global. An event without an interface is recorded under an empty name.
void recordHandedOn(QAccessibleEvent* event) {
    const QAccessibleInterface* source = event->accessibleInterface();
    handedOn.emplace_back(source ? source->object()->objectName() : QString(), event->type());
}

TEST_F(Widgets, NoEventOfTheHiddenFieldReachesAssistiveTechnology) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    // While assistive technology listens, Qt calls the installed handler with each event; here
    // none listens, so the test calls it as Qt would.
    const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
    // Installing a handler returns the one before it, so putting in null reads the current one and
    // this line puts it back.
    QAccessible::installUpdateHandler(handler);
    ASSERT_NE(handler, nullptr);
    // The handler found must not be the recorder main installed: the backend has put its own in
    // front, and that is the one under test.
    ASSERT_NE(handler, recordHandedOn);

    // Drops what building the window, or an earlier test, has already recorded.
    handedOn.clear();
    // Both fields send the same five events, the hidden one first. Only the second field's may
    // arrive, which shows that the handler sorts by field and does not simply swallow a kind of
    // event.
    for (const char* name : {"Text3", "Text2"}) {
        auto* field = form->findChild<QLineEdit*>(name);
        QAccessibleTextUpdateEvent text(field, 0, "10:20:16", "10:20:17");
        QAccessibleTextCursorEvent caret(field, 8);
        QAccessibleEvent renamed(field, QAccessible::NameChanged);
        QAccessible::State disabled;
        disabled.disabled = true;
        QAccessibleStateChangeEvent state(field, disabled);
        QAccessibleEvent focus(accessible(field), QAccessible::Focus);  // by interface, no object
        for (QAccessibleEvent* event :
             std::initializer_list<QAccessibleEvent*>{&text, &caret, &renamed, &state, &focus}) {
            handler(event);
        }
    }
    using testing::Pair;
    EXPECT_THAT(handedOn, testing::ElementsAre(Pair("Text2", QAccessible::TextUpdated),
                                               Pair("Text2", QAccessible::TextCaretMoved),
                                               Pair("Text2", QAccessible::NameChanged),
                                               Pair("Text2", QAccessible::StateChanged),
                                               Pair("Text2", QAccessible::Focus)));
}

TEST_F(Widgets, AssistiveTechnologyReadsTheAboutWindowAndClicksTheCreditLine) {
    clock.push(2026, 12, 18, 10, 20, 16);
    chooseAbout(startClock());
    QWidget* about = shownWindow(q(about::kForm2));
    ASSERT_NE(about, nullptr);
    QAccessibleInterface* picture = accessible(about->findChild<QLabel*>(q(about::kPicture)));
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Description), "Ноутбук, глобус и мобильный телефон");

    struct Expected {
        const char* name;
        const char* caption;
        bool clickable;
    };
    for (const Expected& e : {Expected{"Label1", "Программа часы создана Тальверином", true},
                              Expected{"Label2", "Версия 1.1", false}}) {
        SCOPED_TRACE(e.name);
        QAccessibleInterface* label = accessible(about->findChild<QLabel*>(e.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->role(), QAccessible::StaticText);
        EXPECT_EQ(label->text(QAccessible::Name), QString::fromUtf8(e.caption));
        QAccessibleTextInterface* text = label->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(e.caption));
        // Asks for a part of the text, not just the whole: the first nine characters are
        // "Программа" in one caption and "Версия 1." in the other.
        EXPECT_EQ(text->text(0, 9), QString::fromUtf8(e.caption).left(9));
        QAccessibleActionInterface* actions = label->actionInterface();
        ASSERT_NE(actions, nullptr);
        // Only the credit line offers the press action; the version label must not announce itself
        // as something to click.
        EXPECT_EQ(actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
                  e.clickable);
    }

    QAccessibleInterface* credit = accessible(about->findChild<QLabel*>(q(about::kCreditLabel)));
    credit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(about->findChild<QLabel*>(q(about::kCreditLabel))->text(), "Программа часы");
    EXPECT_EQ(credit->text(QAccessible::Name), "Программа часы");
    // Characters are counted, not bytes: 9 + 1 + 4 make 14, where the same text takes 27 bytes in
    // UTF-8.
    EXPECT_EQ(credit->textInterface()->characterCount(), 14);
    QAccessibleInterface* version = accessible(about->findChild<QLabel*>(q(about::kVersionLabel)));
    version->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(about->findChild<QLabel*>(q(about::kVersionLabel))->text(), "Версия 1.1");
}

// A screen reader that presses the credit line after the About window was closed, before the
// event loop has run again to delete it: the press goes nowhere, and the program runs on.
TEST_F(Widgets, TheCreditLinesActionAfterTheAboutWindowClosedDoesNothing) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    chooseAbout(form);
    QWidget* about = shownWindow(q(about::kForm2));
    ASSERT_NE(about, nullptr);
    auto* credit = about->findChild<QLabel*>(q(about::kCreditLabel));
    QAccessibleInterface* accessibleCredit = accessible(credit);
    ASSERT_NE(accessibleCredit, nullptr);
    QString reported;
    QTimer reader;  // an error box, were one shown, is read and closed
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            reported = box->text();
            box->accept();
        }
    });
    reader.start(20);

    about->close();
    // The label and its interface still exist here, since no event loop has run since the close,
    // so the press does reach them.
    accessibleCredit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(credit->text(), "Программа часы создана Тальверином");
    EXPECT_FALSE(platform::runEnded());
    EXPECT_EQ(reported, "");
    EXPECT_EQ(runLoop([&] { menuItem(form, clockwindow::kExitItem)->trigger(); }), 0);
    // Looked at again after the loop has run, because the reader's timer fires only inside a loop
    // and a box put up late would be missed above.
    EXPECT_EQ(reported, "");
}

// The share of a menu item's pixels in the highlight colour.
double highlighted(QMenuBar* bar, QAction* item) {
    // grab() paints the item's rectangle into a picture, so the result shows what is drawn and not
    // only which action the bar holds active. Only pixels exactly in the highlight colour count;
    // the item's lettering does not, which is why the tests ask for more than 0.3 and not for
    // nearly 1.
    const QImage picture = bar->grab(bar->actionGeometry(item)).toImage();
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) count += picture.pixelColor(x, y) == highlight;
    }
    return static_cast<double>(count) / (picture.width() * picture.height());
}

struct MenuKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    friend void PrintTo(const MenuKey& k, std::ostream* out) { *out << k.name; }
};

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in
// testing::Test a second time.
class MenuKeys : public Widgets, public testing::WithParamInterface<MenuKey> {};

TEST_P(MenuKeys, TheKeyActivatesTheMenuBarWithItsItemHighlightedAndReturnChoosesIt) {
    clock.push(2026, 12, 18, 10, 20, 16);
    auto* form = static_cast<QMainWindow*>(startClock());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QMenuBar* bar = form->menuBar();
    QAction* exit = menuItem(form, clockwindow::kExitItem);
    QAction* about = menuItem(form, clockwindow::kAboutItem);
    // The starting point: nothing is highlighted, so the share found after the key is the key's
    // doing.
    EXPECT_EQ(highlighted(bar, exit), 0.0);

    QTest::keyClick(form, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(bar->activeAction(), exit);
    EXPECT_TRUE(bar->hasFocus());
    EXPECT_GT(highlighted(bar, exit), 0.3);
    EXPECT_EQ(highlighted(bar, about), 0.0);

    // Sent to the bar, which has held the focus since the first key.
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), about);
    EXPECT_EQ(highlighted(bar, exit), 0.0);
    EXPECT_GT(highlighted(bar, about), 0.3);

    QTest::keyClick(bar, Qt::Key_Return);
    EXPECT_EQ(shownWindows(q(about::kForm2)), 1);
    EXPECT_EQ(bar->activeAction(), nullptr);
}

TEST_P(MenuKeys, TheKeyAgainLeavesTheMenuBarAndGivesTheFocusBack) {
    clock.push(2026, 12, 18, 10, 20, 16);
    auto* form = static_cast<QMainWindow*>(startClock());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* text1 = form->findChild<QLineEdit*>(q(clockwindow::kTimeBox));
    text1->setFocus();
    QTest::keyClick(text1, GetParam().key, GetParam().modifiers);
    ASSERT_TRUE(form->menuBar()->hasFocus());
    // The second press goes to the bar, because that has the focus now; the time field must get
    // the focus back from it.
    QTest::keyClick(form->menuBar(), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(form->menuBar()->activeAction(), nullptr);
    EXPECT_TRUE(text1->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys,
                         testing::Values(MenuKey{"F10", Qt::Key_F10, Qt::NoModifier},
                                         MenuKey{"Alt", Qt::Key_Alt, Qt::AltModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifdef __GLIBC__
TEST_F(Widgets, TenThousandTicksOnRealWidgetsLeaveTheHeapAsItWas) {
    clock.push(2026, 12, 18, 10, 20, 16);
    QWidget* form = startClock();
    auto& window = dynamic_cast<platform::Window&>(*form);
    form->findChild<QTimer*>(q(clockwindow::kTimer))->stop();  // the loop below gives every tick
    const auto start = fake::localTime(2026, 12, 18, 10, 20, 16);
    int tick = 0;
    // Seconds 16 to 29 of minute after minute: no tick ends the run.
    const auto ticks = [&](int count) {
        // tick is captured by reference and runs on through all three calls, so the clock never
        // goes back. 22,000 ticks at 140 a minute take the time from 10:20 to 12:57, still on the
        // same day.
        for (int i = 0; i < count; ++i, ++tick) {
            // Tick 139 is 13.9 s on, at second 29.9; tick 140 starts the next minute at second 16.
            clock.push(start + std::chrono::minutes(tick / 140) +
                       std::chrono::milliseconds(tick % 140 * 100));
            // A tick reads the clock once and its stop rule four times. Five readings pushed and
            // five used keep the script from piling up, which would itself show as heap growth.
            for (int probe = 0; probe < 4; ++probe)
                clock.push(start + std::chrono::minutes(tick / 140));
            platform::deliver(clockwindow::onTick, window);
            if (i % 100 == 0) QApplication::processEvents();  // let the fields repaint
        }
        QApplication::processEvents();
    };
    // Qt's caches (glyphs, styled pixmaps) fill during the first run and then stay; a leak
    // grows in the second run as much as in the first.
    ticks(2000);
    const std::size_t warm = mallinfo2().uordblks;
    ticks(10000);
    const std::size_t settled = mallinfo2().uordblks;
    ticks(10000);
    // 64 KiB over 10,000 ticks is about 6.5 bytes a tick, so even a small block lost at each tick
    // goes over the limit.
    EXPECT_LE(mallinfo2().uordblks, settled + 64 * 1024)
        << "grew " << static_cast<long>(settled - warm) << " bytes in the first run";
    EXPECT_FALSE(platform::runEnded());
}
#endif

// One colour scheme: the background the About window takes, the text colour the scheme proposes,
// and the text colour the labels must end up with.
struct Scheme {
    const char* name;
    QColor captionText;  // colour 9 in the scheme
    QColor windowText;
    QColor expectedLabelText;
    friend void PrintTo(const Scheme& s, std::ostream* out) { *out << s.name; }
};

class ColourSchemes : public Widgets, public testing::WithParamInterface<Scheme> {};

TEST_P(ColourSchemes, LabelsStayReadableOnColourNine) {
    QPalette scheme = QApplication::palette();
    scheme.setColor(QPalette::HighlightedText, GetParam().captionText);
    scheme.setColor(QPalette::WindowText, GetParam().windowText);
    // Set before the About window is made, so the window picks its colours from this scheme;
    // TearDown restores the default.
    QApplication::setPalette(scheme);
    clock.push(2026, 12, 18, 10, 20, 16);
    chooseAbout(startClock());
    QWidget* about = shownWindow(q(about::kForm2));
    const QWidget* client = static_cast<QMainWindow*>(about)->centralWidget();
    EXPECT_EQ(client->palette().color(QPalette::Window), GetParam().captionText);
    for (const char* name : {"Label1", "Label2"}) {
        const auto* label = about->findChild<QLabel*>(name);
        EXPECT_EQ(label->palette().color(QPalette::Window), GetParam().captionText);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), GetParam().expectedLabelText);
    }
}

// The scheme's text colour is kept where it can be read: black on white, or 220 grey on 30 grey.
// Black on black has to become white, and 200 grey on pale yellow, too close to it, has to become
// black.
INSTANTIATE_TEST_SUITE_P(Schemes, ColourSchemes,
                         testing::Values(Scheme{"Classic", Qt::white, Qt::black, Qt::black},
                                         Scheme{"DarkCaptionText", Qt::black, Qt::black, Qt::white},
                                         Scheme{"DarkTheme", QColor(30, 30, 30),
                                                QColor(220, 220, 220), QColor(220, 220, 220)},
                                         Scheme{"PaleOnPale", QColor(250, 250, 210),
                                                QColor(200, 200, 200), Qt::black}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char* argv[]) {
    // The application object comes first and lives until the tests are done, since no widget can
    // exist without it. It also takes Qt's own options, such as the platform to run on, out of the
    // arguments before GoogleTest reads the rest.
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    testing::InitGoogleTest(&argc, argv);
    // Before any backend, which hands on to it what it lets through.
    QAccessible::installUpdateHandler(recordHandedOn);
    return RUN_ALL_TESTS();
}
