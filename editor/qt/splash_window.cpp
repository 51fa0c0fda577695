/*
 * Shows splash pictures while a loading job runs. ShowSplashWhile runs a local event loop with two
 * timers: one makes the window ask its receiver for a new picture name, the other checks whether
 * the job is done and ends the loop. The window keeps the last picture it decoded and paints that.
 */
#include "editor/qt/splash_window.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kRefreshMs = 500;
constexpr int kJobPollMs = 10;

std::function<void(CSplashWindow&)> observer;

QRect ScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

void SetSplashObserver(std::function<void(CSplashWindow& window)> callback) { observer = std::move(callback); }

CSplashWindow::CSplashWindow(SplashReceiver& receiver, std::string program_os_folder)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      receiver_(receiver),
      program_os_folder_(std::move(program_os_folder)) {
    // Qt no longer clears the background, so paintEvent has to cover the window itself, in black
    // until a picture arrives.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(ScreenRect());
}

void CSplashWindow::RefreshSplash() {
    const std::string name = receiver_.Refresh();
    if (name.empty()) return;
    SPLASH_PICTURE decoded;
    if (!LoadSplashPicture(program_os_folder_, name, decoded)) return;
    // The inner QImage only borrows the decoded pixels; copy() gives picture_ memory of its own
    // that outlasts this call.
    picture_ = QImage(decoded.pixels.get(), decoded.width, decoded.height, decoded.width * 4,
                      QImage::Format_RGBA8888)
                   .copy();
    const QRect screen = ScreenRect();
    // A 640x480 picture on a 1024x768 screen at the origin lands at 192, 144.
    setGeometry(screen.x() + (screen.width() - decoded.width) / 2, screen.y() + (screen.height() - decoded.height) / 2,
                decoded.width, decoded.height);
    update();
    if (observer) observer(*this);
}

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, picture_);
}

void ShowSplashWhile(const std::string& program_os_folder, SplashReceiver& receiver, CSplashScreen& splash,
                     std::function<void()> job) {
    CSplashWindow window(receiver, program_os_folder);
    window.show();
    window.RefreshSplash();
    // Without a started worker the job runs right here, so it has finished on return either way.
    if (!splash.StartSplash(job)) {
        job();
        return;
    }
    QEventLoop loop;
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &window, [&window] { window.RefreshSplash(); });
    refresh.start(kRefreshMs);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&splash, &loop] {
        if (splash.IsJobDone()) loop.quit();
    });
    poll.start(kJobPollMs);
    loop.exec();
}
