/*
 * Connects a cage design to disk: it picks the design folder and file names, converts between an
 * OperationManager and a DesignContent, and saves or loads the DesignText form of that content as
 * one whole file. A save runs designOf then save; an open runs load then applyDesign. load changes
 * the given design only when the file was read and parsed in full.
 */
#include "plugins/cagebox/designfile/DesignFile.h"

#include "common/meshfile/FileBytes.h"
#include "common/savefile/WholeFile.h"
#include "plugins/cagebox/core/CageLog.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/designfile/DesignText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <cstddef>
#include <iostream>
#include <limits>

namespace ZEL {
namespace CageModeling {
namespace DesignFile {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ZEL::CageModeling::DesignFile", text);
}

// Far more than a design of OperationManager::maxRecords records takes,
// whatever its numbers and split points.
constexpr std::size_t maxFileBytes = std::size_t(OperationManager::maxRecords) * 1024;
// load turns the byte count into an int for QByteArray::fromRawData, so the limit has to fit one.
static_assert(maxFileBytes <= std::size_t(std::numeric_limits<int>::max()),
              "a byte array holds a whole design file");

}  // namespace

QString designFolder()
{
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/saves/polycubes/");
    // A failed mkpath is not reported; the path is returned either way.
    QDir().mkpath(folder);
    return folder;
}

QString designPath(const QString& chosen)
{
    const QFileInfo info(chosen);
    // The file name is cut off the text as typed, so the folder keeps its separators and dots:
    // "/a/b.c/robot.tar.png" gives "/a/b.c/" plus "robot.tar" plus ".txt".
    const QString folder = chosen.left(chosen.size() - info.fileName().size());
    return folder + info.completeBaseName() + QStringLiteral(".txt");
}

bool namesPicture(const QString& chosen)
{
    // Lower-cased, so "PNG" matches the lower-case format names the image writer lists.
    const QByteArray suffix = QFileInfo(chosen).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix);
}

DesignContent designOf(const OperationManager& manager)
{
    DesignContent d;
    d.initType = manager.initType;
    d.initSize = manager.initSize();
    // Always marked as having a history, so applying it replaces the manager's history instead of
    // replaying it on a new primitive.
    d.hasHistory = true;
    manager.historyRecords(d.records);
    d.splitPoints = manager.splitPoints;
    return d;
}

void applyDesign(const DesignContent& design, OperationManager& manager)
{
    manager.initType = design.initType;
    manager.setInitSize(design.initSize);
    if (design.hasHistory) {
        manager.clearAll();
        for (const CageOperationRecord& r : design.records)
            manager.addRecord(r);
    }
    // Point blocks go in after the records, so the single replayAll at the end sees both; each
    // block overwrites only its own key.
    for (auto it = design.splitPoints.cbegin(); it != design.splitPoints.cend(); ++it)
        manager.splitPoints[it.key()] = it.value();
    manager.replayAll();
}

bool save(const QString& path, const DesignContent& design, QString& error)
{
    std::cout << "size = " << design.records.size() << std::endl;
    QString reason;
    // WholeFile::save fills reason when writing fails, and it goes into the message.
    const bool written = WholeFile::save(path, DesignText::write(design), &reason);
    qCDebug(cageLog) << "num of operation" << design.records.size();
    qCDebug(cageLog) << "num of spoints_map" << design.splitPoints.size();
    if (!written) {
        error = tr("The design file %1 could not be written: %2")
                    .arg(QDir::toNativeSeparators(path), reason);
        return false;  // the earlier file is kept
    }
    return true;
}

bool load(const QString& path, DesignContent& design, QString& error)
{
    // Only a regular file, read no further than its size: a pipe or a
    // device behind the name would otherwise hang the dialog. A file larger
    // than any design could be is refused on its size, before it is read.
    const FileBytes file(path, maxFileBytes);
    const ReadProblem::Kind problem = file.problem();
    if (problem == ReadProblem::TooLarge) {
        error = tr("The design file %1 is %2, larger than any design made here (%3 at most).")
                    .arg(QDir::toNativeSeparators(path),
                         ReadProblem::sizeText(QFileInfo(path).size()),
                         ReadProblem::sizeText(qint64(maxFileBytes)));
        return false;
    }
    if (problem != ReadProblem::None) {
        error = tr("The design file %1 could not be opened: %2")
                    .arg(QDir::toNativeSeparators(path), ReadProblem::text(problem));
        return false;
    }
    // Wraps the file's bytes without copying, so file must outlive text; both live to the end of
    // this function.
    const QByteArray text = QByteArray::fromRawData(file.chars(), static_cast<int>(file.size()));
    bool tooManyRecords = false;
    // read assigns design only after the whole text parsed, so every false return here leaves the
    // caller's design as it was.
    if (!DesignText::read(text, design, &tooManyRecords)) {
        if (tooManyRecords) {
            error = tr("The design file %1 has more than %2 steps, more than any design made "
                       "here; it was not loaded.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(OperationManager::maxRecords);
            return false;
        }
        error = tr("%1 is not a cage design file.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

}  // namespace DesignFile
}  // namespace CageModeling
}  // namespace ZEL
