#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class FeedbackDialog;

// One attached picture of the feedback dialog: a thumbnail scaled to size
// along its longer side, with a small close button ("CLOSE_SMALL") that
// removes it. Its position among the attached pictures is the dynamic
// property "id".
class AttachPictureWidget : public QWidget {
    Q_OBJECT
public:
    AttachPictureWidget(FeedbackDialog* dialog, const QPixmap& picture, int size, int id,
                        const QString& filePath);

    const QPixmap& thumbnail() const { return scaled; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString filePath;
    FeedbackDialog* dialog = nullptr;
    QPixmap scaled;
    int size = 0;
};
