/*
 * Builds the preset shape library as one tool-box section per fixed group, each a group box whose
 * grid holds PresetsButton widgets two to a row. A preset's files are found at libraryFolder()
 * plus the group folder plus the entry's base name. groups() supplies the fixed entries and their
 * colours from the fourteen-colour palette. The Robots section is then extended by
 * addFurtherRobots(), which walks the Robots folder for pictures and orders them with
 * naturalLess(). Every button is also kept in presetButtons in the order it was added.
 */
#include "app/shell/PresetsWidget.h"

#include "app/shell/PresetsButton.h"
#include "common/UiGlobals.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>

namespace ZEL {

namespace {

// The robots' own colours; the further robots found in the folder all take
// the last one.
const QColor kRobotRed(225, 25, 25);
const QColor kRobotOrange(255, 125, 0);
const QColor kRobotWhite(250, 255, 250);

// Number of robots with a fixed entry; their pictures are the first ones the
// folder walk finds.
constexpr int kFixedRobots = 3;

// Natural order of file names: runs of digits compare by their value ("2"
// before "10"), other characters without regard to case; ties by the plain
// text, so that the order is total.
bool naturalLess(const QString& a, const QString& b)
{
    // Worked example: "a2" against "a10" matches 'a', then compares the digit runs "2" and "10" by
    // length, 1 against 2, so "a2" comes first.
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int ei = i;
            int ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare the values without leading zeros, as digit strings.
            QStringRef da = a.midRef(i, ei - i);
            QStringRef db = b.midRef(j, ej - j);
            // Leading zeros are stripped down to a single digit, so "007" and "7" compare equal
            // here and "000" becomes "0".
            while (da.size() > 1 && da.startsWith(QLatin1Char('0')))
                da = da.mid(1);
            while (db.size() > 1 && db.startsWith(QLatin1Char('0')))
                db = db.mid(1);
            // Once leading zeros are gone, a shorter run of digits is the smaller number; runs of
            // equal length compare digit by digit.
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db))
                return c < 0;
            // The two indices may advance by different amounts when the runs differ only in
            // leading zeros.
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // One name is used up; the one with less left over comes first, so "ab" precedes "abc". Equal
    // leftovers fall back to the plain comparison, which puts "007" before "7".
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

}  // namespace

PresetsWidget::PresetsWidget(QWidget* parent)
    : TinkerToolBox(parent)
{
    setObjectName(QStringLiteral("PresetWidget"));
    QFont f = font();
    f.setPixelSize(int(12 * uiScaleFactor()));
    setFont(f);

    const QString library = libraryFolder();
    for (const Group& group : groups()) {
        auto* box = new QGroupBox(this);
        auto* grid = new QGridLayout(box);
        grid->setMargin(10);
        grid->setAlignment(Qt::AlignHCenter);

        int i = 0;
        for (const Entry& entry : group.entries) {
            // The name is translated here in the PresetsWidget context, where the QT_TR_NOOP marks
            // in groups() list the fixed names.
            auto* button = new PresetsButton(tr(entry.name.toUtf8().constData()),
                                             library + group.folder + entry.file, entry.color,
                                             box);
            // Entry i goes to row i / 2 and column i % 2; the fifth entry, with i = 4, lands at
            // row 2, column 0.
            grid->addWidget(button, i / 2, i % 2);
            presetButtons.append(button);
            ++i;
        }
        // i now equals the number of fixed robots, so the further robots continue in the same
        // grid.
        if (group.folder == QLatin1String("Robots/"))
            addFurtherRobots(box, grid, i);

        box->adjustSize();
        addItem(box, group.title);
    }
}

PresetsWidget::~PresetsWidget() = default;

QString PresetsWidget::libraryFolder()
{
    return QStringLiteral("data/Models/");
}

QColor PresetsWidget::paletteColor(int index)
{
    static const QColor palette[] = {
        QColor(191, 18, 18),   QColor(191, 95, 0),    QColor(191, 168, 21), QColor(38, 191, 38),
        QColor(95, 191, 191),  QColor(0, 127, 191),   QColor(24, 74, 191),  QColor(171, 99, 191),
        QColor(191, 135, 91),  QColor(191, 191, 191), QColor(191, 63, 106), QColor(81, 191, 136),
        QColor(191, 127, 63),  QColor(191, 191, 95)};
    // Indices outside 1 to 14 give an invalid QColor.
    if (index < 1 || index > 14)
        return QColor();
    return palette[index - 1];
}

QList<PresetsWidget::Group> PresetsWidget::groups()
{
    auto p = [](int index) { return paletteColor(index); };
    QList<Group> result;

    Group geometric{QStringLiteral("Geometric"), QStringLiteral("Geometric/"), {}};
    geometric.entries = {
        {QStringLiteral("0"), QT_TR_NOOP("Box"), p(1)},
        {QStringLiteral("1"), QT_TR_NOOP("Cylinder"), p(2)},
        {QStringLiteral("2"), QT_TR_NOOP("Pyramid"), p(3)},
        {QStringLiteral("3"), QT_TR_NOOP("Roof"), p(4)},
        {QStringLiteral("4"), QT_TR_NOOP("Round Roof"), p(5)},
        {QStringLiteral("5"), QT_TR_NOOP("Sphere"), p(6)},
        {QStringLiteral("6"), QT_TR_NOOP("Wedge"), p(7)},
        {QStringLiteral("7"), QT_TR_NOOP("Cone"), p(8)},
        {QStringLiteral("9"), QT_TR_NOOP("Hexagonal Prism"), p(9)},
        {QStringLiteral("10"), QT_TR_NOOP("Parabloid"), p(10)},
        {QStringLiteral("11"), QT_TR_NOOP("Torus thin"), p(11)},
        {QStringLiteral("12"), QT_TR_NOOP("Torus"), p(12)},
        {QStringLiteral("14"), QT_TR_NOOP("Tube thin"), p(13)},
        {QStringLiteral("15"), QT_TR_NOOP("Tube"), p(14)},
    };
    result.append(geometric);

    Group numbers{QStringLiteral("Numbers"), QStringLiteral("Numbers/"), {}};
    for (int n = 0; n < 10; ++n)
        numbers.entries.append({QString::number(n), QString::number(n), p(n + 1)});
    result.append(numbers);

    Group letters{QStringLiteral("Letters"), QStringLiteral("Letters/"), {}};
    for (int n = 0; n < 26; ++n)
        letters.entries.append({QString::number(n), QString(QChar('A' + n)), p(n % 14 + 1)});
    result.append(letters);

    Group symbols{QStringLiteral("Symbols"), QStringLiteral("Symbols/"), {}};
    symbols.entries = {
        {QStringLiteral("0"), QT_TR_NOOP("plus"), p(1)},
        {QStringLiteral("1"), QT_TR_NOOP("minus"), p(2)},
        {QStringLiteral("2"), QT_TR_NOOP("multiple"), p(3)},
        {QStringLiteral("3"), QT_TR_NOOP("division"), p(4)},
        {QStringLiteral("4"), QT_TR_NOOP("equal"), p(9)},
        {QStringLiteral("5"), QT_TR_NOOP("Dice"), p(5)},
        {QStringLiteral("6"), QT_TR_NOOP("Diamond"), p(6)},
        {QStringLiteral("7"), QT_TR_NOOP("Star"), p(7)},
        {QStringLiteral("8"), QT_TR_NOOP("Heart"), p(8)},
        {QStringLiteral("9"), QT_TR_NOOP("PenHead"), p(8)},
    };
    result.append(symbols);

    Group robots{QStringLiteral("Robots"), QStringLiteral("Robots/"), {}};
    robots.entries = {
        {QStringLiteral("0"), QT_TR_NOOP("Round Cube"), kRobotRed},
        {QStringLiteral("1"), QT_TR_NOOP("Round Cylinder"), kRobotOrange},
        {QStringLiteral("2"), QT_TR_NOOP("Round Role"), kRobotWhite},
    };
    result.append(robots);

    return result;
}

void PresetsWidget::addFurtherRobots(QGroupBox* box, QGridLayout* grid, int start)
{
    const QString folder = libraryFolder() + QStringLiteral("Robots/");
    QList<QFileInfo> pictures;
    // Symbolic links are left out, and the walk descends into subfolders.
    QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        pictures.append(it.fileInfo());
    }
    // The file system gives no stable order: take the folder's own pictures
    // before those of its subfolders, each level in natural order ("2" before
    // "10"), so that the fixed robots' pictures 0, 1 and 2 come first.
    const QDir root(folder);
    std::stable_sort(pictures.begin(), pictures.end(),
                     [&](const QFileInfo& a, const QFileInfo& b) {
                         // Depth is the number of '/' in the path relative to the Robots folder:
                         // "3.png" has depth 0 and "sub/3.png" has depth 1.
                         const QString ra = root.relativeFilePath(a.filePath());
                         const QString rb = root.relativeFilePath(b.filePath());
                         const int da = ra.count(QLatin1Char('/'));
                         const int db = rb.count(QLatin1Char('/'));
                         if (da != db)
                             return da < db;
                         return naturalLess(ra, rb);
                     });

    int i = start;
    // The first three sorted pictures belong to the fixed robots and are skipped. With pictures 0,
    // 1, 2, 3 and 10, buttons are made only for 3 and 10.
    for (int k = kFixedRobots; k < pictures.size(); ++k) {
        const QFileInfo& info = pictures[k];
        QString path = info.absoluteFilePath();
        path.chop(4);  // ".png"
        // The button's name is the file name without its extension, and its path is the picture's
        // absolute path without ".png". Each further robot takes kRobotOrange.
        auto* button = new PresetsButton(info.completeBaseName(), path, kRobotOrange, box);
        grid->addWidget(button, i / 2, i % 2);
        presetButtons.append(button);
        ++i;
    }
}

}  // namespace ZEL
