/*
 * Shows a wait window for an HttpApi request only after a delay. begin() arms a kShowAfterMs
 * timer, and the window appears only if end() has not cleared waiting by then. Stop, Escape and
 * closing the window all go through stopWait(), which marks the wait as stopped by the user and
 * asks a still-waiting client to stop.
 */
#include "app/online/NetworkWait.h"

#include "app/online/HttpApi.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ZEL {

NetworkWait::NetworkWait(HttpApi* client, const QString& text, QWidget* parent)
    : QDialog(parent)
    , client(client)
{
    setObjectName(QStringLiteral("networkWait"));
    setWindowTitle(QStringLiteral("TARVO"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    // Plain text, so markup in the message is shown as typed and never rendered.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    button = new QPushButton(tr("Stop"), this);
    button->setObjectName(QStringLiteral("STOP"));
    row->addWidget(button);
    layout->addLayout(row);
    connect(button, &QPushButton::clicked, this, &NetworkWait::reject);
}

void NetworkWait::begin()
{
    waiting = true;
    stopped = false;
    // Using the dialog as the timer's context drops the timer if the dialog is destroyed first.
    QTimer::singleShot(kShowAfterMs, this, [this] {
        if (waiting)
            show();
    });
}

void NetworkWait::end()
{
    waiting = false;
    hide();
}

void NetworkWait::stopWait()
{
    // After end(), Stop or a close only hides the window and leaves stopped false.
    if (!waiting)
        return;
    stopped = true;
    if (client && client->isWaiting())
        emit client->stop();
}

void NetworkWait::reject()
{
    stopWait();
    QDialog::reject();
}

void NetworkWait::closeEvent(QCloseEvent* event)
{
    stopWait();
    QDialog::closeEvent(event);
}

}  // namespace ZEL
