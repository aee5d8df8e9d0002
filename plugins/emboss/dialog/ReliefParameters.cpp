/*
 * Converts the relief dialog's state to and from the nine-string list a model stores. Lengths are
 * stored in tenths, so a round trip through editTenths and restoreEdit gives back the same
 * millimetre text. The combo choices are stored as flags or indices and mapped back to combo
 * indices on restore.
 */
#include "plugins/emboss/dialog/ReliefParameters.h"

#include "plugins/emboss/dialog/ImageModelDesignWidget.h"

#include <QComboBox>
#include <QLineEdit>

namespace ZEL {
namespace Plugins {

namespace {

QString editTenths(const QLineEdit* edit)
{
    // Edit text "30" gives "300" and "0.35" gives "3.5"; text that is not a number reads as 0 and
    // is stored as "0".
    return QStringLiteral("%1").arg(edit->text().toDouble() * 10);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Text that is not a whole number, such as "1.0" or an empty entry, counts as false.
bool nonZeroInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value != 0;
}

void restoreEdit(QLineEdit* edit, const QString& tenths)
{
    // A stored "300" becomes 30 and is written as "30".
    edit->setText(millimetreText(tenths.toDouble() / 10));
}

}  // namespace

QStringList reliefParameters(const ImageModelDesignWidget& dialog)
{
    return {dialog.imagePath(),
            flag(dialog.baseModelBox()->currentIndex() == 0),
            flag(dialog.reliefFaceBox()->currentIndex() == 0),
            editTenths(dialog.widthEdit()),
            editTenths(dialog.heightEdit()),
            editTenths(dialog.baseEdit()),
            editTenths(dialog.depthEdit()),
            QString::number(dialog.darkHeightBox()->currentIndex()),
            QString::number(dialog.smoothDegreeBox()->currentIndex())};
}

void writeParameters(const ImageModelDesignWidget& dialog, ModelPluginInfo& info)
{
    info.pluginId = kReliefPluginId;
    info.parameters = reliefParameters(dialog);
}

bool restoreParameters(ImageModelDesignWidget& dialog, const QStringList& parameters)
{
    if (parameters.size() < kReliefParameterCount)
        return false;
    // The picture goes first because accepting it resets the width and height limits and writes
    // the default width, which the edits below then overwrite.
    dialog.loadImageFile(parameters[0]);
    dialog.baseModelBox()->setCurrentIndex(nonZeroInteger(parameters[1]) ? 0 : 1);
    dialog.reliefFaceBox()->setCurrentIndex(nonZeroInteger(parameters[2]) ? 0 : 1);
    restoreEdit(dialog.widthEdit(), parameters[3]);
    restoreEdit(dialog.heightEdit(), parameters[4]);
    restoreEdit(dialog.baseEdit(), parameters[5]);
    restoreEdit(dialog.depthEdit(), parameters[6]);
    dialog.darkHeightBox()->setCurrentIndex(nonZeroInteger(parameters[7]) ? 1 : 0);
    bool ok = false;
    const int smooth = parameters[8].toInt(&ok);
    if (!parameters[8].isEmpty() && ok && smooth >= 0 && smooth <= 2)
        dialog.smoothDegreeBox()->setCurrentIndex(smooth);
    return true;
}

}  // namespace Plugins
}  // namespace ZEL
