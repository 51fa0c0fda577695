#pragma once
// CSplashWindow: the splash picture, shown by the window toolkit's thread while the splash's
// worker runs the start-up loading. It touches no engine object: it reads the message file
// through its SplashReceiver and decodes the picture itself.
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "editor/splash.h"

class CSplashWindow : public QWidget {
public:
    CSplashWindow(SplashReceiver& receiver, std::string program_os_folder);

    // Takes a new message: the picture it names, the window resized to it and centred on the
    // screen. A picture that cannot be loaded leaves the window as it was, without a picture.
    void RefreshSplash();
    const QImage& GetPicture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SplashReceiver& receiver_;
    std::string program_os_folder_;
    QImage picture_;
};

// Shows the splash while the worker runs the job (ENGINE_START_HOOKS::showSplash): the first
// refresh before the job starts, then one every 500 ms until it is done.
void ShowSplashWhile(const std::string& program_os_folder, SplashReceiver& receiver, CSplashScreen& splash,
                     std::function<void()> job);

// Called with the window each time it has taken a picture (tests take its picture there).
void SetSplashObserver(std::function<void(CSplashWindow& window)> observer);
