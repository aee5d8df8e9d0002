/*
 * Test doubles for the scene-graph tests: EmptyNode is a SceneGraphNode that draws nothing, and
 * RecordingHandler is an EventHandler that appends "label:kind" to a shared log for every event.
 * It returns 1 for the kinds listed in consumes and 0 for the rest, so tests can tell which
 * handlers see an event and where its dispatch stops.
 */
#pragma once

#include "plugins/scenegraph/EventHandler.h"
#include "plugins/scenegraph/SceneGraphNode.h"

#include <QString>
#include <QStringList>

// A node that draws nothing.
class EmptyNode : public ZEL::SceneGraph::SceneGraphNode {
public:
    void draw() override { }
    void drawOverlay() override { }
};

// Writes down every event it sees into a shared log and consumes the kinds
// it is told to.
class RecordingHandler : public ZEL::SceneGraph::EventHandler {
public:
    // The log is not owned and must outlive the handler. The default type "Recording" is what
    // tests remove these handlers by.
    RecordingHandler(QString label, QStringList* log, QString name = QString(),
                     QString type = QStringLiteral("Recording"))
        : label(std::move(label)), log(log), name(std::move(name)), type(std::move(type))
    {
    }

    QString handlerName() const override { return name; }
    QString typeName() const override { return type; }
    int mouseMove(int, int) override { return note("move"); }
    int leave() override { return note("leave"); }
    int mousePress(int, int, int, int) override { return note("press"); }
    int mouseRelease(int, int, int, int) override { return note("release"); }
    int keyRelease(int&, int) override { return note("keyRelease"); }
    int keyPress(int&, int) override { return note("keyPress"); }
    int wheel(float*) override { return note("wheel"); }

    QString label;
    QStringList* log;
    QString name;
    QString type;
    QStringList consumes;

private:
    int note(const QString& what)
    {
        log->append(label + ":" + what);
        // Returning 1 marks the event as consumed; any other kind returns 0.
        return consumes.contains(what) ? 1 : 0;
    }
};
