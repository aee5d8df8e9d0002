#pragma once

#include <QComboBox>
#include <QFont>
#include <QStringList>

class QListWidget;

namespace ZEL::Trelsim {

// The font box of the text dialog: the preferred families that are
// installed (exact names), then the fonts shipped in the plug-in's data
// folder, each shown in its own typeface in the popup.
class VYKFontComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit VYKFontComboBox(QWidget* parent = nullptr);

    // QFont of the current entry's family (default size and weight).
    QFont currentFont() const;

    // The families listed, in order.
    const QStringList& fontList() const { return fonts; }

    // The preferred families, in their order.
    static QStringList preferredFamilies();
    // Base names of the data-folder fonts, in their order.
    static QStringList dataFontNames();
    // Folder of the data-folder fonts, in the application folder (see
    // applicationDataPath), ending in '/'.
    static QString dataFontFolder();

    // The family of a data-folder font: "<folder><name>.ttf", else ".otf".
    // Each file is loaded once per process; empty when neither yields a
    // family.
    static QString loadDataFont(const QString& name);

    // The list the box shows: the installed preferred families, the data
    // fonts that yield a family. Empty when there are neither: the box is
    // then empty and the text is drawn in the application's default font.
    static QStringList collectFonts();

private:
    QStringList fonts;
    QListWidget* popup = nullptr;
};

}  // namespace ZEL::Trelsim
