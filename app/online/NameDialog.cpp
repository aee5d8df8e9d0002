/*
 * Asks for a design's name in a frameless, draggable dialog that also offers pictures, tags and a
 * brief. In the new-design form path is a folder whose tempDir holds three candidate pictures;
 * otherwise path is the design's base path, its picture is shown and its brief and extra tags come
 * from path + ".json". Fixed tags and tags added through CustomDialog share one grid and one
 * button list, whose order fixes the order of the tag flags. Ok runs nameProblem, stores picture,
 * flags and name, lets a commit callback veto, then emits signal_input_name and accepts.
 */
#include "app/online/NameDialog.h"

#include "common/messages/MessageSink.h"
#include "common/meshfile/FileBytes.h"
#include "common/meshfile/RegularPicture.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ZEL::Design::MyDesign {

namespace {

// Marked with the class's context so that tr() in the constructor finds their translations; this
// order is the order of the first ten tag flags.
const char* const kFixedTags[] = {
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "Transportation"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "IndustrialProduct"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "Innovation"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "Architecture"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "Fashion"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "DailyProduct"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "Education"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "Person"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "AnimationBase"),
    QT_TRANSLATE_NOOP("ZEL::Design::MyDesign::NameDialog", "Creature"),
};
constexpr int kFixedTagCount = 10;
// Edge of each picture button's icon in pixels.
constexpr int kPictureSize = 100;  // the account dialogs use the scale factor 1
// The size limit handed to FileBytes when the design's record is read.
constexpr qint64 kMaxDesignRecordBytes = 256 * 1024;

}  // namespace

NameDialog::NameDialog(QWidget* parent, const QString& path, bool newDesign)
    : QDialog(parent)
    , path(path)
    , newDesign(newDesign)
{
    setObjectName(QStringLiteral("NameDialog"));
    setFixedWidth(460);
    // Without a system frame the dialog draws its own title bar and moves through the mouse
    // handlers below.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);

    // Title bar.
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("TITLE"));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(10, 0, 0, 0);
    auto* icon = new QLabel(title);
    icon->setObjectName(QStringLiteral("IconLabel"));
    const QPixmap logo(QStringLiteral("://tarvo"));
    // A logo that fails to load leaves the icon label empty.
    if (!logo.isNull())
        icon->setPixmap(logo.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    titleRow->addWidget(icon, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* titleLabel = new QLabel(tr("Give Name"), title);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(titleLabel, 1);
    auto* close = new QPushButton(title);
    close->setObjectName(QStringLiteral("CLOSE"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    main->addWidget(title);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(20);
    main->addLayout(content);

    // Name.
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    auto* nameLabel = new QLabel(tr("Please input Pinyin or English!"), this);
    nameLabel->setFixedHeight(40);
    nameLabel->setAlignment(Qt::AlignTop);
    nameEdit = new QLineEdit(this);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(nameEdit);
    content->addLayout(nameRow);

    // Pictures.
    auto* pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(10);
    const QSize pictureSize(kPictureSize, kPictureSize);
    // Here path is a folder: candidates tempPic0.png to tempPic2.png come from its tempDir, and
    // the exclusive group lets one be checked at a time, with ids 0 to 2.
    if (newDesign) {
        auto* label = new QLabel(tr("Choose one Pic:"), this);
        label->setAlignment(Qt::AlignTop);
        pictureRow->addWidget(label);
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (int i = 0; i < 3; ++i) {
            auto* b = new QPushButton(this);
            b->setObjectName(QStringLiteral("image"));
            b->setCheckable(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setIcon(QPixmap::fromImage(
                RegularPicture::read(path + QStringLiteral("/tempDir/tempPic%1.png").arg(i))));
            b->setIconSize(pictureSize);
            group->addButton(b, i);
            pictureRow->addWidget(b);
            pictureButtons.append(b);
        }
    } else {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("image"));
        b->setFocusPolicy(Qt::NoFocus);
        // The existing design's picture lies beside its base path, as path + ".png".
        b->setIcon(QPixmap::fromImage(RegularPicture::read(path + QStringLiteral(".png"))));
        b->setIconSize(pictureSize);
        pictureRow->addStretch();
        pictureRow->addWidget(b);
        pictureRow->addStretch();
    }
    content->addLayout(pictureRow);

    // Tags.
    tagGrid = new QGridLayout;
    tagGrid->setContentsMargins(0, 0, 0, 0);
    tagGrid->setSpacing(10);
    tagGrid->addWidget(new QLabel(tr("Choose tags:"), this), 0, 0);
    for (const char* tag : kFixedTags) {
        auto* b = new QPushButton(tr(tag), this);
        b->setObjectName(QStringLiteral("tagButton"));
        b->setCheckable(true);
        // Column 0 holds the label, so tag i goes to row i / 5, column i % 5 + 1: the ten fixed
        // tags fill rows 0 and 1.
        tagGrid->addWidget(b, tagCount / 5, tagCount % 5 + 1);
        tagButtons.append(b);
        ++tagCount;
    }
    moreButton = new QPushButton(QStringLiteral("更多"), this);
    moreButton->setObjectName(QStringLiteral("ADD_MORE"));
    moreButton->setFlat(true);
    // More starts in the last column of the row after the fixed tags; addTagButton moves it down
    // as tags fill rows.
    tagGrid->addWidget(moreButton, 2, 5);
    connect(moreButton, &QPushButton::clicked, this, &NameDialog::openCustomDialog);
    content->addLayout(tagGrid);
    // Tags typed in CustomDialog arrive through this signal and are remembered as custom texts as
    // well as shown.
    connect(this, &NameDialog::signal_add_tag, this, [this](const QString& tag) {
        addTagButton(tag);
        customTagTexts.append(tag);
    });

    // Brief.
    auto* briefRow = new QHBoxLayout;
    briefRow->setSpacing(10);
    auto* briefLabel = new QLabel(tr("brief"), this);
    briefLabel->setAlignment(Qt::AlignTop);
    briefEdit = new QTextEdit(this);
    // Pasted text stays plain, as brief() returns it.
    briefEdit->setAcceptRichText(false);
    briefRow->addWidget(briefLabel);
    briefRow->addWidget(briefEdit);
    content->addLayout(briefRow);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(tr("Ok"), this);
    ok->setObjectName(QStringLiteral("OK"));
    auto* cancel = new QPushButton(tr("cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    content->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &NameDialog::slot_input_name);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    nameEdit->setFocus();
    // Only an existing design has a record to read; its custom tags are appended after the fixed
    // ones.
    if (!newDesign)
        loadRecord();
}

NameDialog::~NameDialog() = default;

QString NameDialog::brief() const
{
    return briefEdit->toPlainText();
}

void NameDialog::setNameText(const QString& text)
{
    nameEdit->setText(text);
}

void NameDialog::setBrief(const QString& text)
{
    briefEdit->setPlainText(text);
}

void NameDialog::addTagButton(const QString& text)
{
    const int c = tagCount;
    // The new tag takes cell (c / 5, c % 5 + 1); when that is column 5, where More sits, More
    // first moves one row down. With ten fixed tags, the fifth added tag (c = 14) takes row 2,
    // column 5 and pushes More to row 3.
    if (c % 5 == 4) {
        tagGrid->removeWidget(moreButton);
        tagGrid->addWidget(moreButton, c / 5 + 1, 5);
    }
    auto* b = new QPushButton(text, this);
    b->setObjectName(QStringLiteral("tagButton"));
    b->setCheckable(true);
    tagGrid->addWidget(b, c / 5, c % 5 + 1);
    ++tagCount;
    tagButtons.append(b);
}

void NameDialog::loadRecord()
{
    const FileBytes file(path + QStringLiteral(".json"), kMaxDesignRecordBytes);
    // A missing or unreadable record leaves the brief empty and only the fixed tags.
    if (!file.isOpen())
        return;
    QJsonParseError error;
    const QJsonDocument doc
        = QJsonDocument::fromJson(QByteArray::fromRawData(file.chars(), int(file.size())), &error);
    // A record that does not parse to an object changes nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject record = doc.object();
    setBrief(record.value(QStringLiteral("description")).toString());
    // Custom tags are added before the flags are applied, so the flags' positions cover them too;
    // entries that are not strings are skipped.
    for (const QJsonValue& tag : record.value(QStringLiteral("addtag")).toArray()) {
        if (!tag.isString())
            continue;
        addTagButton(tag.toString());
        customTagTexts.append(tag.toString());
    }
    const QJsonArray checked = record.value(QStringLiteral("tag")).toArray();
    // The flags in "tag" match tagButtons by position, fixed tags first; only a number equal to 1
    // checks a button, and flags beyond the buttons are ignored.
    for (int i = 0; i < checked.size() && i < tagButtons.size(); ++i) {
        if (checked.at(i).isDouble() && checked.at(i).toDouble() == 1.0)
            tagButtons.at(i)->setChecked(true);
    }
}

void NameDialog::openCustomDialog()
{
    // Runs modally; a tag it accepts reaches this dialog through signal_add_tag before exec()
    // returns.
    CustomDialog dialog(this);
    dialog.exec();
}

QString NameDialog::nameProblem(const QString& name) const
{
    bool control = false;
    // Control characters are those below 0x20 and DEL (0x7f).
    for (const QChar c : name)
        control = control || c.unicode() < 0x20 || c.unicode() == 0x7f;
    if (control || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return tr("A name must not hold \"/\", \"\\\" or control characters, nor be \".\" or \"..\".");

    // The designs folder: the path itself in the new-design form, the
    // folder of the design's base path in the renaming form, where the
    // design's own name stays free.
    const QFileInfo base(path);
    const QDir folder(newDesign ? path : base.absolutePath());
    // In the renaming form the design's own file name is exempt, so keeping the current name
    // passes.
    const QString own = newDesign ? QString() : base.fileName() + QStringLiteral(".tvm");
    const QString wanted = name + QStringLiteral(".tvm");
    // Hidden project files count too, and the name must match a file name exactly, case included.
    const QStringList projects =
        folder.entryList({QStringLiteral("*.tvm")}, QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    for (const QString& file : projects) {
        if (file == wanted && file != own)
            return tr("exist model with same name!");
    }
    return {};
}

bool NameDialog::slot_judge_name(QString name)
{
    // True when nameProblem finds nothing to object to.
    return nameProblem(name).isEmpty();
}

void NameDialog::slot_set_judgelabel_empty() {}

void NameDialog::slot_expand_clicked() {}

void NameDialog::slot_chose_pic(int index, bool)
{
    // slot_input_name overrides this with the checked picture button, if any.
    chosenPicture = index;
}

void NameDialog::slot_input_name()
{
    // Surrounding spaces are dropped before checking and storing the name.
    const QString name = nameEdit->text().trimmed();
    const QString problem = nameProblem(name);
    if (!problem.isEmpty()) {
        MessageSink::show(QStringLiteral("TARVO"), problem, 200, 150,
                          QStringLiteral(":/toolbar/fix"));
        return;
    }
    // An empty name that passes nameProblem is refused without a message.
    if (name.isEmpty())
        return;
    // With the exclusive group at most one button is checked; with none, chosenPicture keeps its
    // earlier value.
    for (int i = 0; i < pictureButtons.size(); ++i) {
        if (pictureButtons.at(i)->isChecked())
            chosenPicture = i;
    }
    flags.clear();
    // One flag per tag button, in grid order, the order in which loadRecord reads "tag".
    for (const QPushButton* b : tagButtons)
        flags.append(b->isChecked() ? 1 : 0);
    nameAccepted = name;
    // A commit callback that returns false keeps the dialog open with the values already stored.
    if (commit && !commit(*this))
        return;
    // The signal goes out before accept(), while the dialog is still shown.
    emit signal_input_name(name);
    accept();
}

void NameDialog::mousePressEvent(QMouseEvent* event)
{
    dragging = true;
    // The press point relative to the dialog, kept so that moving holds it under the cursor.
    dragOffset = event->pos();
    QDialog::mousePressEvent(event);
}

void NameDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        move(event->globalPos() - dragOffset);
    QDialog::mouseMoveEvent(event);
}

void NameDialog::mouseReleaseEvent(QMouseEvent* event)
{
    dragging = false;
    QDialog::mouseReleaseEvent(event);
}

NameDialog::CustomDialog::CustomDialog(NameDialog* nameDialog)
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("Custom"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(20);
    auto* hint = new QLabel(QStringLiteral("提示信息"), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFixedHeight(40);
    layout->addWidget(hint);
    auto* edit = new QLineEdit(this);
    edit->setPlaceholderText(QStringLiteral("最多输入四个字"));
    edit->setAlignment(Qt::AlignLeft);
    layout->addWidget(edit);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this, nameDialog, edit] {
        // The text goes to the owning NameDialog as typed, then this dialog closes.
        emit nameDialog->signal_add_tag(edit->text());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace ZEL::Design::MyDesign
