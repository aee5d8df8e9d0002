/*
 * Builds a frameless, application-modal account dialog from fixed-size labels and buttons, filled
 * from a UserInfoApi. refresh pulls the nickname, points, model count and picture path into
 * fields, and slotUpdateLabels copies them into the labels, turning the picture into a faded disc
 * with circleAvatar. A function-local static pointer tracks the dialog for instance(). Closing it
 * by button, Escape or window close first stops a request the account client is waiting on.
 * Dragging with the left button moves the window, and it is kept from going below the primary
 * screen's available height.
 */
#include "app/online/AccountInfoDialog.h"
#include "app/online/OnlineLog.h"

#include "app/online/HttpApi.h"
#include "app/online/UserInfoApi.h"
#include "common/meshfile/RegularPicture.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Holds the dialog whose constructor finished last. It is returned by reference so the constructor
// and destructor can write to it.
AccountInfoDialog*& theDialog()
{
    static AccountInfoDialog* dialog = nullptr;
    return dialog;
}

constexpr int kAvatar = 64;
constexpr int kRadiusSquared = 1024;  // 32 * 32

}  // namespace

AccountInfoDialog::AccountInfoDialog(QWidget* parent, ZEL::UserInfoApi* account)
    : QDialog(parent)
    , account(account)
{
    // Fills the fields before any label exists; slotUpdateLabels at the end refreshes again and
    // shows them.
    refresh();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("TITLE"));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QPushButton(title);
    icon->setObjectName(QStringLiteral("ICON"));
    icon->setFixedSize(40, 40);
    icon->setIcon(QIcon(QStringLiteral("://tarvo")));
    icon->setIconSize(QSize(20, 20));
    titleRow->addWidget(icon);
    titleRow->addSpacing(80);
    auto* titleLabel = new QLabel(tr("Account info"), title);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    titleLabel->setFixedHeight(40);
    titleRow->addWidget(titleLabel);
    auto* close = new QPushButton(title);
    close->setObjectName(QStringLiteral("CLOSE"));
    titleRow->addWidget(close, 1, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(title);
    layout->addLayout(new QHBoxLayout);

    auto* userRow = new QHBoxLayout;
    userRow->setContentsMargins(10, 10, 10, 10);
    userRow->setAlignment(Qt::AlignTop);
    avatarLabel = new QLabel(tr("avatar"), this);
    avatarLabel->setFixedSize(kAvatar, kAvatar);
    userRow->addWidget(avatarLabel);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setContentsMargins(10, 10, 10, 10);
    nameColumn->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* nameRow = new QHBoxLayout;
    nicknameLabel = new QLabel(this);
    nicknameLabel->setTextFormat(Qt::PlainText);
    nameRow->addWidget(nicknameLabel, 0, Qt::AlignVCenter);
    nameRow->addSpacing(60);
    nameColumn->addLayout(nameRow);
    nameColumn->addSpacing(5);
    userRow->addLayout(nameColumn);
    layout->addLayout(userRow);

    auto* numbers = new QHBoxLayout;
    spaceLabel = new QLabel(this);
    coinLabel = new QLabel(this);
    numbers->addSpacing(10);
    numbers->addWidget(spaceLabel);
    numbers->addSpacing(10);
    numbers->addWidget(coinLabel);
    numbers->addSpacing(10);
    for (QLabel* l : {spaceLabel, coinLabel}) {
        l->setObjectName(QStringLiteral("pLabel"));
        l->setFixedHeight(40);
        l->setTextFormat(Qt::PlainText);
    }
    layout->addLayout(numbers);

    layout->addSpacing(10);
    auto* okRow = new QHBoxLayout;
    auto* ok = new QPushButton(tr("ok"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setFixedSize(80, 28);
    okRow->addWidget(ok, 0, Qt::AlignCenter);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    layout->addLayout(okRow);
    layout->addSpacing(10);
    slotUpdateLabels();

    // The mask keeps a rectangle with corners rounded by 3 pixels, so the frameless window has no
    // square corners. It is built from size(), so it must come after setFixedSize.
    setFixedSize(310, 210);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    QBitmap mask(size());
    mask.clear();
    {
        // Scoped so that painting on the bitmap ends before setMask reads it.
        QPainter p(&mask);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::color1);
        p.drawRoundedRect(rect(), 3, 3);
    }
    setMask(mask);
    // Set last, so instance() only returns a fully built dialog.
    theDialog() = this;
}

AccountInfoDialog::~AccountInfoDialog()
{
    // Cleared only if it still points here, so destroying an older dialog leaves a newer one
    // reachable.
    if (theDialog() == this)
        theDialog() = nullptr;
}

AccountInfoDialog* AccountInfoDialog::instance()
{
    return theDialog();
}

QString AccountInfoDialog::nickname() const
{
    qCDebug(ZEL::lcOnline) << "cc" << nicknameText;
    return nicknameText;
}

QString AccountInfoDialog::spaceText() const
{
    return spaceLabel->text();
}

QString AccountInfoDialog::coinText() const
{
    return coinLabel->text();
}

void AccountInfoDialog::refresh()
{
    // Without an account the nickname and counts keep their earlier values.
    if (account) {
        // Asked again until the picture has arrived.
        if (!account->iconUpdated()) {
            account->slotUpdateInfo();
            // Stopped by the user: no picture is asked for either.
            if (account->httpClient()->failure() != ZEL::HttpApi::Failure::Stopped)
                account->slotDownloadIcon();
        }
        nicknameText = account->nickname();
        points = account->points();
        modelCount = account->modelCount();
    }
    // The capacity is always kModelCapacity, whatever the service reports.
    modelCapacity = kModelCapacity;
    const QString icon = account ? account->iconPath() : QString();
    // With an empty icon path or no account, the built-in default picture is used.
    avatarPath = icon.isEmpty() ? QStringLiteral(":/toolbox/default_avatar") : icon;
}

QImage AccountInfoDialog::circleAvatar(const QImage& picture)
{
    // Starts fully transparent, so a null picture yields an empty 64 x 64 image.
    QImage out(kAvatar, kAvatar, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    if (picture.isNull())
        return out;
    // Stretched to 64 x 64 whatever its aspect ratio.
    const QImage scaled = picture.convertToFormat(QImage::Format_ARGB32)
                              .scaled(kAvatar, kAvatar, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    for (int y = 0; y < kAvatar; ++y) {
        for (int x = 0; x < kAvatar; ++x) {
            // Squared distance from the centre: pixel (48, 32) gives d = 256, which is inside the
            // disc.
            const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            if (d >= kRadiusSquared)
                continue;
            // c is d squared over 2^20: d = 512 gives c = 0.25, so a channel v becomes 0.75 v +
            // 63.75. Near the rim c approaches 1 and the colour approaches white; every pixel
            // inside is opaque.
            const double c = double(d) * double(d) / double(1 << 20);
            const QColor own = scaled.pixelColor(x, y);
            const auto fade = [c](int v) { return int(v * (1.0 - c) + 255.0 * c); };
            out.setPixelColor(x, y, QColor(fade(own.red()), fade(own.green()), fade(own.blue()), 255));
        }
    }
    return out;
}

void AccountInfoDialog::slotUpdateLabels()
{
    refresh();
    nicknameLabel->setText(nicknameText);
    // The downloaded picture is a file; the default one is built in.
    const QImage disc = circleAvatar(avatarPath.startsWith(QLatin1Char(':'))
                                         ? QImage(avatarPath)
                                         : ZEL::RegularPicture::read(avatarPath));
    avatarLabel->setPixmap(QPixmap::fromImage(disc));
    // The alpha mask clips the label itself to the disc.
    avatarLabel->setMask(QBitmap::fromImage(disc.createAlphaMask()));
    // For 3 models the text ends in 3/20.
    spaceLabel->setText(tr("model space:") + QString::number(modelCount) + QLatin1Char('/') +
                        QString::number(modelCapacity));
    coinLabel->setText(tr("coin number:") + tr(":      ") + QString::number(points));
}

void AccountInfoDialog::slotShowAndUpdate()
{
    // Shown first: while the refresh waits for the service, the user can
    // close the dialog and so stop the wait.
    show();
    slotUpdateLabels();
}

void AccountInfoDialog::stopWaiting()
{
    // Only a request still in progress is stopped, by emitting the client's stop signal.
    if (account && account->httpClient()->isWaiting())
        emit account->httpClient()->stop();
}

void AccountInfoDialog::reject()
{
    // Escape reaches reject rather than closeEvent, so both paths stop the wait.
    stopWaiting();
    QDialog::reject();
}

void AccountInfoDialog::closeEvent(QCloseEvent* event)
{
    stopWaiting();
    QDialog::closeEvent(event);
}

void AccountInfoDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(QStringLiteral("#cccccc")));
    // Two grey separator lines at fixed heights 80 and 110, from x 80 to 288, drawn over the base
    // painting.
    p.drawLine(80, 80, 288, 80);
    p.drawLine(80, 110, 288, 110);
}

void AccountInfoDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Keeps where the cursor grabbed the window relative to its frame, so a drag holds that
        // point under the cursor.
        const QPoint offset = event->globalPos() - frameGeometry().topLeft();
        pressOffsetX = offset.x();
        pressOffsetY = offset.y();
    }
    QDialog::mousePressEvent(event);
}

void AccountInfoDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        const QPoint cursor = event->globalPos();
        // Below the screen's available height the top stops moving: with offset 15 and height
        // 1040, a cursor at y 1100 puts the top at 1025 rather than 1085.
        int top = cursor.y() - pressOffsetY;
        if (const QScreen* screen = QApplication::primaryScreen()) {
            const int bottom = screen->availableGeometry().height();
            if (cursor.y() > bottom)
                top = bottom - pressOffsetY;
        }
        move(cursor.x() - pressOffsetX, top);
    }
    QDialog::mouseMoveEvent(event);
}
