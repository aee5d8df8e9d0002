#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

// One section of a TinkerToolBox: a checkable picture header over a content
// widget.
class TinkerToolBoxItem : public QWidget {
    Q_OBJECT

public:
    TinkerToolBoxItem(int id, QWidget* content, const QString& title, QWidget* parent);

    // Height in its box: header and content (at least the expanded height)
    // while open, the header alone while closed.
    int itemHeight() const;
    int expandedHeight() const { return fullHeight; }
    void setExpandedHeight(int height);
    QString title() const { return titleText; }
    bool isOpen() const;

signals:
    void signalItemClicked();

public slots:
    void slotOnClicked(bool checked);
    void slotClicked();
    void setBrother(QList<TinkerToolBoxItem*> brothers);
    QWidget* getWidget() const { return contentWidget; }
    int getID() const { return itemId; }
    QPushButton* getbutton() const { return button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Picture "1", "2" or "3" of the title.
    void setPicture(int state);
    // "2" while open, "1" while closed.
    void updatePicture();
    void setHeaderIconSize();

    QWidget* contentWidget = nullptr;
    int fullHeight = 0;
    int itemId = 0;
    QString titleText;
    QList<TinkerToolBoxItem*> siblings;
    QPushButton* button = nullptr;
};
