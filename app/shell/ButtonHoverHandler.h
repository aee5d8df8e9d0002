#pragma once

#include <QObject>

class QPushButton;
class QWidget;

// Reports when the mouse enters a watched push button.
class ButtonHoverHandler : public QObject {
    Q_OBJECT

public:
    explicit ButtonHoverHandler(QObject* parent = nullptr);

    // Switches on hover events for the widget and filters its events.
    void watch(QWidget* widget);

signals:
    // The watched object as a push button; null when it is none.
    void signalMouseHoverIn(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
