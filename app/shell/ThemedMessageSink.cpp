#include "app/shell/ThemedMessageSink.h"

#include "app/shell/QMessageDialog.h"
#include "common/messages/MessageSink.h"

namespace ZEL {

namespace {

void showThemed(const QString& title, const QString& text, int width, int height,
                const QString& iconPath)
{
    // One OK button and the alert icon; the box frees itself on closing.
    auto* box = new QMessageDialog(1, 0, title, text, width, height, iconPath);
    box->layoutButtons();
    box->exec();
}

}  // namespace

void installThemedMessageSink()
{
    MessageSink::setHandler(showThemed);
}

}  // namespace ZEL
