/*
 * Dialog that turns a picture into a relief model. Loading goes through chooseImageFile and
 * loadImageFile, which read the file once and check its size, aspect ratio and reduced size. Only
 * then does it set the width and height limits, the preview and the model's picture. Field edits
 * reach the value slots, which store whole tenths and clamp to the maxima; width and height stay
 * tied by the picture's aspect ratio. slotFinish checks the minima, rebuilds the model of the
 * chosen kind, passes it every setting, builds it when a picture was accepted and accepts;
 * builtMesh then hands the result out.
 */
#include "plugins/emboss/dialog/ImageModelDesignWidget.h"

#include "plugins/emboss/dialog/CanvasWidget.h"
#include "plugins/emboss/dialog/EmbossLog.h"
#include "plugins/emboss/dialog/ReliefUi.h"
#include "plugins/emboss/relief/BiPlaneModel.h"
#include "plugins/emboss/relief/CylinderModel.h"
#include "plugins/emboss/relief/PictureFile.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <cstdio>

// Q_INIT_RESOURCE must be called outside any namespace, hence this free helper; the constructor
// calls it before it loads the icons.
static void initEmbossResources()
{
    Q_INIT_RESOURCE(emboss);
}

namespace ZEL {
namespace Plugins {

namespace {

// Limits the picture's aspect ratio is checked against: the smallest and
// largest width and height, in tenths.
constexpr int kReferenceMin = 20;
constexpr int kReferenceMax = 2000;
// Starting width, height, depth and base, in tenths, shown after division by unit.
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 300;
constexpr int kDefaultDepth = 4;
constexpr int kDefaultBase = 20;
// Smallest picture side, in pixels, after the model's reduction.
constexpr int kSmallestSide = 3;

// Truncates to whole tenths, e.g. "12.37" gives 123; empty or non-numeric text gives 0.
int tenths(const QString& text)
{
    return static_cast<int>(text.toDouble() * 10);
}

}  // namespace

// %1 with a double uses the shortest general form, so 30.0 shows as 30 and 0.4 as 0.4.
QString millimetreText(double millimetres)
{
    return QStringLiteral("%1").arg(millimetres);
}

// The model starts as a plane so that a picture can be given to it before any Finish.
ImageModelDesignWidget::ImageModelDesignWidget(QWidget* parent)
    : QDialog(parent), model(std::make_shared<BiPlaneModel>(uiScale()))
{
    initEmbossResources();
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto* imageBox = new QGroupBox(tr("Image"), this);
    auto* imageGrid = new QGridLayout(imageBox);
    auto* load = new QPushButton(tr("Load Image"), imageBox);
    load->setObjectName(QStringLiteral("loadImage"));
    connect(load, &QPushButton::clicked, this, &ImageModelDesignWidget::slotLoadImage);
    imageGrid->addWidget(load, 0, 0);
    // The preview side scales with the UI, e.g. uiScale 1.5 gives 450 pixels; the fixed width
    // keeps the layout from stretching it.
    const int side = static_cast<int>(300 * uiScale());
    preview = new CanvasWidget(side, imageBox);
    preview->setFixedWidth(side);
    imageGrid->addWidget(preview, 1, 0);
    grid->addWidget(imageBox, 0, 0, 2, 1);

    // The value fields and choices are 85 pixels wide. The width is set on
    // their boxes only: set on the dialog it would reach the picture file
    // dialog, a child of this one, and squeeze its fields.
    const QString fieldWidth = QStringLiteral("QLineEdit{min-width:85px;max-width:85px;}"
                                              "QComboBox{min-width:85px;max-width:85px;}");
    auto* modelBox = new QGroupBox(tr("Model"), this);
    modelBox->setStyleSheet(fieldWidth);
    auto* modelGrid = new QGridLayout(modelBox);
    modelGrid->setColumnStretch(0, 1);
    modelGrid->setColumnStretch(1, 1);
    // The limits passed here only feed the tooltips; loadImageFile later replaces the members
    // themselves.
    widthLine = addValueRow(modelGrid, 0, tr("Width:"), "width", widthMin, widthMax);
    heightLine = addValueRow(modelGrid, 1, tr("Height:"), "height", heightMin, heightMax);
    depthLine = addValueRow(modelGrid, 2, tr("Depth:"), "depth", depthMin, depthMax);
    baseLine = addValueRow(modelGrid, 3, tr("Base:"), "base", baseMin, baseMax);
    grid->addWidget(modelBox, 0, 1);
    // These are connected before the default texts are set, so those setText calls already run the
    // slots and fill width, height, depth and base.
    connect(widthLine, &QLineEdit::textChanged, this,
            &ImageModelDesignWidget::slotSetWidthRealValue);
    connect(heightLine, &QLineEdit::textChanged, this,
            &ImageModelDesignWidget::slotSetHeightRealValue);
    connect(depthLine, &QLineEdit::textChanged, this,
            &ImageModelDesignWidget::slotSetDepthRealValue);
    connect(baseLine, &QLineEdit::textChanged, this,
            &ImageModelDesignWidget::slotSetBaseRealValue);
    widthLine->setText(millimetreText(kDefaultWidth / unit));
    heightLine->setText(millimetreText(kDefaultHeight / unit));
    depthLine->setText(millimetreText(kDefaultDepth / unit));
    baseLine->setText(millimetreText(kDefaultBase / unit));

    auto* configBox = new QGroupBox(tr("Config"), this);
    configBox->setStyleSheet(fieldWidth);
    auto* configGrid = new QGridLayout(configBox);
    configGrid->setColumnStretch(0, 1);
    configGrid->setColumnStretch(1, 1);
    // In each choice, index 0 is what slotFinish maps to true or to no action: plane, darker
    // higher, top face, no smoothing.
    baseModelCombo = addChoiceRow(configGrid, 0, tr("Base Model"), "baseModel",
                                  {tr("Plane"), tr("Cylinder")});
    darkHeightCombo = addChoiceRow(configGrid, 1, tr("Dark Height"), "darkHeight",
                                   {tr("Darker-Higher"), tr("Darker-Lower")});
    reliefFaceCombo = addChoiceRow(configGrid, 2, tr("Relief Face"), "reliefFace",
                                   {tr("Top Face"), tr("Bottom Face")});
    smoothCombo = addChoiceRow(configGrid, 3, tr("Smooth Degree"), "smoothDegree",
                               {tr("No Smooth"), tr("Light Smooth"), tr("Heavy Smmoth")});
    grid->addWidget(configBox, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    finish = new QPushButton(this);
    finish->setObjectName(QStringLiteral("finish"));
    cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Icons and buttons are paired by index: finish gets the first and cancel the second.
    const QString icons[2] = {QStringLiteral(":/images/finish"), QStringLiteral(":/images/cancel")};
    QPushButton* const pair[2] = {finish, cancel};
    for (int i = 0; i < 2; ++i) {
        pair[i]->setFlat(true);
        pair[i]->setIcon(QIcon(icons[i]));
        pair[i]->setIconSize(QSize(48, 48));
        buttons->addWidget(pair[i]);
    }
    connect(finish, &QPushButton::clicked, this, &ImageModelDesignWidget::slotFinish);
    connect(cancel, &QPushButton::clicked, this, &ImageModelDesignWidget::slotCancel);
    grid->addLayout(buttons, 2, 1, Qt::AlignRight);
}

ImageModelDesignWidget::~ImageModelDesignWidget() = default;

QLineEdit* ImageModelDesignWidget::addValueRow(QGridLayout* grid, int row, const QString& label,
                                               const char* name, int minimum, int maximum)
{
    auto* text = new QLabel(label, grid->parentWidget());
    grid->addWidget(text, row, 0, Qt::AlignRight);
    auto* edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(QLatin1String(name));
    // One decimal matches the tenths stored; intermediate text such as an empty field still fires
    // textChanged and becomes 0 in the slots.
    edit->setValidator(new QDoubleValidator(0, 9999, 1, edit));
    // The tooltips keep the starting limits, whatever a picture changes.
    edit->setToolTip(millimetreText(minimum / unit) + tr("~") + millimetreText(maximum / unit));
    grid->addWidget(edit, row, 1, Qt::AlignLeft);
    return edit;
}

QComboBox* ImageModelDesignWidget::addChoiceRow(QGridLayout* grid, int row, const QString& label,
                                                const char* name, const QStringList& choices)
{
    auto* text = new QLabel(label, grid->parentWidget());
    grid->addWidget(text, row, 0, Qt::AlignRight);
    auto* box = new QComboBox(grid->parentWidget());
    box->setObjectName(QLatin1String(name));
    box->addItems(choices);
    box->setCurrentIndex(0);
    grid->addWidget(box, row, 1, Qt::AlignLeft);
    return box;
}

// The qint64 product keeps large sides from overflowing int. Within the pixel budget, the picture
// can only have failed on a side above kLongestSide; otherwise the count itself is too large and
// is shown in whole binary millions, truncated.
QString ImageModelDesignWidget::tooLargeText(const QSize& size)
{
    if (qint64(size.width()) * size.height() <= PictureFile::kPixelBudget)
        return tr("The picture is too large: %1 x %2 pixels; its width and its height may be at "
                  "most %3 pixels each.")
            .arg(size.width())
            .arg(size.height())
            .arg(PictureFile::kLongestSide);
    return tr("The picture is too large: %1 x %2 pixels, more than %3 million.")
        .arg(size.width())
        .arg(size.height())
        .arg(PictureFile::kPixelBudget / (1024 * 1024));
}

// The dialog starts in the parent of the working directory; it returns an empty string when the
// user cancels.
QString ImageModelDesignWidget::chooseImageFile()
{
    return QFileDialog::getOpenFileName(this, tr("Read Images"), QStringLiteral(".."),
                                        tr("Images(*.jpg *.png *.bmp)"));
}

void ImageModelDesignWidget::loadImage()
{
    // An empty path from a cancelled dialog is rejected inside loadImageFile.
    loadImageFile(chooseImageFile());
}

void ImageModelDesignWidget::slotLoadImage()
{
    const QString path = chooseImageFile();
    if (!path.isEmpty())
        loadImageFile(path);
}

bool ImageModelDesignWidget::loadImageFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The file is read once, and the same picture serves both the model and the preview.
    const PictureFile read = PictureFile::read(path);
    // A file that is too large is reported with the size it states, and nothing else changes.
    if (read.problem == ReadProblem::TooLarge) {
        showWarning(this, tooLargeText(read.statedSize));
        return false;
    }
    // Any other problem, or a picture with no pixels, is rejected without a message.
    if (read.problem != ReadProblem::None || read.picture.isNull() || read.picture.width() <= 0)
        return false;
    auto picture = std::make_shared<QImage>(read.picture);
    const double a = static_cast<double>(picture->height()) / picture->width();
    // For a tall picture, the smallest width times a must not pass the largest height; for a wide
    // one, the reverse. E.g. a = 150 gives 20 * 150 = 3000 > 2000, which is rejected, while a =
    // 100 gives exactly 2000 and passes, so ratios up to 100:1 either way are accepted.
    const bool ratioOutOfRange = a > 1 ? kReferenceMin * a > kReferenceMax
                                       : kReferenceMin > kReferenceMax * a;
    // If either side, once reduced to the model's limit, falls below kSmallestSide, the picture
    // gets the same narrow-picture warning.
    const QSize reduced = MeshModel::reducedSize(picture->width(), picture->height(),
                                                 model->pictureLimit());
    if (ratioOutOfRange || reduced.width() < kSmallestSide || reduced.height() < kSmallestSide) {
        showWarning(this, tr("Too Narrow Picture!"));
        return false;
    }

    aspect = a;
    // The limits follow the ratio, so the tied sides stay within kReferenceMin..kReferenceMax.
    // E.g. a = 2 gives width 20..1000 and height 40..2000; a = 0.5 gives width 40..2000 and height
    // 20..1000.
    if (a > 1) {
        widthMin = kReferenceMin;
        heightMin = static_cast<int>(kReferenceMin * a);
        heightMax = kReferenceMax;
        widthMax = static_cast<int>(kReferenceMax / a);
    } else {
        heightMin = kReferenceMin;
        widthMax = kReferenceMax;
        heightMax = static_cast<int>(kReferenceMax * a);
        widthMin = static_cast<int>(kReferenceMin / a);
    }
    // Written twice so that the width always changes and the tie sets the
    // height for the new ratio.
    widthLine->setText(millimetreText((kDefaultWidth + 1) / unit));
    widthLine->setText(millimetreText(kDefaultWidth / unit));

    // The preview, model and accepted path change only after every check passes, so a rejected
    // file leaves the previous picture in place.
    preview->setPicture(path, read.picture);
    model->setImage(picture);
    acceptedPath = path;
    return true;
}

std::shared_ptr<OMesh> ImageModelDesignWidget::builtMesh() const
{
    // Three vertices or fewer count as no mesh, and the caller gets null.
    std::shared_ptr<OMesh> mesh = model ? model->mesh() : nullptr;
    if (!mesh || mesh->n_vertices() <= 3)
        return nullptr;
    return mesh;
}

void ImageModelDesignWidget::setDarkerIsHigher(bool flag)
{
    model->setDarkerIsHigher(flag);
}

void ImageModelDesignWidget::setModelCatagory(bool flag)
{
    // The picture is carried over from the old model, since a fresh model starts without one; true
    // selects the plane and false the cylinder.
    std::shared_ptr<QImage> picture = model ? model->image() : nullptr;
    if (flag)
        model = std::make_shared<BiPlaneModel>(uiScale());
    else
        model = std::make_shared<CylinderModel>(uiScale());
    if (!picture)
        std::fputs("Image NULL\n", stdout);
    model->setImage(picture);
}

void ImageModelDesignWidget::setImageOutside(bool flag)
{
    model->setImageOutside(flag);
}

// Zero, from empty or non-numeric text, clears width and skips the tie; slotFinish then rejects it
// as too small.
void ImageModelDesignWidget::slotSetWidthRealValue(const QString& text)
{
    const int v = tenths(text);
    if (v == 0) {
        width = 0;
        return;
    }
    // Setting the field to the maximum re-enters this slot with a value that is accepted; until
    // then width keeps its old value.
    if (v > widthMax) {
        widthLine->setText(millimetreText(widthMax / unit));
        return;
    }
    width = v;
    // E.g. aspect 0.5 and width 3000 tie the height to 1500. The height slot then finds aspect *
    // width equal to 1500 and stops, so the two slots do not echo each other forever.
    const int tied = static_cast<int>(aspect * v);
    if (tied != height)
        heightLine->setText(millimetreText(tied / unit));
}

void ImageModelDesignWidget::slotSetHeightRealValue(const QString& text)
{
    const int v = tenths(text);
    if (v == 0) {
        height = 0;
        return;
    }
    if (v > heightMax) {
        heightLine->setText(millimetreText(heightMax / unit));
        return;
    }
    height = v;
    // Width is recomputed only when the pair disagrees, e.g. aspect 2 and height 800 give width
    // 400, whose tie of 800 matches and ends the exchange.
    if (static_cast<int>(aspect * width) != v)
        widthLine->setText(millimetreText(static_cast<int>(v / aspect) / unit));
}

// Depth and base have no zero case and no tie; only the maximum is enforced here, and the minimum
// in slotFinish.
void ImageModelDesignWidget::slotSetDepthRealValue(const QString& text)
{
    const int v = tenths(text);
    if (v > depthMax) {
        depthLine->setText(millimetreText(depthMax / unit));
        return;
    }
    depth = v;
}

void ImageModelDesignWidget::slotSetBaseRealValue(const QString& text)
{
    const int v = tenths(text);
    if (v > baseMax) {
        baseLine->setText(millimetreText(baseMax / unit));
        return;
    }
    base = v;
}

void ImageModelDesignWidget::slotFinish()
{
    // Minima are checked only at Finish, one at a time, so only the first failing field is
    // reported.
    if (width < widthMin) {
        showWarning(this, tr("Too small width!"));
        return;
    }
    if (height < heightMin) {
        showWarning(this, tr("Too small height!"));
        return;
    }
    if (depth < depthMin) {
        showWarning(this, tr("Too small depth!"));
        return;
    }
    if (base < baseMin) {
        showWarning(this, tr("Too small base!"));
        return;
    }
    // The model is replaced first, because setModelCatagory creates a new one and settings made
    // before it would be lost.
    setModelCatagory(baseModelCombo->currentIndex() == 0);
    model->setWidth(width);
    model->setHeight(height);
    model->setDepth(depth);
    model->setBase(base);
    setDarkerIsHigher(darkHeightCombo->currentIndex() == 0);
    setImageOutside(reliefFaceCombo->currentIndex() == 0);
    // Without an accepted picture nothing is built, yet the dialog still accepts.
    if (!acceptedPath.isEmpty()) {
        // Smoothing runs on the picture before the build; its level is the combo index, 1 for
        // light and 2 for heavy.
        if (smoothCombo->currentIndex() != 0)
            model->smoothImage(smoothCombo->currentIndex());
        model->build();
        model->computeHeights();
    }
    accept();
}

void ImageModelDesignWidget::slotCancel()
{
    // Closing the dialog leaves its result rejected.
    close();
}

void ImageModelDesignWidget::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The size is written only when debug output of the emboss category is turned on.
    qCDebug(embossLog, "%d %d", event->size().width(), event->size().height());
}

}  // namespace Plugins
}  // namespace ZEL
