#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class TinkerToolBoxItem;

// Accordion: a vertical stack of sections, each a picture header over a
// content widget; at most one section of a box is open at a time. A box can
// be the content of another box's section.
class TinkerToolBox : public QWidget {
    Q_OBJECT

public:
    explicit TinkerToolBox(QWidget* parent = nullptr);

    // Adds a closed section. The header shows the pictures ":/toolbox/" +
    // title + "1" (closed), "2" (open) and "3" (hovered). A height greater
    // than 0 is the least height of the open section.
    void addItem(QWidget* content, const QString& title, int height = -1);

    const QList<TinkerToolBoxItem*>& items() const { return sectionItems; }

signals:
    void signalSizeChanged();

public slots:
    // Stacks the sections and fits the box's height to them.
    void slotItemClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<TinkerToolBoxItem*> sectionItems;
};
