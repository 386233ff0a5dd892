// The toolkit's floor: the least Qt Widgets program that shows what the clock shows, for the
// benchmark to compare against. Same window, fields, menu and timer; no layer in between.
// It sets every field on every tick; with --only-changed it sets a field only when its text
// changes, as the clock does.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <ctime>

namespace {

QString now(const char* format, const std::tm& local) {
    char text[16];
    return QString::fromLatin1(
        text, static_cast<qsizetype>(std::strftime(text, sizeof text, format, &local)));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool onlyChanged = QApplication::arguments().contains(QStringLiteral("--only-changed"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.menuBar()->addAction(QStringLiteral("Exit"), &app, &QApplication::quit);
    window.menuBar()->addAction(QStringLiteral("About"));

    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    // The clock's geometry at 96 dpi.
    auto* time = new QLineEdit(client);
    time->setGeometry(8, 40, 81, 25);
    auto* date = new QLineEdit(client);
    date->setGeometry(8, 8, 81, 25);
    auto* hidden = new QLineEdit(client);
    hidden->setGeometry(104, 16, 49, 25);
    hidden->hide();

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        const auto set = [onlyChanged](QLineEdit* field, const QString& text) {
            if (!onlyChanged || field->text() != text) field->setText(text);
        };
        set(date, now("%d.%m.%y", local));
        set(time, now("%H:%M:%S", local));
        set(hidden, time->text());
        // Ends where the clock does, so that runs compare like for like.
        if (local.tm_sec % 15 == 0) app.quit();
    });
    timer.start();  // from the window's creation, as the clock's

    window.resize(180, 120 + window.menuBar()->sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return QApplication::exec();
}
