/*
 * Lists the designs of one folder as a scrolling two-column grid of LinkButtons behind an upload
 * button, and carries out their menu: saving the scene as a design, renaming, deleting, uploading
 * and opening the model centre. Each button's id is its index in buttons, renumbered after a
 * deletion, and every menu slot checks id and picture first. arrange() places the buttons again
 * after each change. Placed in a parent without a layout, the list stretches to that parent's
 * right edge, following its resizes through an event filter.
 */
#include "app/online/LinkWidget.h"

#include "app/online/BrowserPage.h"
#include "app/online/ButtonMenu.h"
#include "app/online/DesignFiles.h"
#include "app/online/DesignScene.h"
#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/LinkButton.h"
#include "app/online/LoginDlg.h"
#include "app/online/NameDialog.h"
#include "app/online/NetworkWait.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/online/UpDialog.h"
#include "app/online/UserInfoApi.h"
#include "common/UiGlobals.h"
#include "common/messages/MessageSink.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace ZEL::Design {

namespace {

// Every message here goes through the message sink with the same size and icon.
void showMessage(const QString& title, const QString& text)
{
    MessageSink::show(title, text, 200, 150, QStringLiteral(":/toolbar/fix"));
}

// A label wider than its button is set in a smaller font, not cut short.
void fitLabel(QToolButton* button)
{
    // Shrinks in half-point steps while the text is wider than the button less 8 pixels, stopping
    // at 6 points: a 9-point label that first fits at 7.5 takes three steps.
    QFont font = button->font();
    while (font.pointSizeF() > 6
           && QFontMetrics(font).horizontalAdvance(button->text()) > button->width() - 8)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    button->setFont(font);
}

QString loggedInUser()
{
    const LoginDlg* login = LoginDlg::instance();
    return login ? login->userName() : QString();
}

}  // namespace

// An empty designsFolder picks the logged-in user's folder; confirm defaults to the sink's
// question, so deletions ask the user.
LinkWidget::LinkWidget(DesignScene* scene, QWidget* parent, const QString& designsFolder)
    : QScrollArea(parent)
    , scene(scene)
    , folder(designsFolder.isEmpty() ? DesignFiles::folderFor(loggedInUser()) : designsFolder)
    , confirm(&MessageSink::ask)
{
    setObjectName(QStringLiteral("warehouseWidget"));
    groupBox = new QGroupBox;
    groupBox->setObjectName(QStringLiteral("LinkGroup"));
    grid = new QGridLayout(groupBox);
    grid->setMargin(5);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // No horizontal bar: arrange() fits the group box to the viewport's width instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(groupBox);
    if (parent)
        parent->installEventFilter(this);  // moved to the next parent by event()

    uploadButton = new QToolButton;
    uploadButton->setObjectName(QStringLiteral("Upload"));
    uploadButton->setText(tr("Save and Upload"));
    uploadButton->setIcon(QIcon(QStringLiteral(":/sidebargcodewidget/upload")));
    uploadButton->setIconSize(QSize(uiScaled(70), uiScaled(70)));
    uploadButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    uploadButton->setFixedSize(uiScaled(100), uiScaled(100));
    fitLabel(uploadButton);
    grid->addWidget(uploadButton, 0, 0);
    connect(uploadButton, &QToolButton::clicked, this, &LinkWidget::slot_show_save_dialog);

    // A missing folder is created so that later saves have a place.
    if (QFileInfo(folder).isDir()) {
        for (const QFileInfo& picture : DesignFiles::pictures(folder))
            addButton(picture.fileName());
    } else {
        QDir().mkpath(folder);
    }
    arrange();

    buttonMenu = new ButtonMenu(this);
    connect(buttonMenu, &ButtonMenu::signal_modify_name, this, &LinkWidget::slot_modify_name);
    connect(buttonMenu, &ButtonMenu::signal_upload_to_cloud, this,
            &LinkWidget::slot_upload_to_cloud);
    connect(buttonMenu, &ButtonMenu::signal_cancel_model, this, &LinkWidget::slot_cancel_model);
    connect(buttonMenu, &ButtonMenu::signal_enter_personal_center, this,
            &LinkWidget::slot_enter_personal_center);
}

// The last path part up to its first dot: "/d/My.v2" shows as "My".
QString LinkWidget::shownName(const QString& basePath)
{
    const QString last = basePath.mid(basePath.lastIndexOf(QLatin1Char('/')) + 1);
    return last.section(QLatin1Char('.'), 0, 0);
}

void LinkWidget::addButton(const QString& pictureName)
{
    // The id is the index the button is appended at.
    auto* button = new LinkButton(folder, pictureName, buttons.size());
    connect(button, &LinkButton::signal_show_menu, this, &LinkWidget::slot_show_menu);
    connect(button, &LinkButton::signal_open, this, &LinkWidget::openDesign);
    buttons.append(button);
}

void LinkWidget::arrange()
{
    const int n = buttons.size();
    // k counts from the last button, and k+1 skips cell (0,0) of the upload button: with 3 buttons
    // the last goes to (0,1), the middle to (1,0), the first to (1,1).
    for (int k = 0; k < n; ++k)
        grid->addWidget(buttons.at(n - 1 - k), (k + 1) / 2, (k + 1) % 2);
    // Rows are (n+2)/2 with the upload row, 120 scaled pixels each, at least 240: 3 buttons give 2
    // rows and 240 at scale 1, 5 give 3 rows and 360.
    const int height = std::max(uiScaled(240), int(120 * uiScaleFactor() * ((n + 2) / 2)));
    // Never wider than what shows of the list (a vertical scroll bar takes
    // its part); the gap between the two columns gives way first.
    const int width = std::min(uiScaled(260), viewport()->width());
    int column = uploadButton->width();
    for (const LinkButton* b : qAsConst(buttons))
        column = std::max(column, b->width());
    const QMargins margins = grid->contentsMargins();
    // The spacing is what the margins and two columns leave, between 0 and 6 scaled pixels: width
    // 260, margins 5+5 and columns of 112 leave 26, so 6.
    grid->setHorizontalSpacing(
        std::clamp(width - margins.left() - margins.right() - 2 * column, 0, uiScaled(6)));
    groupBox->resize(width, height);
    groupBox->update();
}

void LinkWidget::fitToParent()
{
    const QWidget* parent = parentWidget();
    // A window, or a child of a parent with a layout, is sized by others and left alone.
    if (!parent || isWindow() || parent->layout())
        return;
    // Resizing keeps the list from taking its own size when first shown:
    // it takes it now.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    // A width of zero or less, when x lies at or past the parent's edge, is ignored.
    const int given = parent->width() - x();
    if (given > 0 && given != width())
        resize(given, height());
}

void LinkWidget::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    arrange();
}

bool LinkWidget::event(QEvent* event)
{
    // The event filter moves from the old parent to the new one on reparenting, and each reparent,
    // move or show fits the list again.
    switch (event->type()) {
    case QEvent::ParentAboutToChange:
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        break;
    case QEvent::ParentChange:
        if (parentWidget())
            parentWidget()->installEventFilter(this);
        fitToParent();
        break;
    case QEvent::Move:
    case QEvent::Show:
        fitToParent();
        break;
    default:
        break;
    }
    return QScrollArea::event(event);
}

bool LinkWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The event still goes on to the base class's filter.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToParent();
    return QScrollArea::eventFilter(watched, event);
}

bool LinkWidget::isDesign(int id, const QString& basePath) const
{
    // A stale id after a deletion, or a picture removed from the folder, turns the menu request
    // into a no-op.
    return id >= 0 && id < buttons.size() && QFileInfo::exists(basePath + QStringLiteral(".png"));
}

QString LinkWidget::tempDir() const
{
    return folder + QStringLiteral("/tempDir");
}

void LinkWidget::removeTempPictures() const
{
    // The scene's three candidate pictures, tempPic0 to tempPic2, one of which becomes the
    // design's picture.
    for (int i = 0; i < 3; ++i)
        QFile::remove(tempDir() + QStringLiteral("/tempPic%1.png").arg(i));
}

void LinkWidget::slot_show_save_dialog()
{
    if (!scene || scene->visibleModelCount() == 0) {
        showMessage(QStringLiteral("TARVO"), tr("Please Load Models..."));
        return;
    }
    // Old candidates go first, so no earlier design's picture can be picked.
    removeTempPictures();
    // The design's picture is one of these: without them it would be saved
    // where the list cannot show it.
    if (!QDir().mkpath(tempDir()) || !scene->saveThumbnails(tempDir())) {
        removeTempPictures();
        showMessage(QStringLiteral("TARVO"),
                    tr("The pictures of the design could not be written to %1.")
                        .arg(QDir::toNativeSeparators(tempDir())));
        return;
    }
    {
        // saveDesign runs in the dialog's commit while the candidates exist; they are removed only
        // once the dialog is gone.
        MyDesign::NameDialog dialog(nullptr, folder, true);
        connect(&dialog, &MyDesign::NameDialog::signal_input_name, this,
                &LinkWidget::slot_get_name);
        // A failed save leaves the form open with what the user entered.
        dialog.setCommit([this](const MyDesign::NameDialog& d) {
            if (saveDesign(d.acceptedName(), d.pictureIndex(), d.brief(), d.customTags(),
                           d.tagFlags()))
                return true;
            showMessage(QStringLiteral("TARVO"), tr("The design could not be saved."));
            return false;
        });
        dialog.exec();
    }
    removeTempPictures();
    arrange();
}

bool LinkWidget::saveDesign(const QString& name, int pictureIndex, const QString& brief,
                            const QStringList& customTags, const QList<int>& tagFlags)
{
    // slot_create_mydesign_group() finds or adds the button by currentName, so it is set first.
    currentName = name;
    const int index = pictureIndex >= 0 && pictureIndex < 3 ? pictureIndex : 0;
    // A design is saved whole or leaves nothing of its own behind.
    if (!scene
        || !DesignFiles::save(
            folder + QLatin1Char('/') + name,
            [this](const QString& project) { return scene->saveProject(project); },
            tempDir() + QStringLiteral("/tempPic%1.png").arg(index),
            QDateTime::currentSecsSinceEpoch(), brief, customTags, tagFlags))
        return false;
    slot_create_mydesign_group();
    // Buttons keep the brief as typed, so a later rename dialog can show it.
    for (LinkButton* b : buttons) {
        if (b->designName() == name)
            b->setBrief(brief);
    }
    return true;
}

void LinkWidget::slot_create_mydesign_group()
{
    const QString pictureName = currentName + QStringLiteral(".png");
    for (LinkButton* b : buttons) {
        if (b->pictureName() == pictureName) {
            b->reloadIcon();
            return;
        }
    }
    addButton(pictureName);
    arrange();
}

void LinkWidget::slot_get_name(QString name)
{
    currentName = name;
}

void LinkWidget::slot_get_up_success(bool t)
{
    upSuccess = t;
}

void LinkWidget::slot_get_is_close(bool t)
{
    isClose = t;
}

void LinkWidget::slot_show_menu(int id, QString g_filename)
{
    if (!isDesign(id, g_filename))
        return;
    buttonMenu->setTarget(g_filename, id);
    buttonMenu->popup(QCursor::pos());
}

void LinkWidget::slot_cancel_model(QString g_filename, int button_id)
{
    if (!isDesign(button_id, g_filename))
        return;
    const QString name = buttons.at(button_id)->designName();
    // A no leaves files and button as they were.
    if (!confirm(QStringLiteral("TARVO"), tr("Delete the design \"%1\" and its files?").arg(name)))
        return;
    const DesignFiles::RemoveResult result = DesignFiles::remove(g_filename);
    // Any other result still takes the button off the list.
    if (result == DesignFiles::RemoveResult::ProjectKept) {
        showMessage(QStringLiteral("TARVO"),
                    tr("The design \"%1\" could not be deleted: its project file cannot be removed.")
                        .arg(name));
        return;
    }
    // The button leaves the list at once and is deleted once control is back in the event loop;
    // those behind it move down one id to match their index again.
    LinkButton* button = buttons.takeAt(button_id);
    button->hide();
    button->deleteLater();
    for (int i = button_id; i < buttons.size(); ++i)
        buttons.at(i)->setId(i);
    arrange();
}

bool LinkWidget::renameDesign(int button_id, const QString& newName, const QString& brief,
                              const QStringList& customTags, const QList<int>& tagFlags)
{
    if (button_id < 0 || button_id >= buttons.size())
        return false;
    LinkButton* button = buttons.at(button_id);
    const QString oldBase = button->basePath();
    const QString newBase = folder + QLatin1Char('/') + newName;
    // Another design's files are never touched, not even its record.
    if (newBase != oldBase && !DesignFiles::isFree(newBase))
        return false;
    // When the rename then fails, the new brief stays in the record and on the button while the
    // name stays the old one.
    if (!DesignFiles::writeRecord(oldBase, QDateTime::currentSecsSinceEpoch(), brief, customTags,
                                  tagFlags))
        return false;
    button->setBrief(brief);
    if (!DesignFiles::rename(oldBase, newBase))
        return false;
    button->setPictureName(newName + QStringLiteral(".png"));
    button->update();
    return true;
}

void LinkWidget::slot_modify_name(QString g_filename, int button_id)
{
    if (!isDesign(button_id, g_filename))
        return;
    MyDesign::NameDialog dialog(nullptr, g_filename, false);
    dialog.setNameText(shownName(g_filename));
    // The brief as typed: the field string carries it rewritten for the
    // upload form and would come back changed.
    const LinkButton* button = buttons.at(button_id);
    if (button->hasBrief())
        dialog.setBrief(button->brief());
    // A failed rename leaves the form open with what the user entered.
    dialog.setCommit([this, button_id](const MyDesign::NameDialog& d) {
        if (renameDesign(button_id, d.acceptedName(), d.brief(), d.customTags(), d.tagFlags()))
            return true;
        showMessage(QStringLiteral("TARVO"), tr("The design could not be renamed."));
        return false;
    });
    dialog.exec();
}

void LinkWidget::slot_upload_to_cloud(QString g_filename, int button_id)
{
    if (!isDesign(button_id, g_filename))
        return;
    MyDesign::UpDialog dialog;
    connect(&dialog, &MyDesign::UpDialog::signal_is_success, this,
            &LinkWidget::slot_get_up_success);
    // The file name part of the base path; it is cleared only when the upload reports success.
    currentName = g_filename.mid(g_filename.lastIndexOf(QLatin1Char('/')) + 1);
    dialog.setBasePath(g_filename);
    dialog.setDesignName(currentName);
    dialog.setFields(buttons.at(button_id)->fields());
    dialog.show();
    // Reset before the upload, so only this upload's signal_is_success sets it.
    upSuccess = false;
    if (dialog.slotHttpUpload())
        currentName.clear();
}

void LinkWidget::slot_enter_personal_center()
{
    const LoginDlg* login = LoginDlg::instance();
    if (!login)
        return;
    // An account client's own addresses take precedence over the environment's.
    QString web = ServiceAddresses::fromEnvironment().web;
    if (login->accountClient())
        web = login->accountClient()->addresses().web;
    HttpApi http;
    // The token request has no window of its own: this one lets the user
    // stop it.
    NetworkWait wait(&http, tr("Opening your model centre..."), this);
    wait.begin();
    const QJsonObject reply =
        http.postJson(ServiceAddresses::join(web, QLatin1String(ServicePaths::Token)),
                      FormBody(login->userName(), login->password()).bytes());
    wait.end();
    // A stop, a failed request or a reply without a token opens nothing; postJson gives an empty
    // object on failure.
    if (wait.stoppedByUser() || !reply.contains(QStringLiteral("token")))
        return;
    const QUrl page = personalCentreUrl(web, reply.value(QStringLiteral("token")).toString());
    // Its address holds the page token: it is never shown.
    if (page.isValid())
        BrowserPage::open(page, QStringLiteral("TARVO"),
                          tr("No web browser could open your model centre."),
                          BrowserPage::Address::Withheld);
}

QUrl LinkWidget::personalCentreUrl(const QString& webBase, const QString& token)
{
    // The token, percent-encoded whole, is appended to the models page path.
    const QUrl page(ServiceAddresses::join(webBase, QLatin1String(ServicePaths::ModelsPage))
                    + QString::fromLatin1(QUrl::toPercentEncoding(token)));
    const QUrl server(ServiceAddresses::join(webBase, QString()));
    // The page must keep the base's scheme, host, port and user info, so the token only goes to
    // the service's own server; otherwise, or when invalid, an empty QUrl comes back, which
    // slot_enter_personal_center does not open.
    if (!page.isValid() || page.scheme() != server.scheme() || page.host() != server.host()
        || page.port() != server.port() || page.userInfo() != server.userInfo())
        return QUrl();
    return page;
}

}  // namespace ZEL::Design
