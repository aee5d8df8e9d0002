#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace ZEL {

// Preview of the relief's picture: its larger side fills side pixels, drawn
// from the top left corner. It shows the picture the dialog has read, so a
// file is decoded once and only after its checks.
class CanvasWidget : public QWidget {
    Q_OBJECT

public:
    explicit CanvasWidget(int side, QWidget* parent = nullptr);

    // Shows picture, read from path; an empty path or a null picture shows
    // nothing.
    void setPicture(const QString& path, const QImage& picture);
    QString imagePath() const { return path; }

    // Where the picture is drawn; empty when nothing is shown.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString path;
    QImage picture;
    int side;
};

}  // namespace ZEL
