/*
 * Builds a frameless, application-modal feedback window and sends the shown tab's title and text,
 * with the contact line, through a replaceable Sender. The dialog then reports the outcome through
 * MessageSink. Three flags share state across calls. sending is true only for the length of the
 * send call, so slotCancel, reject and closeEvent see it only when events are handled during that
 * call. stopAsked marks a stop the user asked for. closing tells reject() that closeEvent is
 * running. Pictures live in pictures, with a thumbnail per entry whose "id" property is its index
 * there.
 */
#include "app/online/FeedbackDialog.h"

#include "app/online/AttachPictureWidget.h"
#include "app/online/HttpApi.h"
#include "app/online/UserInfoApi.h"
#include "common/messages/MessageSink.h"
#include "common/meshfile/RegularPicture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {

// Every message this dialog shows goes through here, at 200 by 150 with the fix toolbar icon.
void message(const QString& title, const QString& text)
{
    ZEL::MessageSink::show(title, text, 200, 150, QStringLiteral(":/toolbar/fix"));
}

}  // namespace

FeedbackDialog::FeedbackDialog(QWidget* parent, ZEL::UserInfoApi* api, Qt::WindowFlags)
    : QDialog(parent)
    , api(api)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(500, 530);
    setObjectName(QStringLiteral("Feedback"));
    // This sets the thumbnail size and the add-picture button's minimum size: at 100 the button is
    // at least 420 by 100.
    thumbnailSize = 100;  // the account dialogs use the scale factor 1

    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    // The title strip: the style sheet gives the "TITLE" widget its colour,
    // on which the white title and close button show.
    auto* titleStrip = new QWidget(this);
    titleStrip->setObjectName(QStringLiteral("TITLE"));
    titleStrip->setAttribute(Qt::WA_StyledBackground);
    titleStrip->setFixedHeight(40);
    auto* titleBar = new QHBoxLayout(titleStrip);
    titleBar->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QPushButton(titleStrip);
    icon->setObjectName(QStringLiteral("ICON"));
    icon->setFixedSize(40, 40);
    icon->setIcon(QIcon(QStringLiteral("://tarvo")));
    icon->setIconSize(QSize(20, 20));
    auto* title = new QLabel(tr("feedback center"), titleStrip);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setFixedHeight(40);
    auto* close = new QPushButton(titleStrip);
    close->setObjectName(QStringLiteral("CLOSE"));
    close->setFixedSize(40, 40);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    titleBar->addWidget(icon);
    titleBar->addWidget(title, 1);
    titleBar->addWidget(close);
    mainLayout->addWidget(titleStrip);

    auto* tabRow = new QHBoxLayout;
    tabs = new QButtonGroup(this);
    tabs->setExclusive(true);
    feedbackTab = new QPushButton(tr("feedback"), this);
    auto* suggestionTab = new QPushButton(tr("suggestion"), this);
    // Button ids become the ids that showTab receives: 0 for the feedback tab, 1 for the
    // suggestion tab.
    int id = 0;
    for (QPushButton* tab : {feedbackTab, suggestionTab}) {
        tab->setObjectName(QStringLiteral("FEEDBACK_TAB"));
        tab->setCheckable(true);
        tab->setFlat(true);
        tabs->addButton(tab, id++);
        tabRow->addWidget(tab);
    }
    tabRow->addStretch();
    mainLayout->addLayout(tabRow);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(10, 10, 10, 10);
    fields->setSpacing(10);
    problemTitle = new QLineEdit(this);
    problemTitle->setPlaceholderText(tr("add problem title"));
    suggestionTitle = new QLineEdit(this);
    suggestionTitle->setPlaceholderText(tr("add suggest title"));
    problemText = new QTextEdit(this);
    problemText->setPlaceholderText(tr("add problem content"));
    suggestionText = new QTextEdit(this);
    suggestionText->setPlaceholderText(tr("add suggest content"));
    for (QLineEdit* e : {problemTitle, suggestionTitle})
        e->setObjectName(QStringLiteral("AddEditor"));
    for (QTextEdit* e : {problemText, suggestionText}) {
        e->setObjectName(QStringLiteral("ContentTextEdit"));
        e->setAcceptRichText(false);
    }
    fields->addWidget(problemTitle);
    fields->addWidget(suggestionTitle);
    fields->addWidget(problemText);
    fields->addWidget(suggestionText);

    auto* contactRow = new QHBoxLayout;
    contactKind = new QComboBox(this);
    contactKind->setObjectName(QStringLiteral("ContactCombobox"));
    contactKind->addItems({tr("Email"), tr("Phone Number"), tr("QQ")});
    contact = new QLineEdit(this);
    contact->setObjectName(QStringLiteral("EmailEditor"));
    contactRow->addWidget(contactKind);
    contactRow->addWidget(contact, 1);
    fields->addLayout(contactRow);

    // rowEnd is inserted first and stays last, and it takes the stretch. Thumbnails go in before
    // it, so they line up on the left.
    picturesRow = new QHBoxLayout;
    rowEnd = new QWidget(this);
    picturesRow->addWidget(rowEnd, 1);
    fields->addLayout(picturesRow);
    auto* addPicture = new QToolButton(this);
    addPicture->setObjectName(QStringLiteral("ADD_PIC"));
    addPicture->setText(tr("add picture"));
    addPicture->setIcon(QIcon(QStringLiteral(":/feedback/Resources/feedback/picUnpass.svg")));
    addPicture->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addPicture->setMinimumSize(int(4.2 * thumbnailSize), thumbnailSize);
    connect(addPicture, &QToolButton::clicked, this, &FeedbackDialog::slotAddPictures);
    fields->addWidget(addPicture);
    mainLayout->addLayout(fields);

    auto* bottom = new QHBoxLayout;
    okButton = new QPushButton(tr("ok"), this);
    okButton->setObjectName(QStringLiteral("OK"));
    cancelButton = new QPushButton(tr("cancel"), this);
    cancelButton->setObjectName(QStringLiteral("CANCEL"));
    bottom->addSpacing(280);
    bottom->addWidget(okButton);
    bottom->addSpacing(30);
    bottom->addWidget(cancelButton);
    bottom->addSpacing(20);
    mainLayout->addLayout(bottom);
    connect(okButton, &QPushButton::clicked, this, &FeedbackDialog::slotCommit);
    connect(cancelButton, &QPushButton::clicked, this, &FeedbackDialog::slotCancel);

    connect(tabs, &QButtonGroup::idToggled, this, [this](int toggled, bool) { showTab(toggled); });
    // showTab(0) is also called directly, so the problem fields are the ones shown from the start
    // whatever the toggle emitted.
    feedbackTab->setChecked(true);
    showTab(0);

    // rect() already has the fixed 500 by 530 size here, so the mask rounds the final window's
    // corners with radius 3.
    QPainterPath shape;
    shape.addRoundedRect(rect(), 3, 3);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));

    // Without an api, stopSending reaches nothing, and a cancel during a send only sets stopAsked.
    if (api)
        connect(this, &FeedbackDialog::stopSending, api->httpClient(), &ZEL::HttpApi::stop);
    // With no api the default sender returns 0, which slotCommit reports as not sent.
    send = [this](const QString& t, const QString& c, const QString& type, const QString& who,
                  QString& msg) {
        return this->api ? this->api->addFeedback(t, c, type, who, msg) : 0;
    };
    // Picture files are chosen starting in the parent folder ".."; setFileChooser replaces this
    // chooser.
    choose = [](QWidget* owner) {
        return QFileDialog::getOpenFileNames(owner, tr("slect one image"), QStringLiteral(".."),
                                             tr("Images (*.png *.xpm *.jpg *.gif)"));
    };
}

FeedbackDialog::~FeedbackDialog() = default;

void FeedbackDialog::showTab(int id)
{
    // Tab id 0 gives tabMode 1 (problem) and id 1 gives 0 (suggestion). Only visibility changes,
    // so both tabs' editors keep their text.
    tabMode = id == 0 ? 1 : 0;
    const bool problem = tabMode == 1;
    problemTitle->setVisible(problem);
    problemText->setVisible(problem);
    suggestionTitle->setVisible(!problem);
    suggestionText->setVisible(!problem);
}

QString FeedbackDialog::contactText() const
{
    // For example, Email (index 0) with "a@b" gives "contact_type:0  contact_value:a@b". The
    // number is the combo position: 0 Email, 1 Phone Number, 2 QQ.
    return QStringLiteral("contact_type:") + QString::number(contactKind->currentIndex()) +
           QStringLiteral("  contact_value:") + contact->text();
}

void FeedbackDialog::slotAddPictures()
{
    // With four pictures attached the chooser is not even opened.
    if (pictures.size() >= kMaxPictures) {
        message(tr("failure of adding picture"), tr("at most four pictures added"));
        return;
    }
    const QStringList files = choose ? choose(this) : QStringList();
    // Only the first free files are kept, and the rest are dropped without a message. With 3
    // attached and 2 chosen, only the first chosen file is added.
    const int free = kMaxPictures - pictures.size();
    for (const QString& file : files.mid(0, free)) {
        // Each new thumbnail gets its picture's index in pictures, which is pictures.size() - 1
        // after the append.
        auto picture = std::make_shared<QPixmap>(QPixmap::fromImage(ZEL::RegularPicture::read(file)));
        pictures.append(picture);
        auto* thumb = new AttachPictureWidget(this, *picture, thumbnailSize,
                                              pictures.size() - 1, file);
        thumbnails.append(thumb);
        picturesRow->insertWidget(picturesRow->count() - 1, thumb, 0, Qt::AlignLeft);
    }
}

void FeedbackDialog::removePicture(AttachPictureWidget* widget)
{
    // The id is checked against pictures before removal. The loop below renumbers the remaining
    // thumbnails in list order. With ids 0, 1, 2 and 1 removed, picture 1 goes and the thumbnails
    // become 0 and 1.
    const int id = widget->property("id").toInt();
    picturesRow->removeWidget(widget);
    thumbnails.removeOne(widget);
    // The widget is deleted once control returns to the event loop, not at once.
    widget->deleteLater();
    if (id >= 0 && id < pictures.size())
        pictures.removeAt(id);
    for (int i = 0; i < thumbnails.size(); ++i)
        thumbnails.at(i)->setProperty("id", i);
}

void FeedbackDialog::slotCommit()
{
    // Only the shown tab's editors are sent; the hidden tab's text stays untouched.
    const bool problem = tabMode == 1;
    const QString title = problem ? problemTitle->text() : suggestionTitle->text();
    const QString text = problem ? problemText->toPlainText() : suggestionText->toPlainText();
    QString reply;
    // A second commit while one is being sent returns at once, so only one request runs at a time.
    if (sending)
        return;
    sending = true;
    // This is cleared so that a stop asked during an earlier send does not silence this one's
    // outcome.
    stopAsked = false;
    // The type argument is always empty here.
    const int status = send(title, text, QString(), contactText(), reply);
    sending = false;
    // Stopped by the user: all stays as typed, nothing to tell.
    if (stopAsked && status != 1 && status != -3)
        return;
    // Status -3 is a refusal, and the service's own words in reply are shown. Like an acceptance
    // (1), it is told even when a stop was asked, because the answer arrived anyway.
    if (status == -3) {
        message(tr("Error"), reply);
        return;
    }
    // A feedback that did not go is told apart from one that went, which
    // shows nothing; the dialog stays open with its contents either way.
    if (status != 1)
        message(tr("feedback center"),
                tr("Your feedback could not be sent. Please try again later."));
}

void FeedbackDialog::slotCancel()
{
    // During a send, cancel only asks the wait to end and leaves the fields and the dialog as they
    // are.
    if (sending) {
        stopAsked = true;
        emit stopSending();
        return;
    }
    // Outside a send, cancel clears the texts and the contact but keeps the contact kind and the
    // attached pictures, then hides.
    problemTitle->clear();
    suggestionTitle->clear();
    problemText->clear();
    suggestionText->clear();
    contact->clear();
    hide();
}

void FeedbackDialog::reject()
{
    // Escape during a send becomes a cancel and keeps the dialog open. Inside closeEvent, closing
    // routes to QDialog::reject so the dialog really hides.
    if (sending && !closing)
        slotCancel();
    else
        QDialog::reject();
}

void FeedbackDialog::closeEvent(QCloseEvent* event)
{
    // The stop is asked before the close goes on, so the waiting send can end.
    if (sending) {
        stopAsked = true;
        emit stopSending();
    }
    // closing stays true only while QDialog::closeEvent runs, for reject() to check.
    closing = true;
    QDialog::closeEvent(event);  // hides through reject()
    closing = false;
}

void FeedbackDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragOffset = event->globalPos() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void FeedbackDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        QPoint cursor = event->globalPos();
        // The window never follows the cursor below the usable desktop.
        if (const QScreen* screen = QApplication::screenAt(cursor))
            cursor.setY(qMin(cursor.y(), screen->availableGeometry().height()));
        move(cursor - dragOffset);
    }
    QDialog::mouseMoveEvent(event);
}
