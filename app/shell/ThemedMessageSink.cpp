#include "app/shell/ThemedMessageSink.h"

#include "app/shell/QMessageDialog.h"
#include "common/messages/MessageSink.h"

#include <QPushButton>

namespace ZEL {

namespace {

void showThemed(const QString& title, const QString& text, int width, int height,
                const QString& iconPath)
{
    // One OK button and the alert icon (the logo for information); the box
    // frees itself on closing.
    const int logo = iconPath == MessageSink::informationIcon() ? 1 : 0;
    auto* box = new QMessageDialog(1, logo, title, text, width, height, iconPath);
    box->layoutButtons();
    box->exec();
}

bool askThemed(const QString& title, const QString& text)
{
    // "OK" says yes; "CANCEL" and the close button say no.
    auto* box = new QMessageDialog(2, 1, title, text);
    box->buttons.at(1)->setText(QMessageDialog::tr("cancel"));
    bool yes = false;
    QObject::connect(box->buttons.at(0), &QPushButton::clicked, [&yes] { yes = true; });
    box->layoutButtons();
    box->exec();
    return yes;
}

}  // namespace

void installThemedMessageSink()
{
    MessageSink::setHandler(showThemed);
    MessageSink::setAsker(askThemed);
}

}  // namespace ZEL
