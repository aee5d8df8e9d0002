#pragma once

#include <QWidget>

namespace ZEL::Warehouse {

// A grey pie over the model button being fetched; it shrinks from a full
// disc to nothing as the download advances.
class ProgressPieWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPieWidget(QWidget* parent = nullptr);
    void setProgress(qint64 pos, qint64 total);
    // The pie's span in sixteenths of a degree.
    int spanAngle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 pos = 0;
    qint64 total = 0;
};

}  // namespace ZEL::Warehouse
