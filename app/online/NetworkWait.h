#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace ZEL {

class HttpApi;

// A small window for a request that has no window of its own to wait in:
// it shows text and a "Stop" button once the wait has lasted a moment
// (kShowAfterMs), so a quick answer shows nothing. "Stop", Escape and
// closing the window end the wait through client's stop(); the window is
// not destroyed by it and can be shown for the next wait.
class NetworkWait : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;

    NetworkWait(HttpApi* client, const QString& text, QWidget* parent = nullptr);

    // Starts the wait: the window shows after kShowAfterMs unless end()
    // comes first.
    void begin();
    // Ends the wait and hides the window.
    void end();
    // Whether the user stopped the wait since begin().
    bool stoppedByUser() const { return stopped; }
    QPushButton* stopButton() const { return button; }

public slots:
    // Ends the client's wait (while one runs) and hides the window.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void stopWait();

    HttpApi* client = nullptr;
    QPushButton* button = nullptr;
    bool waiting = false;
    bool stopped = false;
};

}  // namespace ZEL
