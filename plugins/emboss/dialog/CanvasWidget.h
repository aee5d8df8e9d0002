#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace ZEL {

// Preview of the relief's picture: its larger side fills side pixels, drawn
// from the top left corner. The picture is decoded once per path.
class CanvasWidget : public QWidget {
    Q_OBJECT

public:
    explicit CanvasWidget(int side, QWidget* parent = nullptr);

    // Decodes the picture at path for the preview; an empty path, or one
    // that does not decode, shows nothing.
    void setImagePath(const QString& path);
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
