/*
 * Builds the font list of a combo box. The list holds the installed families whose names match a
 * fixed list exactly, followed by fonts loaded from files in the application's data folder.
 * loadDataFont registers each file with QFontDatabase at most once per process, caching the family
 * by absolute path. The constructor fills a QListWidget whose model and view the box then takes,
 * showing each entry in its own family.
 */
#include "plugins/lettering/text/VYKFontComboBox.h"

#include "common/ApplicationDataPath.h"
#include "common/meshfile/FileBytes.h"
#include "plugins/lettering/text/LetteringLog.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QListWidget>

namespace ZEL::Trelsim {

namespace {

// Large enough for a full set of Chinese characters.
constexpr std::size_t kMaxFontBytes = std::size_t(64) << 20;

}  // namespace

QStringList VYKFontComboBox::preferredFamilies()
{
    return {QStringLiteral("宋体"),
            QStringLiteral("黑体"),
            QStringLiteral("楷体"),
            QStringLiteral("幼圆"),
            QStringLiteral("隶书"),
            QStringLiteral("华文琥珀"),
            QStringLiteral("华文彩云"),
            QStringLiteral("华文新魏"),
            QStringLiteral("华文行楷"),
            QStringLiteral("Adobe Gothic Std B"),
            QStringLiteral("Adobe Garamond Pro Bold"),
            QStringLiteral("Algerian"),
            QStringLiteral("Arial Black"),
            QStringLiteral("Bauhaus 93"),
            QStringLiteral("French Script MT"),
            QStringLiteral("Harlow Solid Italic")};
}

QStringList VYKFontComboBox::dataFontNames()
{
    return {QStringLiteral("zhengkehuangyouti"), QStringLiteral("庞门正道"),
            QStringLiteral("LOGOTi"),            QStringLiteral("happy"),
            QStringLiteral("Ge+Body"),           QStringLiteral("BRANDED")};
}

QString VYKFontComboBox::dataFontFolder()
{
    return applicationDataPath(QStringLiteral("plugins/Text")) + QLatin1Char('/');
}

QString VYKFontComboBox::loadDataFont(const QString& name)
{
    // Keyed by the absolute path, so that each file is added to the font
    // database once however often the dialog opens.
    static QHash<QString, QString> loaded;
    // .ttf is tried before .otf, and the first file that yields a family wins.
    for (const char* suffix : {".ttf", ".otf"}) {
        const QString path =
            QFileInfo(dataFontFolder() + name + QLatin1String(suffix)).absoluteFilePath();
        auto known = loaded.constFind(path);
        QString family;
        if (known != loaded.constEnd()) {
            // Failures are cached too, as empty strings, so a file that gave no family is not read
            // again.
            family = known.value();
        } else {
            const FileBytes bytes(path, kMaxFontBytes);
            if (bytes.isOpen()) {
                // A failed addition gives id -1, for which applicationFontFamilies returns an
                // empty list, leaving the family empty.
                const int id = QFontDatabase::addApplicationFontFromData(
                    QByteArray(bytes.chars(), int(bytes.size())));
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty())
                    family = families.first();
            }
            loaded.insert(path, family);
        }
        // This logs the name asked for, not the family found.
        qCDebug(letteringLog) << "family" << name;
        if (!family.isEmpty())
            return family;
    }
    return QString();
}

QStringList VYKFontComboBox::collectFonts()
{
    QStringList list;
    // Matching is exact and case-sensitive, so a family installed under another spelling is left
    // out.
    const QStringList installed = QFontDatabase().families();
    for (const QString& family : preferredFamilies())
        if (installed.contains(family, Qt::CaseSensitive))
            list.append(family);
    for (const QString& name : dataFontNames()) {
        const QString family = loadDataFont(name);
        if (!family.isEmpty())
            list.append(family);
    }
    return list;
}

VYKFontComboBox::VYKFontComboBox(QWidget* parent) : QComboBox(parent)
{
    fonts = collectFonts();
    // The popup's list is the box's model: every family is an item of it.
    popup = new QListWidget(this);
    for (const QString& family : fonts) {
        auto* item = new QListWidgetItem(family, popup);
        item->setToolTip(family);
        QFont font(family);
        font.setPixelSize(14);
        item->setFont(font);
        // The width 1000 is larger than the fixed 290 of the box; the rows are 20 high.
        item->setSizeHint(QSize(1000, 20));
    }
    // The widget's model becomes the box's model, so the items made above are the box's entries.
    setModel(popup->model());
    setView(popup);
    setFixedWidth(290);
    setCurrentIndex(0);
}

QFont VYKFontComboBox::currentFont() const
{
    return QFont(itemText(currentIndex()));
}

}  // namespace ZEL::Trelsim
