/*
 * A frameless login dialog with rounded corners: a slide show on the left and a name and password
 * form on the right. The constructor builds both halves, reads the remembered users and fills the
 * name box; picking a name fills the password from the keyring or from a file entry of an earlier
 * version. Clicking Login first disables the form and starts the dot animation, then slotLogin
 * runs the blocking accountApi->login, which the Stop button, Escape or closing can stop while
 * loggingIn is set. On success the device credential is kept, the user remembered, the plugin
 * loader run and signalFinishLogin emitted; every failure is told through MessageSink.
 */
#include "app/online/LoginDlg.h"
#include "app/online/OnlineLog.h"

#include "app/online/BrowserPage.h"
#include "app/online/DeviceCredentials.h"
#include "app/online/FailureText.h"
#include "app/online/HttpApi.h"
#include "app/online/KeychainPasswordStore.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/online/UserInfoApi.h"
#include "common/UiGlobals.h"
#include "common/messages/MessageSink.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

// Resources of a static library must be registered by hand.
static void initOnlineResources()
{
    // The macro cannot be used inside a namespace, which is why this free function sits at file
    // scope and is called from the constructor.
    Q_INIT_RESOURCE(online);
}

namespace ZEL {

namespace {

// The last dialog constructed, returned by instance(); the destructor clears it only while it
// still points at the dialog being destroyed, so a newer dialog stays reachable.
LoginDlg* g_loginDlg = nullptr;

// Turns a design size into screen pixels, rounding half away from zero: at factor 1.5, 850 gives
// 1275 and 411 gives 617 (616.5 rounded up).
int scaled(double v)
{
    return int(std::lround(v * uiScaleFactor()));
}

}  // namespace

// passwordStore is never null after this: a null argument is replaced by a KeychainPasswordStore.
LoginDlg::LoginDlg(QWidget* parent, std::shared_ptr<PasswordStore> store)
    : QDialog(parent)
    , passwordStore(store ? std::move(store) : std::make_shared<KeychainPasswordStore>())
{
    initOnlineResources();
    // The folder of the remembered users must exist before readUsers reads and rememberUser writes
    // the list.
    QDir().mkpath(RememberedUsers::defaultFolder());

    // Shares the program's UserInfoApi when there is one; otherwise it makes one with no parent,
    // and this dialog never deletes it.
    accountApi = UserInfoApi::instance();
    if (!accountApi)
        accountApi = new UserInfoApi(nullptr);
    qCDebug(lcOnline) << "finish init userinfo file and userAPI";

    setWindowFlags(Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(tr("Login UI"));
    g_loginDlg = this;

    auto* mainLayout = new QHBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    buildSlideShow(mainLayout);
    buildForm(mainLayout);

    const QSize size(scaled(850), scaled(411));
    QBitmap mask(size);
    // Every bit starts as color0, so only the rounded rectangle painted in color1 below stays
    // visible once the mask is set.
    mask.clear();
    {
        // The painter lives in its own block so that painting on the bitmap has ended before
        // setMask uses it.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(QRect(QPoint(0, 0), size), 8 * uiScaleFactor(), 8 * uiScaleFactor());
    }
    setMask(mask);
    setFixedSize(size);
    background = QPixmap(QStringLiteral(":/login/background"));

    busyTimer.setInterval(300);
    connect(&busyTimer, &QTimer::timeout, this, &LoginDlg::slotBusyTick);

    // Comes after buildForm because it sets recordPasswordBox and fills nameBox.
    readUsers();
}

LoginDlg::~LoginDlg()
{
    if (g_loginDlg == this)
        g_loginDlg = nullptr;
    for (QMovie* movie : slideMovies)
        delete movie;
}

LoginDlg* LoginDlg::instance()
{
    return g_loginDlg;
}

// Slide 0 is a still picture and slides 1 to 3 are the movies bg1 to bg3; four checkable buttons
// in one group choose the slide, and the slide timer moves on to the next one.
void LoginDlg::buildSlideShow(QHBoxLayout* mainLayout)
{
    slideLabel = new QLabel(this);
    // Stretch 501 here against 350 for the form splits the width in the proportions of the design
    // widths.
    mainLayout->addWidget(slideLabel, 501);

    const QSize slideSize(scaled(501), scaled(411));
    slidePicture = QPixmap(QStringLiteral(":/login/bg0"))
                         .scaled(slideSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    slideLabel->setPixmap(slidePicture);
    for (int i = 0; i < 3; ++i) {
        slideMovies[i] = new QMovie(QStringLiteral(":/login/bg%1").arg(i + 1));
        slideMovies[i]->setScaledSize(slideSize);
    }

    // A layout on the label itself draws the buttons over the picture; the 384 stretch above
    // pushes their row down to the bottom.
    auto* column = new QVBoxLayout(slideLabel);
    column->addStretch(384);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    column->addLayout(row, scaled(28));

    slideButtons = new QButtonGroup(this);
    for (int id = 0; id < 4; ++id) {
        auto* button = new QPushButton(slideLabel);
        button->setObjectName(QStringLiteral("MOVIE"));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setFixedSize(scaled(18), scaled(18));
        row->addWidget(button, 0, Qt::AlignVCenter);
        // A button's id is the index of its slide, 0 being the still picture.
        slideButtons->addButton(button, id);
        button->setAttribute(Qt::WA_Hover);
        button->installEventFilter(this);
    }
    row->addStretch(1);
    // Checked before the group is connected, so slotSlideToggled does not run for it; the picture
    // is already set above.
    slideButtons->button(0)->setChecked(true);

    connect(slideButtons, &QButtonGroup::idToggled, this, &LoginDlg::slotSlideToggled);
    connect(&slideTimer, &QTimer::timeout, this, &LoginDlg::slotNextSlide);
    slideTimer.start(slideInterval);
}

// Grid rows from the top: welcome, name, password, record box and Register, Login, and the stop
// row.
void LoginDlg::buildForm(QHBoxLayout* mainLayout)
{
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(40, 0, 40, 0);
    mainLayout->addLayout(grid, 350);

    auto* welcome = new QLabel(tr("Welcome"), this);
    welcome->setObjectName(QStringLiteral("welcome"));
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setMinimumWidth(scaled(240));
    grid->addWidget(welcome, 0, 0, 1, 3);

    nameBox = new QComboBox(this);
    nameBox->setObjectName(QStringLiteral("nameBox"));
    nameBox->setEditable(true);
    auto* nameLabel = new QLabel(tr("Name:"), this);
    nameLabel->setBuddy(nameBox);
    grid->addWidget(nameLabel, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    // Only the vertical alignment: the name box spans the row like the password field.
    grid->addWidget(nameBox, 1, 1, 1, 2, Qt::AlignTop);

    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setBuddy(passwordEdit);
    grid->addWidget(passwordLabel, 2, 0, Qt::AlignLeft);
    grid->addWidget(passwordEdit, 2, 1, 1, 2);

    recordPasswordBox = new QCheckBox(tr("Record Password"), this);
    recordPasswordBox->setObjectName(QStringLiteral("recordPassword"));
    grid->addWidget(recordPasswordBox, 3, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* registerButton = new QPushButton(tr("Register"), this);
    registerButton->setObjectName(QStringLiteral("REGISTER"));
    registerButton->setAutoDefault(false);
    grid->addWidget(registerButton, 3, 2, Qt::AlignRight | Qt::AlignVCenter);
    connect(registerButton, &QPushButton::clicked, this, &LoginDlg::slotRegister);

    loginButton = new QPushButton(tr("Login"), this);
    loginButton->setObjectName(QStringLiteral("LOGIN"));
    // Return clicks Login even while the focus is in the name box.
    loginButton->setShortcut(QKeySequence(Qt::Key_Return));
    loginButton->setMinimumSize(scaled(280), scaled(35));
    grid->addWidget(loginButton, 4, 0, 1, 3, Qt::AlignCenter);

    // Shown only while a login waits for the service, in a row of its own
    // below the form that keeps it clear of the window's rounded bottom edge.
    stopRow = new QWidget(this);
    auto* stopLayout = new QHBoxLayout(stopRow);
    stopLayout->setContentsMargins(0, scaled(6), 0, scaled(16));
    stopButton = new QPushButton(tr("Stop"), stopRow);
    stopButton->setObjectName(QStringLiteral("STOP_LOGIN"));
    stopButton->setAutoDefault(false);
    stopLayout->addWidget(stopButton, 0, Qt::AlignCenter);
    stopRow->hide();
    grid->addWidget(stopRow, 5, 0, 1, 3);
    connect(stopButton, &QPushButton::clicked, this, &LoginDlg::slotStopLogin);

    // Only rows 0 to 4 share the spare height; the stop row keeps its own size when it appears.
    const int rowStretch[] = {140, 60, 35, 85, 90};
    for (int r = 0; r < 5; ++r)
        grid->setRowStretch(r, rowStretch[r]);
    grid->setColumnStretch(0, 60);
    grid->setColumnStretch(1, 120);
    grid->setColumnStretch(2, 60);

    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("CLOSE"));
    closeButton->setAutoDefault(false);
    // Placed by hand, in unscaled pixels, in the top right corner of the 850-pixel design width.
    closeButton->setGeometry(810, 0, 40, 40);
    connect(closeButton, &QPushButton::clicked, this, &LoginDlg::close);

    // Editing the name empties the password, so a password filled in for one user is not sent with
    // another name.
    connect(nameBox, &QComboBox::editTextChanged, passwordEdit, &QLineEdit::clear);
    connect(nameBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LoginDlg::slotChangeUsername);
    // Connected before slotLogin, so the form is already disabled and shows "logining" when the
    // blocking login begins; slots run in the order they were connected.
    connect(loginButton, &QPushButton::clicked, this,
            QOverload<>::of(&LoginDlg::slotDisableWidgets));
    connect(loginButton, &QPushButton::clicked, this, &LoginDlg::slotLogin);
}

bool LoginDlg::keyringAvailable()
{
    return passwordStore && passwordStore->isAvailable();
}

// Without a keyring the record box stays off and disabled. A list that cannot be read leaves the
// name box empty.
void LoginDlg::readUsers()
{
    if (!keyringAvailable()) {
        recordPasswordBox->setChecked(false);
        recordPasswordBox->setEnabled(false);
        recordPasswordBox->setToolTip(tr("No keyring is available to keep the password."));
    }
    if (!users.read())
        return;
    clearLegacyPasswords();
    // Stops addItem and setCurrentIndex from calling slotChangeUsername and clearing the password;
    // the first name is filled in by the direct call below.
    const QSignalBlocker blocker(nameBox);
    for (int i = 0; i < users.names().size(); ++i)
        nameBox->addItem(users.names().at(i), users.storedPasswords().at(i));
    nameBox->setCurrentIndex(users.names().isEmpty() ? -1 : 0);
    if (!users.names().isEmpty())
        slotChangeUsername(0);
}

// A keyring entry of three bytes, such as "abc", is ignored and the file entry used. The box is
// checked when a password was found and either came from the keyring or could be kept there.
void LoginDlg::slotChangeUsername(int id)
{
    QString password;
    bool fromKeyring = false;
    if (id >= 0 && id < nameBox->count()) {
        if (keyringAvailable()) {
            const std::optional<QString> recorded = passwordStore->load(nameBox->itemText(id));
            // As with the file's entries: under four bytes is never filled in.
            if (recorded && recorded->toUtf8().size() >= 4) {
                password = *recorded;
                fromKeyring = true;
            }
        }
        // A file of an earlier version may still hold the password itself.
        if (password.isEmpty())
            password = RememberedUsers::recordedPassword(nameBox->itemData(id).toByteArray());
    }
    passwordEdit->setText(password);
    recordPasswordBox->setChecked(!password.isEmpty() && (fromKeyring || keyringAvailable()));
}

void LoginDlg::slotRegister()
{
    // Tolerant parsing lets the joined address through even with characters a strict parse would
    // reject.
    BrowserPage::open(
        QUrl(ServiceAddresses::join(accountApi->addresses().web, ServicePaths::RegisterPage),
             QUrl::TolerantMode),
        tr("Register"), tr("No web browser could open the registration page. Its address is:"));
}

void LoginDlg::slotDisableWidgets()
{
    slotDisableWidgets(true);
}

// Resetting busyCount makes each animation start again from one dot.
void LoginDlg::slotDisableWidgets(bool t)
{
    nameBox->setEnabled(!t);
    passwordEdit->setEnabled(!t);
    loginButton->setEnabled(!t);
    busyCount = 0;
    if (t) {
        loginButton->setText(tr("logining"));
        busyTimer.start(300);
    } else {
        loginButton->setText(tr("Login"));
        busyTimer.stop();
    }
}

// busyCount runs 1, 2, 3, 4, then falls back to 1, so the text shows one to four dots in turn.
void LoginDlg::slotBusyTick()
{
    if (busyCount > 3)
        busyCount = 0;
    ++busyCount;
    loginButton->setText(tr("logining") + QStringLiteral(" .").repeated(busyCount));
}

// The stop signal goes to the HTTP client only while a login waits, so other requests are never
// stopped from here.
void LoginDlg::slotStopLogin()
{
    if (loggingIn)
        emit accountApi->httpClient()->stop();
}

// Escape during a login stops the wait instead of closing; while closeEvent runs, closing makes it
// hide the dialog.
void LoginDlg::reject()
{
    if (loggingIn && !closing)
        slotStopLogin();
    else
        QDialog::reject();
}

// The login is stopped first; the closing flag then lets the base class's call to reject() really
// hide the dialog.
void LoginDlg::closeEvent(QCloseEvent* event)
{
    slotStopLogin();
    closing = true;
    QDialog::closeEvent(event);  // hides through reject()
    closing = false;
}

// login blocks until the service answers or the wait is stopped; a nonzero result is success and
// userId is set by it. An empty name or password skips the call, leaving result 0.
void LoginDlg::slotLogin()
{
    const QString name = nameBox->currentText();
    const QString password = passwordEdit->text();
    int result = 0;
    bool stopped = false;
    if (!name.isEmpty() && !password.isEmpty()) {
        // The credential of this user's last sign-in goes with the login.
        DeviceCredentials::recall(*passwordStore, name, &credentialFile);
        loggingIn = true;
        stopRow->show();
        result = accountApi->login(name, password, userId);
        loggingIn = false;
        stopRow->hide();
        stopped = accountApi->loginStopped();
    } else {
        userId = 0;
    }

    if (stopped) {
        // The user stopped the wait: nothing was checked, nothing is lost.
        passwordEdit->setFocus();
    } else if (result != 0) {
        loggedInName = name;
        loggedInPassword = password;
        // Keeps the credential the service gave this device, so recall can send it with this
        // user's next login.
        DeviceCredentials::keep(passwordStore.get(), name, accountApi->deviceCredential(),
                                &credentialFile);
        rememberUser(name, password);
        if (pluginLoader)
            pluginLoader();
        emit signalFinishLogin();
    } else if (const int wait = accountApi->loginWait()) {
        // The service checked nothing: the password may well be right, so it
        // stays for the next try.
        MessageSink::show(tr("Warning"),
                          tr("Too many login attempts. Please try again in %1 s.").arg(wait), 220,
                          160, QStringLiteral(":/toolbar/fix"));
    } else if (accountApi->loginFailure() != HttpApi::Failure::None) {
        // No server answered: nothing was checked, so the password stays
        // and the user is told why.
        MessageSink::show(tr("Warning"),
                          unansweredText(accountApi->loginFailure(),
                                         accountApi->loginFailureStatus()),
                          260, 180, QStringLiteral(":/toolbar/fix"));
    } else {
        MessageSink::show(tr("Warning"), tr("name or passward is Wrong!"), 220, 160,
                          QStringLiteral(":/toolbar/fix"));
        passwordEdit->clear();
        nameBox->setFocus();
    }
    // Runs after every branch, so the form is always enabled again.
    slotDisableWidgets(false);
}

// A stopped request is worded like a network failure as well.
QString LoginDlg::unansweredText(HttpApi::Failure failure, int status)
{
    // Network words also for a failure with nothing to tell: no server
    // answered.
    if (failure == HttpApi::Failure::None || failure == HttpApi::Failure::Stopped)
        failure = HttpApi::Failure::Network;
    return FailureText::text(FailureText::Work::SignIn, failure, status);
}

// For every user but except whose file entry still holds a password and whose keyring entry is
// empty, copies that password into the keyring; returns the users whose save failed.
QStringList LoginDlg::keepLegacyPasswords(const QString& except)
{
    QStringList notKept;
    for (int i = 0; i < users.names().size(); ++i) {
        const QString& other = users.names().at(i);
        const QString legacy = RememberedUsers::recordedPassword(users.storedPasswords().at(i));
        // The short-circuit means save is only tried when load finds nothing, so a keyring
        // password is never overwritten with the file's.
        if (other != except && !legacy.isEmpty() && !passwordStore->load(other)
            && !passwordStore->save(other, legacy))
            notKept << other;
    }
    return notKept;
}

void LoginDlg::clearLegacyPasswords()
{
    if (!users.holdsPasswords())
        return;
    // A keyring that refuses one is asked again, and the user told, at
    // the next sign-in: the passwords stay in memory for this run only.
    if (keyringAvailable())
        keepLegacyPasswords(QString());
    if (!users.write())
        qCWarning(lcOnline) << "LoginDlg: the list of remembered users still holds passwords of"
                            << "an earlier version and could not be written anew";
}

void LoginDlg::rememberUser(const QString& name, const QString& password)
{
    // A name with a blank is never kept, so its password is removed from the keyring instead of
    // saved.
    const bool rememberable = !name.contains(QLatin1Char(' '));
    if (keyringAvailable()) {
        // Passwords that a file of an earlier version kept move to the keyring
        // before the file is written without them.
        // A keyring that refuses a password is told: that user will be
        // asked for it at the next sign-in.
        QStringList notKept = keepLegacyPasswords(name);
        if (rememberable && recordPasswordBox->isChecked()) {
            if (!passwordStore->save(name, password))
                notKept.prepend(name);
        } else {
            // An unchecked box also removes a password saved earlier, so it is not filled in at
            // the next start.
            passwordStore->remove(name);
        }
        if (!notKept.isEmpty())
            MessageSink::show(tr("Warning"),
                              tr("The keyring did not take the password of %1; it will be asked "
                                 "for at the next sign-in.")
                                  .arg(notKept.join(QStringLiteral(", "))));
    }
    // The file keeps only the name; the password, if kept at all, lives in the keyring.
    if (!users.remember(name, RememberedUsers::notRecorded()))
        qCDebug(lcOnline) << "a user name with a blank is not remembered";
    // A failed write keeps the earlier list; the login goes on.
    if (!users.write())
        qCWarning(lcOnline) << "LoginDlg: the list of remembered users could not be saved to"
                            << QDir::toNativeSeparators(users.filePath());
}

// Wraps from 3 back to 0; checking the button emits idToggled, and slotSlideToggled shows the
// slide and restarts the timer.
void LoginDlg::slotNextSlide()
{
    slideIndex = (slideIndex + 1) % 4;
    slideButtons->button(slideIndex)->setChecked(true);
}

// The exclusive group also reports the button it unchecks; only the checked one acts. Stopping
// every movie leaves just one playing.
void LoginDlg::slotSlideToggled(int id, bool checked)
{
    if (!checked)
        return;
    slideIndex = id;
    for (QMovie* movie : slideMovies)
        movie->stop();
    if (id == 0) {
        slideLabel->setPixmap(slidePicture);
    } else {
        slideLabel->setMovie(slideMovies[id - 1]);
        slideMovies[id - 1]->start();
    }
    slideTimer.start(slideInterval);
}

// Resting the pointer on a slide button selects its slide; every event still goes on to the base
// class.
bool LoginDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::HoverEnter) {
        if (auto* button = qobject_cast<QPushButton*>(watched);
            button && slideButtons->id(button) >= 0)
            button->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The background is stretched over the whole scaled window.
    painter.drawPixmap(QRect(0, 0, scaled(850), scaled(411)), background);
}

void LoginDlg::mousePressEvent(QMouseEvent* event)
{
    // A drag starts only from a press above y 300 in unscaled widget pixels; presses taken by
    // child widgets never get here.
    if (event->pos().y() < 300 && !dragging) {
        dragging = true;
        pressX = event->pos().x();
        pressY = event->pos().y();
    }
    QDialog::mousePressEvent(event);
}

void LoginDlg::mouseMoveEvent(QMouseEvent* event)
{
    // The window keeps the grab point under the cursor: pressed at (100, 50) with the cursor at
    // (600, 400) on the screen, the top left goes to (500, 350).
    if (dragging)
        move(event->globalPos() - QPoint(pressX, pressY));
    QDialog::mouseMoveEvent(event);
}

void LoginDlg::mouseReleaseEvent(QMouseEvent* event)
{
    dragging = false;
    QDialog::mouseReleaseEvent(event);
}

}  // namespace ZEL
