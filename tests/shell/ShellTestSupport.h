#pragma once

#include "common/plugin/ModelingPluginInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// An in-process modelling plug-in whose answers the test sets.
class FakePlugin : public ZEL::ModelingPluginInterface {
    Q_OBJECT

public:
    ZEL::PluginDescriptor descriptor;
    std::function<std::shared_ptr<ZEL::OMesh>(std::shared_ptr<ZEL::ModelPluginInfo>&)> create;
    QStringList calls;
    QColor color = QColor(1, 2, 3);
    double size = 7.5;

    int pluginFlag() override { return 0; }
    ZEL::PluginDescriptor pluginInfo() override { return descriptor; }
    std::shared_ptr<ZEL::OMesh> createModel(std::shared_ptr<ZEL::ModelPluginInfo>& info) override
    {
        calls << QStringLiteral("createModel");
        return create ? create(info) : nullptr;
    }
    void editModel(std::shared_ptr<ZEL::OMesh>&, std::shared_ptr<ZEL::ModelPluginInfo>&) override
    {
        calls << QStringLiteral("editModel");
    }
    QColor modelColor() override
    {
        calls << QStringLiteral("modelColor");
        return color;
    }
    double modelSize() override
    {
        calls << QStringLiteral("modelSize");
        return size;
    }
};

// A mesh of one triangle.
std::shared_ptr<ZEL::OMesh> triangleMesh();

// Makes dir the working directory for the lifetime of the object.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const QString& dir)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~WorkingDirectory() { QDir::setCurrent(previous); }

private:
    QString previous;
};

// Runs objects' pending deleteLater() calls.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Pixels of an icon at the given size, for comparing pictures.
inline QImage iconImage(const QIcon& icon, const QSize& size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels of a picture file as a widget shows it: through a pixmap, as
// iconImage reads icons. Reading the file straight into an image skips the
// pixmap's premultiplied form, whose rounding of half-transparent pixels
// depends on the processor's vector unit, so the two would differ on some
// machines.
inline QImage resourceImage(const QString& path)
{
    return QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
}
