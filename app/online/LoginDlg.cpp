#include "app/online/LoginDlg.h"

#include "app/online/KeychainPasswordStore.h"
#include "app/online/MessageSink.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"
#include "app/online/UserInfoApi.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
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
    Q_INIT_RESOURCE(online);
}

namespace ZEL {

namespace {

LoginDlg* g_loginDlg = nullptr;

// Scale of the interface; the shell's setting once it exists.
constexpr double kScale = 1.0;

int scaled(double v)
{
    return int(std::lround(v * kScale));
}

}  // namespace

LoginDlg::LoginDlg(QWidget* parent, std::shared_ptr<PasswordStore> store)
    : QDialog(parent)
    , m_store(store ? std::move(store) : std::make_shared<KeychainPasswordStore>())
{
    initOnlineResources();
    QDir().mkpath(RememberedUsers::defaultFolder());

    m_accountClient = UserInfoApi::instance();
    if (!m_accountClient)
        m_accountClient = new UserInfoApi(nullptr);
    qDebug() << "finish init userinfo file and userAPI";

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
    mask.clear();
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(QRect(QPoint(0, 0), size), 8 * kScale, 8 * kScale);
    }
    setMask(mask);
    setFixedSize(size);
    m_background = QPixmap(QStringLiteral(":/login/background"));

    m_busyTimer.setInterval(300);
    connect(&m_busyTimer, &QTimer::timeout, this, &LoginDlg::slotBusyTick);

    readUsers();
}

LoginDlg::~LoginDlg()
{
    if (g_loginDlg == this)
        g_loginDlg = nullptr;
    for (QMovie* movie : m_slideMovies)
        delete movie;
}

LoginDlg* LoginDlg::instance()
{
    return g_loginDlg;
}

void LoginDlg::buildSlideShow(QHBoxLayout* mainLayout)
{
    m_slideLabel = new QLabel(this);
    mainLayout->addWidget(m_slideLabel, 501);

    const QSize slideSize(scaled(501), scaled(411));
    m_slidePicture = QPixmap(QStringLiteral(":/login/bg0"))
                         .scaled(slideSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_slideLabel->setPixmap(m_slidePicture);
    for (int i = 0; i < 3; ++i) {
        m_slideMovies[i] = new QMovie(QStringLiteral(":/login/bg%1").arg(i + 1));
        m_slideMovies[i]->setScaledSize(slideSize);
    }

    auto* column = new QVBoxLayout(m_slideLabel);
    column->addStretch(384);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    column->addLayout(row, scaled(28));

    m_slideButtons = new QButtonGroup(this);
    for (int id = 0; id < 4; ++id) {
        auto* button = new QPushButton(m_slideLabel);
        button->setObjectName(QStringLiteral("MOVIE"));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setFixedSize(scaled(18), scaled(18));
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_slideButtons->addButton(button, id);
        button->setAttribute(Qt::WA_Hover);
        button->installEventFilter(this);
    }
    row->addStretch(1);
    m_slideButtons->button(0)->setChecked(true);

    connect(m_slideButtons, &QButtonGroup::idToggled, this, &LoginDlg::slotSlideToggled);
    connect(&m_slideTimer, &QTimer::timeout, this, &LoginDlg::slotNextSlide);
    m_slideTimer.start(m_slideInterval);
}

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

    m_nameBox = new QComboBox(this);
    m_nameBox->setObjectName(QStringLiteral("nameBox"));
    m_nameBox->setEditable(true);
    auto* nameLabel = new QLabel(tr("Name:"), this);
    nameLabel->setBuddy(m_nameBox);
    grid->addWidget(nameLabel, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    // Only the vertical alignment: the name box spans the row like the password field.
    grid->addWidget(m_nameBox, 1, 1, 1, 2, Qt::AlignTop);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setBuddy(m_passwordEdit);
    grid->addWidget(passwordLabel, 2, 0, Qt::AlignLeft);
    grid->addWidget(m_passwordEdit, 2, 1, 1, 2);

    m_recordPasswordBox = new QCheckBox(tr("Record Password"), this);
    m_recordPasswordBox->setObjectName(QStringLiteral("recordPassword"));
    grid->addWidget(m_recordPasswordBox, 3, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* registerButton = new QPushButton(tr("Register"), this);
    registerButton->setObjectName(QStringLiteral("REGISTER"));
    registerButton->setAutoDefault(false);
    grid->addWidget(registerButton, 3, 2, Qt::AlignRight | Qt::AlignVCenter);
    connect(registerButton, &QPushButton::clicked, this, &LoginDlg::slotRegister);

    m_loginButton = new QPushButton(tr("Login"), this);
    m_loginButton->setObjectName(QStringLiteral("LOGIN"));
    m_loginButton->setShortcut(QKeySequence(Qt::Key_Return));
    m_loginButton->setMinimumSize(scaled(280), scaled(35));
    grid->addWidget(m_loginButton, 4, 0, 1, 3, Qt::AlignCenter);

    const int rowStretch[] = {140, 60, 35, 85, 90};
    for (int r = 0; r < 5; ++r)
        grid->setRowStretch(r, rowStretch[r]);
    grid->setColumnStretch(0, 60);
    grid->setColumnStretch(1, 120);
    grid->setColumnStretch(2, 60);

    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("CLOSE"));
    closeButton->setAutoDefault(false);
    closeButton->setGeometry(810, 0, 40, 40);
    connect(closeButton, &QPushButton::clicked, this, &LoginDlg::close);

    connect(m_nameBox, &QComboBox::editTextChanged, m_passwordEdit, &QLineEdit::clear);
    connect(m_nameBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LoginDlg::slotChangeUsername);
    connect(m_loginButton, &QPushButton::clicked, this,
            QOverload<>::of(&LoginDlg::slotDisableWidgets));
    connect(m_loginButton, &QPushButton::clicked, this, &LoginDlg::slotLogin);
}

bool LoginDlg::keyringAvailable()
{
    return m_store && m_store->isAvailable();
}

void LoginDlg::readUsers()
{
    if (!keyringAvailable()) {
        m_recordPasswordBox->setChecked(false);
        m_recordPasswordBox->setEnabled(false);
        m_recordPasswordBox->setToolTip(tr("No keyring is available to keep the password."));
    }
    if (!m_users.read())
        return;
    const QSignalBlocker blocker(m_nameBox);
    for (int i = 0; i < m_users.names().size(); ++i)
        m_nameBox->addItem(m_users.names().at(i), m_users.storedPasswords().at(i));
    m_nameBox->setCurrentIndex(m_users.names().isEmpty() ? -1 : 0);
    if (!m_users.names().isEmpty())
        slotChangeUsername(0);
}

void LoginDlg::slotChangeUsername(int id)
{
    QString password;
    bool fromKeyring = false;
    if (id >= 0 && id < m_nameBox->count()) {
        if (keyringAvailable()) {
            const std::optional<QString> recorded = m_store->load(m_nameBox->itemText(id));
            if (recorded && !recorded->isEmpty()) {
                password = *recorded;
                fromKeyring = true;
            }
        }
        // A file of an earlier version may still hold the password itself.
        if (password.isEmpty())
            password = RememberedUsers::recordedPassword(m_nameBox->itemData(id).toByteArray());
    }
    m_passwordEdit->setText(password);
    m_recordPasswordBox->setChecked(!password.isEmpty() && (fromKeyring || keyringAvailable()));
}

void LoginDlg::slotRegister()
{
    QDesktopServices::openUrl(QUrl(
        ServiceAddresses::join(m_accountClient->addresses().web, ServicePaths::RegisterPage),
        QUrl::TolerantMode));
}

void LoginDlg::slotDisableWidgets()
{
    slotDisableWidgets(true);
}

void LoginDlg::slotDisableWidgets(bool t)
{
    m_nameBox->setEnabled(!t);
    m_passwordEdit->setEnabled(!t);
    m_loginButton->setEnabled(!t);
    m_busyCount = 0;
    if (t) {
        m_loginButton->setText(tr("logining"));
        m_busyTimer.start(300);
    } else {
        m_loginButton->setText(tr("Login"));
        m_busyTimer.stop();
    }
}

void LoginDlg::slotBusyTick()
{
    if (m_busyCount > 3)
        m_busyCount = 0;
    ++m_busyCount;
    m_loginButton->setText(tr("logining") + QStringLiteral(" .").repeated(m_busyCount));
}

void LoginDlg::slotLogin()
{
    const QString name = m_nameBox->currentText();
    const QString password = m_passwordEdit->text();
    int result = 0;
    if (!name.isEmpty() && !password.isEmpty())
        result = m_accountClient->login(name, password, userId);
    else
        userId = 0;

    if (result != 0) {
        m_userName = name;
        m_password = password;
        rememberUser(name, password);
        if (m_pluginLoader)
            m_pluginLoader();
        emit signalFinishLogin();
    } else {
        MessageSink::show(tr("Warning"), tr("name or passward is Wrong!"), 220, 160,
                          QStringLiteral(":/toolbar/fix"));
        m_passwordEdit->clear();
        m_nameBox->setFocus();
    }
    slotDisableWidgets(false);
}

void LoginDlg::rememberUser(const QString& name, const QString& password)
{
    const bool rememberable = !name.contains(QLatin1Char(' '));
    if (keyringAvailable()) {
        // Passwords that a file of an earlier version kept move to the keyring
        // before the file is written without them.
        for (int i = 0; i < m_users.names().size(); ++i) {
            const QString& other = m_users.names().at(i);
            const QString legacy = RememberedUsers::recordedPassword(m_users.storedPasswords().at(i));
            if (other != name && !legacy.isEmpty() && !m_store->load(other))
                m_store->save(other, legacy);
        }
        if (rememberable && m_recordPasswordBox->isChecked())
            m_store->save(name, password);
        else
            m_store->remove(name);
    }
    if (!m_users.remember(name, RememberedUsers::notRecorded()))
        qDebug() << "a user name with a blank is not remembered";
    m_users.write();
}

void LoginDlg::slotNextSlide()
{
    m_slideIndex = (m_slideIndex + 1) % 4;
    m_slideButtons->button(m_slideIndex)->setChecked(true);
}

void LoginDlg::slotSlideToggled(int id, bool checked)
{
    if (!checked)
        return;
    m_slideIndex = id;
    for (QMovie* movie : m_slideMovies)
        movie->stop();
    if (id == 0) {
        m_slideLabel->setPixmap(m_slidePicture);
    } else {
        m_slideLabel->setMovie(m_slideMovies[id - 1]);
        m_slideMovies[id - 1]->start();
    }
    m_slideTimer.start(m_slideInterval);
}

bool LoginDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::HoverEnter) {
        if (auto* button = qobject_cast<QPushButton*>(watched);
            button && m_slideButtons->id(button) >= 0)
            button->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(0, 0, scaled(850), scaled(411)), m_background);
}

void LoginDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->pos().y() < 300 && !m_dragging) {
        m_dragging = true;
        m_pressX = event->pos().x();
        m_pressY = event->pos().y();
    }
    QDialog::mousePressEvent(event);
}

void LoginDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPos() - QPoint(m_pressX, m_pressY));
    QDialog::mouseMoveEvent(event);
}

void LoginDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

}  // namespace ZEL
