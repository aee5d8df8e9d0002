/*
 * Builds the window of one slicing run and turns the slicer's progress lines into bar positions
 * and translated text. Each line reaches addText, which may update the bar, the stored layer count
 * and the text view. A "Layer count" line sets the layer count N and the bar's range 0..3N. The
 * inset, skin and export steps are offset by 0, N and 2N, so they fill successive thirds of the
 * bar. Filament and print time lines are rewritten through the messages table filled in the
 * constructor. afterSlicingDialogDone starts a timer whose slot stops it and asks for the preview.
 */
#include "app/print/SlicingDialog.h"

#include "app/print/Config.h"

#include <QBitmap>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// text as a decimal integer, blanks and line ends around it ignored; 0 when
// it is not one ("12 layers" included).
long long wholeNumber(const QString& text)
{
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok, 10);
    return ok ? v : 0;
}

}  // namespace

SlicingDialog::SlicingDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SLicing"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* title = new QLabel(tr("slice"), this);
    title->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    title->setFixedHeight(40);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    textView = new QTextEdit(this);
    textView->setVerticalScrollBar(new QScrollBar(Qt::Vertical, textView));
    layout->addWidget(textView);
    // The bar keeps its own range until the first layer count sets 0..3N.
    progressBar = new QProgressBar(this);
    progressBar->setTextVisible(false);
    layout->addWidget(progressBar);
    resize(300, 300);

    // addText looks these up by key, so each text is translated once here rather than on every
    // line.
    messages.insert(QStringLiteral("layer_count"), tr("Layer Count:"));
    messages.insert(QStringLiteral("Progress_inset"), tr("Progress:inset:"));
    messages.insert(QStringLiteral("Progress_skin"), tr("Progress:skin:"));
    messages.insert(QStringLiteral("Progress_export"), tr("Progress:export:"));
    messages.insert(QStringLiteral("Print_time"), tr("Print time: "));
    messages.insert(QStringLiteral("time_format"), tr("%1 hours %2 minutes %3 seconds"));
    messages.insert(QStringLiteral("Filament"), tr("Filament:"));
    messages.insert(QStringLiteral("Filament_format"), tr("%1 m %2 mm"));

    // The timer repeats by default; slotShowGCodePanel stops it, so each start gives exactly one
    // preview request.
    panelTimer = new QTimer(this);
    connect(panelTimer, &QTimer::timeout, this, &SlicingDialog::slotShowGCodePanel);

    // The rounded mask is drawn at the 300 by 300 size set just above, so it must come after the
    // resize.
    QBitmap mask(size());
    mask.clear();
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(mask.rect(), 5, 5);
    painter.end();
    setMask(mask);
}

void SlicingDialog::clearProgress()
{
    textView->clear();
    progressBar->setValue(0);
}

void SlicingDialog::addReason(const QString& text)
{
    textView->append(text);
}

void SlicingDialog::addText(QString line)
{
    QString shown;
    // These status texts from the print tab are compared with the translated strings, so the
    // caller must pass them already translated.
    if (line == tr("Ready for Slicing") || line == tr("Finish Slicing") || line == tr("Stop Slicing"))
        shown += line;

    // Text after the first occurrence of key, or an empty string when the key is absent.
    auto rest = [&](const QString& key) {
        const int at = line.indexOf(key);
        return at < 0 ? QString() : line.mid(at + key.size());
    };
    auto untilNewline = [](const QString& text) {
        const int nl = text.indexOf('\n');
        return nl < 0 ? text : text.left(nl);
    };
    // For example, with N = 120, "Progress:skin:7:120" leaves "7:120", reads 7 and sets the bar to
    // 127 of 360. The raw tail is shown after the message.
    auto progress = [&](const char* key, const QString& message, int base) {
        const QString k = QLatin1String(key);
        if (!line.contains(k))
            return;
        const QString tail = rest(k);
        const int colon = tail.indexOf(':');
        const long long v = wholeNumber(colon < 0 ? tail : tail.left(colon));
        progressBar->setValue(int(std::min<long long>(base + v, INT_MAX)));
        shown += message + tail;
    };

    if (line.contains(QLatin1String("Layer count: "))) {
        const long long n = wholeNumber(untilNewline(rest(QStringLiteral("Layer count: "))));
        // Clamped to a third of the int range so that 3 * layerCount in setRange cannot overflow.
        layerCount = int(std::clamp<long long>(n, INT_MIN / 3, INT_MAX / 3));
        progressBar->setRange(0, 3 * layerCount);
        shown += messages.value(QStringLiteral("layer_count")) + QString::number(layerCount);
    }
    progress("Progress:inset:", messages.value(QStringLiteral("Progress_inset")), 0);
    // Before any layer count line, layerCount is 0, so all three phases start at position 0.
    progress("Progress:skin:", messages.value(QStringLiteral("Progress_skin")), layerCount);
    progress("Progress:export:", messages.value(QStringLiteral("Progress_export")), 2 * layerCount);
    if (line.contains(QLatin1String("Filament:"))) {
        // The rest is not cut at a line end, so anything after the number makes it read as 0. For
        // example, 12345 shows as "12 m 345 mm".
        const long long m = wholeNumber(rest(QStringLiteral("Filament:")));
        shown += messages.value(QStringLiteral("Filament"))
                 + messages.value(QStringLiteral("Filament_format")).arg(m / 1000).arg(m % 1000)
                 + QStringLiteral(";  ");
        const float d = Config::getNumber(QStringLiteral("filament_diameter"));
        const float rho = Config::getNumber(QStringLiteral("filament_physical_density"));
        // With the 0.25 below, this is the circle's area pi d^2/4. For example, d = 1.75 gives
        // about 2.405 per unit length, and 1000 of length gives 2405. With a density of 1240, that
        // becomes about 2.98 after the 1e-6 scale.
        const float area = float(double(d) * d * M_PI);
        const float product = rho * float(m) * area;
        const double weight = double(product) * 0.25 * 1e-6;
        shown += tr("Filament Weight:") + QString::number(weight, 'g', 6) + tr("g;  ");
    }
    if (line.contains(QLatin1String("Print time:"))) {
        bool ok = false;
        // The value is read as seconds; for example, 3725 becomes 1 hours 2 minutes 5 seconds. It
        // is skipped when the value is not a number.
        const long long s = untilNewline(rest(QStringLiteral("Print time:"))).trimmed().toLongLong(&ok);
        if (ok) {
            shown += messages.value(QStringLiteral("Print_time"))
                     + messages.value(QStringLiteral("time_format"))
                           .arg(s / 3600)
                           .arg((s % 3600) / 60)
                           .arg(s % 60);
        }
    }
    // A line matching none of the keys adds nothing to the view.
    if (!shown.isEmpty())
        textView->append(shown);
}

void SlicingDialog::afterSlicingDialogDone()
{
    panelTimer->start(1500);
}

void SlicingDialog::slotShowGCodePanel()
{
    panelTimer->stop();
    emit signalShowGcodePanl();
}
